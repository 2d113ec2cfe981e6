// The text controls and EDIT painted through the OpenGL driver on llvmpipe,
// with the bundle's fonts, compared with goldens.
#include <gtest/gtest.h>

#include "controls/code_editor.h"
#include "controls/edit.h"
#include "controls/registration.h"
#include "controls/text_area.h"
#include "controls/text_control.h"
#include "controls/text_field.h"
#include "render/gl/gles.h"
#include "render/resources/sources.h"
#include "render/text_hooks.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_font_source.h"
#include "tests/support/test_fonts.h"

namespace {

using zv::TextEditor;

// Each test starts from a fresh 400 by 300 root window, the bundle's fonts and a 12-point default
// font; TearDown undoes each of these in turn.
class TextGoldenTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        TestFonts_UseBundleFonts();
        // Text is measured with the OpenGL driver's scale factor, so glyph sizes match what the
        // driver paints.
        Text_Hooks.getScaleFactor = Gles_GetScaleFactor;
        // The window globals are reset so that no root, focus or default font from an earlier test
        // carries over.
        Window_Globals = WINDOWGLOBALS();
        root = Window_NewPlain();
        root->flags = WINDOW_VISIBLE;
        root->rect = root->clientRect = {0, 0, 400, 300};
        Window_Globals.root = root;
        // TearDown never removes the directory source handler, so the static flag adds it once per
        // process and later tests don't register it again.
        static bool folders = false;
        if (!folders) {
            folders = true;
            Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        }
        // The font source is added for each test and removed again in TearDown.
        Resource_AddSource(&Resource_Manager, &fonts);
        TestControls_Register();
        // This reference is dropped once the font is set as the default; TearDown releases the one
        // the globals then hold.
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 12, 0);
        Window_SetDefaultFont(font);
        Resource_Release(&Resource_Manager, font);
    }
    void TearDown() override
    {
        // The children go before the root is deleted, since each was created with root as its
        // parent.
        Window_DestroyChildren(root);
        delete root;
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals = WINDOWGLOBALS();
        Resource_RemoveSource(&Resource_Manager, &fonts);
        Text_Hooks.loadFont = nullptr;
        GlTest::TearDown();
    }
    WINDOW* Control(const char* name, const char* text, int w, int h)
    {
        // Each golden gets a window exactly the control's size, cleared to the same dark grey so
        // the background around the control is always identical.
        OpenWindow(w, h);
        Gfx_Driver.ClearRect(0, 0, w, h, 0x404040);
        // The control fills the whole window, with id 1, as a child of the fixture's root.
        WINDOW* c = Window_Create(name, text, root, 1, {}, Window_MakeLayout(0, 0, w, h, 0));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // As the render pass paints a window: its rectangle as the viewport first.
    static void Paint(WINDOW* c)
    {
        int w = Window_GetWidth(c), h = Window_GetHeight(c);
        // Clip and viewport both cover only the control's own size, so painting starts at the
        // window's origin.
        Gfx_Driver.context.clip = {0, 0, w, h};
        Mac_SetViewport(&Gfx_Driver, {0, 0, w, h});
        Window_CallClassRedraw(c, w, h);
    }
    // Only valid for controls whose window is a TextEditorWindowBase, as CODEEDITOR and TEXTAREA
    // are here.
    static TextEditor& Editor(WINDOW* c) { return static_cast<TextEditorWindowBase*>(c)->editor; }
    // Anchor offset a and caret offset c become editor positions; equal offsets give a bare caret.
    static TextEditor::Selection Sel(u64 a, u64 c) { return {TextEditor::positionAt(a), TextEditor::positionAt(c), 0}; }

    WINDOW* root = nullptr;
    TestFontSource fonts;
};

} // namespace

TEST_F(TextGoldenTest, CodeEditorWithTokensASelectionAndTwoCarets)
{
    WINDOW* c = Control("CODEEDITOR", "", 220, 90);
    CodeEditor_SetText(c, "var x = 12;\n// note\nx = x + 1;");
    CodeEditor_ResetTextColors(c);
    // Each colour holds from its byte offset to the next: 0 "var", 3 " x = ", 8 "12", 10 ";\n", 12
    // "// note", 19 the rest.
    CodeEditor_SetTextColorFrom(c, 0, 0x3F5F7F);  // keyword
    CodeEditor_SetTextColorFrom(c, 3, 0x7F7F7F);  // name
    CodeEditor_SetTextColorFrom(c, 8, 0x7F5F20);  // number
    CodeEditor_SetTextColorFrom(c, 10, 0x7F7F7F); // rest
    CodeEditor_SetTextColorFrom(c, 12, 0x407F40); // comment
    CodeEditor_SetTextColorFrom(c, 19, 0x7F7F7F);
    // Offsets 4 to 5 select the first "x"; carets sit at 20, the start of the third line, and at
    // 29, before its final ";".
    Editor(c).setSelections({Sel(4, 5), Sel(20, 20), Sel(29, 29)});
    Paint(c);
    ExpectGolden("controls_code_editor");
}

TEST_F(TextGoldenTest, TextFieldEnabled)
{
    WINDOW* f = Control("TEXTFIELD", "", 160, 22);
    Window_SetStyle(f, 0x7F7F7F);
    TextField_SetFontSize(f, 12);
    // The escape is a two-byte UTF-8 character, so the field paints a multi-byte glyph.
    TextField_SetText(f, "h\xC3\xA9llo world");
    Paint(f);
    ExpectGolden("controls_text_field");
}

TEST_F(TextGoldenTest, TextFieldDisabledShowsItsPlaceholder)
{
    WINDOW* g = Control("TEXTFIELD", "", 160, 22);
    TextField_SetFontSize(g, 12);
    TextField_SetPlaceholder(g, "Name");
    Window_Enable(g, 0);
    Paint(g);
    ExpectGolden("controls_text_field_disabled");
}

TEST_F(TextGoldenTest, TextAreaWithASelection)
{
    WINDOW* a = Control("TEXTAREA", "", 200, 90);
    TextArea_SetText(a, "A text area wraps its words at the width of the view.");
    // Offsets 2 to 11 select "text area".
    Editor(a).setSelections({Sel(2, 11)});
    Paint(a);
    ExpectGolden("controls_text_area");
}

TEST_F(TextGoldenTest, EditSingleLine)
{
    WINDOW* e = Control("EDIT", "12.5 dB", 120, 24);
    Window_SetStyle(e, 0x000000);
    Window_SetFocus(e, 0); // tabbing in selects all
    Edit_SetSelection(e, 4, 0);
    Paint(e);
    ExpectGolden("controls_edit_single");
}

TEST_F(TextGoldenTest, EditMultiLine)
{
    WINDOW* m = Control("EDIT", "", 160, 70);
    Edit_SetStyle(m, EDIT_MULTILINE);
    Window_SetStyle(m, 0x000000);
    Window_SetText(m, "line one\n\tindented\nthree");
    Window_SetFocus(m, 1);
    // Offsets 9 and 12 span the tab and "in" of the second line.
    Edit_SetSelection(m, 12, 9);
    Paint(m);
    ExpectGolden("controls_edit_multi");
}
