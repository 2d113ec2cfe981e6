// Set-up for the script panel: the mapping fixture with a "SCRIPT" dock frame
// holding the panel, and a Pads object "P" with scripts of several kinds.
#pragma once

#include <string>

#include "controls/code_editor.h"
#include "editor/script_panel/script_panel.h"
#include "runtime/script.h"
#include "tests/editor/mapping_fixture.h"

class ScriptPanelTest : public MappingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A script of an object by its bare name ("midi1" or "midi1()").
    SCRIPT* Script(const char* header, const char* object = "P");
    // Makes the script (or the expression) the mapping selection and refreshes the panel.
    void SelectScript(SCRIPT* script);
    void SelectExpression(VARIABLE* expression);
    // The script's tag as the project writes it.
    static std::string Tag(SCRIPT* s);
    using MappingTest::Tag;

    MultilineScriptInspectorWindow* Panel() { return ScriptPanel_Get(); }
    WINDOW* Editor() { return Panel()->codeEditor; }
    WINDOW* TriggerCombo() { return Panel()->executionMode->combo; }
    WINDOW* Page() { return Panel()->executionMode->page(); }
    WINDOW* PageControl(u32 id) { return Page() ? Window_FindById(Page(), id) : nullptr; }
    // The code editor's colour of the byte at position (the default text colour when unset), as 0xRRGGBB.
    u32 ColorAt(u32 position);
    // The user leaves the code editor with this text.
    void LeaveEditor(const char* text);
    void TypeInEditor(const char* text);

    WINDOW* dock = nullptr;
    EditorObject padsKind{"Pads"};
};
