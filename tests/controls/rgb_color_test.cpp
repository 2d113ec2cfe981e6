// RGBCOLOR: picking in each mode, black kept non-zero, the shared mode and
// palette, Escape, a picker too narrow for a track, the popup's life, the
// mode menu and the chip.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/frame.h"
#include "controls/rgb_color.h"
#include "tests/controls/notes_fixture.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/panel_fixture.h"
#include "tests/support/recording_driver.h"
#include "windows/cursor.h"
#include "windows/hint.h"
#include "windows/input.h"

namespace {

class RGBColorTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        host = Make(nullptr, 0, 0, 600, 400);
        host->Message = RecordNotes;
        Notes().clear();
        NoteAnswer = nullptr;
        RGBColor_SetCustomColors(nullptr, 0);
    }

    WINDOW* Picker(int width, u32 mode, u32 style = 0)
    {
        WINDOW* w = Window_Create("RGBCOLOR", "", host, 8, nullptr, Window_MakeLayout(0, 0, width, 80, 0));
        RGBColor_SetStyle(w, style);
        if (mode < 4) RGBColor_SetMode(w, mode);
        return w;
    }

    void Drag(WINDOW* w, long cursor, int x0, int y0, int x1, int y1)
    {
        Window_SendMessage(w, MSG_LBUTTONDOWN, cursor, x0, y0);
        Window_SendMessage(w, MSG_MOUSEMOVE, cursor, x1, y1);
    }

    WINDOW* host = nullptr;
};

TEST_F(RGBColorTest, BlackIsStoredAsNonZero)
{
    WINDOW* grey = Picker(131, 3);
    RGBColor_SetValue(grey, 0x404040);
    Drag(grey, 1, 0, 5, 0, 5);
    EXPECT_EQ(RGBColor_GetValue(grey), 0x010101u);
    WINDOW* rgb = Picker(131, 0);
    RGBColor_SetValue(rgb, 0x7F0000);
    Drag(rgb, 2, 0, 5, 0, 5); // red to 0: black
    EXPECT_EQ(RGBColor_GetValue(rgb), 0x010101u);
}

TEST_F(RGBColorTest, ClampedDragsAndQuietRepeats)
{
    WINDOW* hue = Picker(131, 2);
    Drag(hue, 1, 5000, 5, 5000, 5); // t clamps to 1: hue 360, red again
    EXPECT_EQ(RGBColor_GetValue(hue), Color_FromHSV({360, 1, 1}));
    Notes().clear();
    Window_SendMessage(hue, MSG_MOUSEMOVE, 1, 9000, 5);
    EXPECT_TRUE(Notes().empty()) << "no change, nothing sent";
    Window_SendMessage(hue, MSG_LBUTTONUP, 1, 9000, 5);
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[0].message, MSG_POS_CHANGED);
    EXPECT_EQ(Notes()[1].message, MSG_CHANGE_END);
}

TEST_F(RGBColorTest, NarrowPickerPicksNothing)
{
    WINDOW* narrow = Picker(3, 2);
    RGBColor_SetValue(narrow, 0x123456);
    Drag(narrow, 1, 2, 5, 1, 5);
    EXPECT_EQ(RGBColor_GetValue(narrow), 0x123456u);
    WINDOW* palette = Picker(68, 2, RGBCOLOR_STYLE_PALETTE);
    RGBColor_SetValue(palette, 0x123456);
    Drag(palette, 1, 1, 5, 2, 5);
    EXPECT_EQ(RGBColor_GetValue(palette), 0x123456u);
}

TEST_F(RGBColorTest, ModesAndThePalette)
{
    WINDOW* a = Picker(200, 9);
    Window_SendMessage(a, MSG_COMMAND, long(FOURCC("hue ")), 0, 0);
    WINDOW* b = Picker(200, 9);
    (void)b;
    EXPECT_EQ(RGBColor_GetLastMode(), 2u) << "new pickers start in Hue";
    RGBColor_SetMode(a, 4);
    EXPECT_EQ(RGBColor_GetLastMode(), 2u) << "2D is refused";
    COLOR twenty[20];
    for (int i = 0; i < 20; i++) twenty[i] = 0xFF000000u | COLOR(i);
    RGBColor_SetCustomColors(twenty, 20);
    COLOR out[20];
    EXPECT_EQ(RGBColor_GetCustomColors(out, 20), 16);
    EXPECT_EQ(out[0], 0x010101u) << "0 becomes 0x010101";
    EXPECT_EQ(out[5], 5u) << "bits 24-31 dropped";
    EXPECT_EQ(RGBColor_GetCustomColors(out, 0), 0);
    // The preview swatch released over cell 10 with three colours: appended.
    RGBColor_SetCustomColors(twenty + 1, 3);
    WINDOW* p = Picker(200, 3, RGBCOLOR_STYLE_PALETTE);
    RGBColor_SetValue(p, 0x224466);
    Window_SendMessage(p, MSG_LBUTTONDOWN, 7, 20, 30); // the preview swatch band of Grayscale
    Window_SendMessage(p, MSG_LBUTTONUP, 7, 200 - 64 + 16 * 2 + 3, 16 * 2 + 4);
    EXPECT_EQ(RGBColor_GetCustomColors(out, 20), 4);
    EXPECT_EQ(out[3], 0x224466u);
}

TEST_F(RGBColorTest, EscapeRestoresAndCancels)
{
    WINDOW* p = Picker(131, 2);
    RGBColor_SetValue(p, 0x7F0000);
    Drag(p, 1, 60, 5, 80, 5);
    EXPECT_NE(RGBColor_GetValue(p), 0x7F0000u);
    Notes().clear();
    Window_SendMessage(p, MSG_KEYDOWN, 259, 0, 0);
    EXPECT_EQ(RGBColor_GetValue(p), 0x7F0000u);
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[0].message, MSG_POS_CHANGED);
    EXPECT_EQ(Notes()[0].b, 0x7F0000);
    EXPECT_EQ(Notes()[1].message, MSG_CHANGE_CANCEL);
}

TEST_F(RGBColorTest, PopupReportsForItsSwatchAndForgetsItOnDeath)
{
    WINDOW* swatch = Picker(20, 9, RGBCOLOR_STYLE_SWATCH | RGBCOLOR_STYLE_PALETTE);
    RGBColor_SetValue(swatch, 0x7F0000);
    Window_SendMessage(swatch, MSG_LBUTTONDOWN, 3, 5, 5);
    Window_SendMessage(swatch, MSG_LBUTTONUP, 3, 5, 5);
    WINDOW* popup = host->last;
    ASSERT_NE(popup, swatch);
    EXPECT_EQ(Window_GetWidth(popup), 196);
    EXPECT_EQ(RGBColor_GetValue(popup), 0x7F0000u);
    // A drag in the popup changes the swatch and reports with its id.
    Notes().clear();
    Window_SendMessage(popup, MSG_LBUTTONDOWN, 4, 20, 5);
    EXPECT_EQ(RGBColor_GetValue(swatch), RGBColor_GetValue(popup));
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes()[0].a, 8);
    // The popup dies first (with its top-level window): the swatch lives on.
    Window_Destroy(popup);
    RGBColor_SetValue(swatch, 0x00007F);
    EXPECT_EQ(RGBColor_GetValue(swatch), 0x00007Fu);
    Window_Destroy(swatch);
}

// In a frame with a title the popup opens right under its swatch.
TEST_F(RGBColorTest, PopupOpensUnderItsSwatchInATitledFrame)
{
    WINDOW* frame = Window_Create("FRAME", "Colours", nullptr, 0, nullptr, Window_MakeLayout(30, 40, 400, 300, 0));
    ASSERT_NE(frame, nullptr);
    Frame_SetStyle(frame, 0x1C5);
    WINDOW* swatch = Window_Create("RGBCOLOR", "", frame, 9, nullptr, Window_MakeLayout(50, 60, 40, 20, 0));
    RGBColor_SetStyle(swatch, RGBCOLOR_STYLE_SWATCH);
    Window_SendMessage(swatch, MSG_LBUTTONDOWN, 3, 5, 5);
    Window_SendMessage(swatch, MSG_LBUTTONUP, 3, 5, 5);
    WINDOW* popup = frame->last;
    ASSERT_NE(popup, swatch);
    WINDOWRECT s, p;
    Window_GetScreenRect(swatch, &s);
    Window_GetScreenRect(popup, &p);
    EXPECT_EQ(p.x, s.x);
    EXPECT_EQ(p.y, s.y + s.height);
    Window_Destroy(frame);
}

// A right click on a picker opens the five-mode menu in its top-level window
// (a swatch opens none); a chosen mode becomes the picker's and the last one.
// A popup closes an open hint on a press and, while its swatch cursor is
// down, draws the value's chip at the cursor.
TEST_F(RGBColorTest, ModeMenuHintAndChip)
{
    Cursor_CreatePool();
    auto menus = [this] {
        int n = 0;
        for (WINDOW* w = host->first; w; w = w->next) n += w->klass && std::string(w->klass->text.text) == "MENU";
        return n;
    };
    WINDOW* picker = Picker(131, 0);
    CURSOR* cursor = Cursor_Acquire(30, 30, 0, 0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(Window_SendMessage(picker, MSG_RBUTTONUP, long(cursor), 30, 30), 1);
    EXPECT_EQ(menus(), 1);
    Window_SendMessage(picker, MSG_COMMAND, FOURCC("hsv "), 0, 0);
    EXPECT_EQ(RGBColor_GetLastMode(), u32(RGBCOLOR_MODE_HSV));
    WINDOW* swatch = Picker(20, 9, RGBCOLOR_STYLE_SWATCH);
    EXPECT_EQ(Window_SendMessage(swatch, MSG_RBUTTONUP, long(cursor), 5, 5), 0);
    EXPECT_LE(menus(), 1);

    RGBColor_SetValue(swatch, 0x224466);
    Window_SendMessage(swatch, MSG_LBUTTONDOWN, 3, 5, 5);
    Window_SendMessage(swatch, MSG_LBUTTONUP, 3, 5, 5);
    WINDOW* popup = host->last;
    ASSERT_EQ(Window_GetWidth(popup), 196);
    Hint_RegisterClasses();
    cstring<32> text;
    text.Assign("a hint");
    Window_ShowHint(popup, &text);
    ASSERT_TRUE(Window_IsWindow(Window_Globals.hintWindow));
    // The press on the preview swatch band (HSV: from y 61) takes the swatch cursor.
    WINDOWRECT r;
    Window_GetScreenRect(popup, &r);
    Cursor_MoveTo(cursor, r.x + 50, r.y + 65);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    EXPECT_FALSE(Window_IsWindow(Window_Globals.hintWindow));
    RecordingDriver_Clear();
    Window_CallClassRedraw(popup, 196, 80);
    const std::vector<std::string>& log = RecordingDriver_Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "FillRect(42,57,16,16,0x000000)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "FillRect(43,58,14,14,0x224466)"), log.end());
    Cursor_SetButtons(cursor, 0);
    Cursor_Release(cursor);
}

} // namespace
