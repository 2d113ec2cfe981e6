// EDIT, the fixed-buffer field, driven by messages headless.
#include <gtest/gtest.h>

#include "controls/edit.h"
#include "tests/controls/text_controls_support.h"
#include "render/resources/sources.h"
#include "tests/support/control_skins.h"

namespace {

class EditTest : public TextControlTest {
protected:
    void SetUp() override
    {
        TextControlTest::SetUp();
        static bool folders = false;
        if (!folders) {
            folders = true;
            Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        }
        TestControls_Register();
    }
    WINDOW* MakeEdit(const char* text, u32 style = 0)
    {
        WINDOW* e = Window_Create("EDIT", text, parent, 7, {}, Window_MakeLayout(0, 0, 200, 60, 0));
        Edit_SetStyle(e, style);
        return e;
    }
    static std::string Text(WINDOW* e) { return Edit_GetState(e).text; }
};

} // namespace

TEST_F(EditTest, TypingAndPastingStopAtTheMaximum)
{
    WINDOW* e = MakeEdit("12");
    ASSERT_NE(e, nullptr);
    Edit_SetMaxLength(e, 3);
    Window_SetFocus(e, 1);
    Edit_SetSelection(e, 2, 2);
    TypeText(e, "34");
    EXPECT_EQ(Text(e), "123");
    Window_SetText(e, "12");
    Edit_SetSelection(e, 2, 2);
    Mac_SetClipboardText("345", 3);
    Key(e, 'V', {2});
    EXPECT_EQ(Text(e), "123");
    // A character goes in whole or not at all.
    Window_SetText(e, "12");
    Edit_SetSelection(e, 2, 2);
    Type(e, {0x20AC});
    EXPECT_EQ(Text(e), "12");
    Edit_SetMaxLength(e, 9999);
    EXPECT_EQ(Edit_GetMaxLength(e), EDIT_CAPACITY);
    Type(e, {0xE9});
    Key(e, 264);
    EXPECT_EQ(Edit_GetSelectionStart(e), 2);
    Key(e, 269);
    EXPECT_EQ(Text(e), "12");
}

TEST_F(EditTest, AFullBufferTakesNothingMore)
{
    std::string full(EDIT_CAPACITY - 2, 'a');
    full += "\nb";
    WINDOW* e = MakeEdit("", EDIT_MULTILINE);
    Window_SetText(e, full.c_str());
    EXPECT_EQ(Text(e).size(), size_t(EDIT_CAPACITY));
    Window_SetFocus(e, 1);
    Edit_SetSelection(e, EDIT_CAPACITY, EDIT_CAPACITY);
    TypeText(e, "x");
    Mac_SetClipboardText("yz", 2);
    Key(e, 'V', {2});
    Key(e, '/', {2}); // the comment mark would push the tail out
    EXPECT_EQ(Text(e), full);
    // The state setter keeps caret and anchor inside the text.
    Edit_SetState(e, {"abc", 99, 7});
    EXPECT_EQ(Edit_GetState(e).selectionStart, 3u);
    EXPECT_EQ(Edit_GetState(e).selectionEnd, 3u);
}

TEST_F(EditTest, FocusWordsAndLines)
{
    WINDOW* e = MakeEdit("foo_bar, baz");
    Window_SetFocus(e, 0); // tabbing in selects all
    EXPECT_EQ(Edit_GetState(e).selectionEnd, 0u);
    EXPECT_EQ(Edit_GetSelectionStart(e), 12);
    g_notes.clear();
    Window_SetFocus(nullptr, 0);
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0].message, MSG_CHANGE_CANCEL);

    // Escape commits a change.
    Window_SetFocus(e, 1);
    Edit_SetSelection(e, 12, 12);
    TypeText(e, "!");
    g_notes.clear();
    Key(e, 259);
    ASSERT_GE(g_notes.size(), 2u);
    EXPECT_EQ(g_notes[g_notes.size() - 2].message, MSG_TEXT_CHANGED);
    EXPECT_EQ(g_notes[g_notes.size() - 2].extra, 1);
    EXPECT_EQ(g_notes.back().message, MSG_CHANGE_END);

    // Command+Backspace takes the last byte, then the word before.
    Window_SetText(e, "alpha beta");
    Window_SetFocus(e, 1);
    Edit_SetSelection(e, 10, 10);
    Key(e, 257, {2});
    EXPECT_EQ(Text(e), "alpha ");

    // Lines: Up on the first line goes to 0, Down on the last to the end; comments.
    WINDOW* m = MakeEdit("", EDIT_MULTILINE);
    Window_SetText(m, "ab\n//cd");
    Window_SetFocus(m, 1);
    Edit_SetSelection(m, 1, 1);
    Key(m, 265);
    EXPECT_EQ(Edit_GetSelectionStart(m), 0);
    Key(m, 267);
    EXPECT_EQ(Edit_GetSelectionStart(m), 3);
    Key(m, 267);
    EXPECT_EQ(Edit_GetSelectionStart(m), 7);
    Edit_SetSelection(m, 0, 7);
    Key(m, '/', {2});
    EXPECT_EQ(Text(m), "//ab\n////cd");
    Edit_SetSelection(m, 0, 11);
    Key(m, '/', {2});
    EXPECT_EQ(Text(m), "ab\n//cd");
    // Tab stops every four cells; the grid hit splits a tab at its middle.
    Window_SetText(m, "a\tb");
    Edit_SetSelection(m, 3, 3);
    Key(m, 257);
    Key(m, 257);
    EXPECT_EQ(Text(m), "a");
    // Foreign windows: setters do nothing, getters 0.
    Edit_SetMaxLength(parent, 3);
    EXPECT_EQ(Edit_GetMaxLength(parent), 0);
    EXPECT_EQ(Edit_GetState(nullptr).text, "");
}

namespace {
GFXRECT g_drawnIn[8];
int g_drawn = 0;
long CaptureScissor(const void*, int, int)
{
    if (g_drawn < 8) g_drawnIn[g_drawn] = Gfx_Driver.context.scissor;
    g_drawn++;
    return 0;
}
} // namespace

// The multi-line box paints its characters inside its border wherever the
// window sits: the narrowing is in the window's coordinates, not the surface's.
TEST_F(EditTest, LinesDrawInsideTheWindowAwayFromTheOrigin)
{
    WINDOW* e = MakeEdit("ab\ncd", EDIT_MULTILINE);
    ASSERT_NE(e, nullptr);
    GFXCONTEXT saved = Gfx_Driver.context;
    auto savedHook = Gfx_Driver.DrawGlyphRun;
    GFXCONTEXT& c = Gfx_Driver.context;
    c.viewScale = 1;
    c.surfaceWidth = 1000, c.surfaceHeight = 800;
    c.clip = {0, 0, 1000, 800};
    c.originX = 300, c.originY = 200;
    c.scissor = {300, 200, 200, 60};
    Gfx_Driver.DrawGlyphRun = CaptureScissor;
    g_drawn = 0;
    e->klass->Redraw(e, 200, 60);
    GFXRECT after = c.scissor, clip = c.clip;
    Gfx_Driver.DrawGlyphRun = savedHook;
    Gfx_Driver.context = saved;
    ASSERT_EQ(g_drawn, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(g_drawnIn[i].x, 301);
        EXPECT_EQ(g_drawnIn[i].y, 201);
        EXPECT_EQ(g_drawnIn[i].width, 198);
        EXPECT_EQ(g_drawnIn[i].height, 58);
    }
    // The pass's rectangle and clip are as they were.
    EXPECT_EQ(after.x, 300);
    EXPECT_EQ(after.width, 200);
    EXPECT_EQ(clip.width, 1000);
}
