// Set-up for the script panel over a mapping fixture (the headless one or the
// GL golden one): a "SCRIPT" dock frame holding the panel, and a Pads object
// "P" with scripts of several kinds.
#pragma once

#include <cmath>
#include <string>

#include "controls/code_editor.h"
#include "controls/frame.h"
#include "controls/text_control.h"
#include "editor/script_panel/script_panel.h"
#include "objects/pads.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "runtime/script.h"
#include "tests/editor/mapping_fixture.h"

inline const char* const ScriptPanel_TestPads =
    R"X(<WINDOW class="Pads" text="P" x="100" y="20" width="120" height="120">
<SCRIPT name="manual()" script="decl a; a = 1;"/>
<SCRIPT name="midi1()" trigger_type="3"/>
<SCRIPT name="midi2()" trigger_type="3" midi_message="0xB2,0xB4,5,9"/>
<SCRIPT name="clock1()" trigger_type="6"/>
<SCRIPT name="osc1()" trigger_type="2" osc_message="/a/b"/>
<SCRIPT name="expr1()" trigger_type="0" trigger_script="x" trigger="2"/>
</WINDOW>)X";

template <class Base>
class ScriptPanelFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        Pads_Register(this->engine);
        EditorObject_Register(&padsKind);
        this->Paste(ScriptPanel_TestPads);
        ASSERT_EQ(this->LastAlert(), "");
        dock = Window_Create("FRAME", "SCRIPT", this->root, 0, {}, Window_MakeLayout(0, 0, 700, 300, 0));
        ASSERT_NE(dock, nullptr);
        Frame_SetStyle(dock, 0x200); // the editor's SCRIPT frame: its skinned ground
        auto* panel =
            MultilineScriptInspectorWindow::create("", dock, 0, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(ScriptPanel_Get(), panel);
        Undo_Clear(&Editor_Document.history, 0);
    }

    void TearDown() override
    {
        if (Window_IsWindow(dock)) Window_Destroy(dock);
        EXPECT_EQ(ScriptPanel_Get(), nullptr);
        Base::TearDown();
        if (padsKind.owner) List_UnlinkNode<EditorObjectList, EditorObject>(&padsKind);
    }

    // A script of an object by its bare name ("midi1" or "midi1()"): the
    // runtime rebuilds the argument list from the trigger kind.
    SCRIPT* Script(const char* name, const char* object = "P")
    {
        OBJECT* o = Object_Cast(this->Find(object));
        std::string want = name;
        want = want.substr(0, want.find('('));
        for (SCRIPT* s = o ? o->scripts.first : nullptr; s; s = s->next) {
            std::string h = Script_Header(s);
            if (h.substr(0, h.find('(')) == want) return s;
        }
        return nullptr;
    }

    // Makes the script (or the expression) the mapping selection and refreshes the panel.
    void SelectScript(SCRIPT* script)
    {
        Mapping_Selection = MAPPING_SELECTION{};
        Mapping_Selection.script = script;
        Mapping_Selection.owner = script ? script->owner : nullptr;
        ScriptPanel_Refresh();
    }

    void SelectExpression(VARIABLE* expression)
    {
        Mapping_SelectVariable(expression);
        ScriptPanel_Refresh();
    }

    // The script's tag as the project writes it.
    static std::string Tag(SCRIPT* s)
    {
        dstring out;
        Script_WriteXml(s, &out, XMLMASK_ALL);
        return Str(&out);
    }
    using Base::Tag;

    MultilineScriptInspectorWindow* Panel() { return ScriptPanel_Get(); }
    WINDOW* Editor() { return Panel()->codeEditor; }
    WINDOW* TriggerCombo() { return Panel()->executionMode->combo; }
    WINDOW* Page() { return Panel()->executionMode->page(); }
    WINDOW* PageControl(u32 id) { return Page() ? Window_FindById(Page(), id) : nullptr; }

    // The code editor's colour of the byte at position (the default text colour when unset), as 0xRRGGBB.
    u32 ColorAt(u32 position)
    {
        auto* t = static_cast<TextEditorWindowBase*>(Editor());
        zv::TextEditor::TextColor c = t->editor.characterColor(position);
        auto channel = [](float f) { return u32(std::lround(f * 127)); };
        return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
    }

    // The user types (the editor notifies a change) or leaves the editor with this text.
    void TypeInEditor(const char* text)
    {
        CodeEditor_SetText(Editor(), text);
        Window_SendMessage(Window_GetParent(Editor()), MSG_TEXT_CHANGED, long(Editor()->id), long(text), 0);
    }
    void LeaveEditor(const char* text)
    {
        CodeEditor_SetText(Editor(), text);
        Window_SendMessage(Window_GetParent(Editor()), MSG_CHANGE_END, long(Editor()->id), long(text), 0);
    }

    WINDOW* dock = nullptr;
    EditorObject padsKind{"Pads"};
};

using ScriptPanelTest = ScriptPanelFixture<MappingTest>;
