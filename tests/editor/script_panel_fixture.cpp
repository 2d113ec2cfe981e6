/*
 * Sets up and tears down the script panel tests over the mapping fixture. SetUp registers the Pads
 * kind, pastes object P with its scripts, builds a SCRIPT dock frame holding the multiline script
 * panel and clears the undo history. The helpers find a script by bare name, make a script or
 * expression the mapping selection and refresh the panel. They also write a script's tag, read the
 * code editor's colour at a byte and feed text to the editor as typing or leaving. TearDown
 * destroys the dock and expects the panel to go with it.
 */
#include "tests/editor/script_panel_fixture.h"

#include <climits>
#include <cmath>

#include "controls/text_control.h"
#include "objects/pads.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"

// A manual script with code and five triggered ones, two of them MIDI with and without a message,
// give the tests a script of each trigger kind to select.
static const char* const PadsWithScripts = R"X(<WINDOW class="Pads" text="P" x="100" y="20" width="120" height="120">
<SCRIPT name="manual()" script="decl a; a = 1;"/>
<SCRIPT name="midi1()" trigger_type="3"/>
<SCRIPT name="midi2()" trigger_type="3" midi_message="0xB2,0xB4,5,9"/>
<SCRIPT name="clock1()" trigger_type="6"/>
<SCRIPT name="osc1()" trigger_type="2" osc_message="/a/b"/>
<SCRIPT name="expr1()" trigger_type="0" trigger_script="x" trigger="2"/>
</WINDOW>)X";

void ScriptPanelTest::SetUp()
{
    MappingTest::SetUp();
    Pads_Register(engine);
    EditorObject_Register(&padsKind);
    Paste(PadsWithScripts);
    ASSERT_EQ(LastAlert(), "");
    dock = Window_Create("FRAME", "SCRIPT", root, 0, {}, Window_MakeLayout(0, 0, 700, 300, 0));
    ASSERT_NE(dock, nullptr);
    auto* panel =
        MultilineScriptInspectorWindow::create("", dock, 0, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(ScriptPanel_Get(), panel);
    // Cleared after the paste, so each test counts only its own edits.
    Undo_Clear(&Editor_Document.history, 0);
}

void ScriptPanelTest::TearDown()
{
    if (Window_IsWindow(dock)) Window_Destroy(dock);
    EXPECT_EQ(ScriptPanel_Get(), nullptr);
    MappingTest::TearDown();
    // After the base TearDown, the Pads kind is unlinked only if it is still in a list.
    if (padsKind.owner) List_UnlinkNode<EditorObjectList, EditorObject>(&padsKind);
}

SCRIPT* ScriptPanelTest::Script(const char* header, const char* object)
{
    OBJECT* o = Object_Cast(Find(object));
    for (SCRIPT* s = o ? o->scripts.first : nullptr; s; s = s->next) {
        // The runtime rebuilds the argument list from the trigger kind: compare the bare names.
        std::string h = Script_Header(s), want = header;
        if (h.substr(0, h.find('(')) == want.substr(0, want.find('('))) return s;
    }
    return nullptr;
}

void ScriptPanelTest::SelectScript(SCRIPT* script)
{
    // The selection is reset first, so nothing of a previous selection stays.
    Mapping_Selection = MAPPING_SELECTION{};
    Mapping_Selection.script = script;
    Mapping_Selection.owner = script ? script->owner : nullptr;
    ScriptPanel_Refresh();
}

void ScriptPanelTest::SelectExpression(VARIABLE* expression)
{
    Mapping_SelectVariable(expression);
    ScriptPanel_Refresh();
}

std::string ScriptPanelTest::Tag(SCRIPT* s)
{
    dstring out;
    Script_WriteXml(s, &out, XMLMASK_ALL);
    return Str(&out);
}

u32 ScriptPanelTest::ColorAt(u32 position)
{
    auto* t = static_cast<TextEditorWindowBase*>(Editor());
    zv::TextEditor::TextColor c = t->editor.characterColor(position);
    // Each float channel is scaled by 127 and rounded, so 1.0 gives 0x7F.
    auto channel = [](float f) { return u32(std::lround(f * 127)); };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

void ScriptPanelTest::TypeInEditor(const char* text)
{
    CodeEditor_SetText(Editor(), text);
    Window_SendMessage(Window_GetParent(Editor()), MSG_TEXT_CHANGED, long(Editor()->id), long(text), 0);
}

void ScriptPanelTest::LeaveEditor(const char* text)
{
    CodeEditor_SetText(Editor(), text);
    Window_SendMessage(Window_GetParent(Editor()), MSG_CHANGE_END, long(Editor()->id), long(text), 0);
}
