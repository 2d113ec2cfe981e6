// The code editor's clicks, keys and length, headless: a click below the text
// puts the caret at its end, and typing or pasting a text longer than any
// fixed buffer keeps every byte.
#include <gtest/gtest.h>

#include <string>

#include "controls/code_editor.h"
#include "tests/controls/text_controls_support.h"

namespace {

TEST_F(TextControlTest, CodeEditorClickBelowTheTextThenReturn)
{
    WINDOW* c = Create("CODEEDITOR", 7, 400, 200);
    CodeEditor_SetText(c, "decl a;\na = 1;");
    struct {
        int x, y;
        const char* after; // the text after a Return and "b"
    } cases[] = {
        {200, 180, "decl a;\na = 1;\nb"}, // below the last line: the end
        {200, 2, "\nbdecl a;\na = 1;"},   // above the first line: the start
    };
    for (auto& k : cases) {
        CodeEditor_SetText(c, "decl a;\na = 1;");
        Window_SetFocus(nullptr, 0);
        Click(c, k.x, k.y);
        EXPECT_EQ(Window_GetFocus(), c);
        Key(c, 13);
        TypeText(c, "b");
        EXPECT_STREQ(CodeEditor_GetText(c), k.after) << k.y;
    }
}

TEST_F(TextControlTest, CodeEditorTakesTextPastFourThousandBytes)
{
    WINDOW* c = Create("CODEEDITOR", 7, 400, 200);
    std::string text;
    for (int i = 0; text.size() < 4000; i++) text += "a = " + std::to_string(i) + ";\n";
    CodeEditor_SetText(c, text.c_str());
    Click(c, 200, 10);
    zv::TextEditor::Position end = zv::TextEditor::positionAt(text.size());
    Editor(c).setSelections({{end, end, 0}});
    for (int i = 0; i < 20; i++) {
        TypeText(c, "b = " + std::to_string(i) + ";");
        Key(c, 13);
        text += "b = " + std::to_string(i) + ";\n";
    }
    ASSERT_GT(text.size(), 4095u);
    EXPECT_EQ(std::string(CodeEditor_GetText(c)), text) << "typing past 4016 bytes";
    std::string pasted(5000, 'x');
    Mac_SetClipboardText(pasted.c_str(), int(pasted.size()));
    Key(c, 'V', {2});
    EXPECT_EQ(std::string(CodeEditor_GetText(c)), text + pasted) << "a paste past it";
}

} // namespace
