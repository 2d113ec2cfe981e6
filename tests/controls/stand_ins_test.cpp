/*
 * Creates each control class under a plain test panel and checks a few behaviours. Every class
 * takes its caption and id. A frame's style bits set the margins of its client rect, with the
 * title bar height taken from the frame's own font. A button reports a release only inside its
 * bounds, and a progress bar is marked dirty only when its value changes.
 */
#include "controls/controls.h"
#include "render/bridge/font_metrics.h"
#include "tests/support/panel_fixture.h"

namespace {

class ControlsTest : public PanelTest {};

TEST_F(ControlsTest, EveryClassTakesItsText)
{
    for (const char* name :
         {"FRAME", "STATIC", "BUTTON", "TEXTFIELD", "CHECKBOX", "COMBO", "RGBCOLOR", "PROGRESS", "STACK"}) {
        WINDOW* w =
            Window_Create(name, "caption", Make(nullptr, 0, 0, 50, 50), 3, {}, Window_MakeLayout(0, 0, 10, 10, 0));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_STREQ(w->text.text, "caption");
        EXPECT_EQ(Window_GetId(w), 3);
    }
}

TEST_F(ControlsTest, FrameStyleSetsTheClientMargins)
{
    // The panel default is 11, so a height of 12 shows the frame picks its own font instead of
    // inheriting the panel's.
    UseDefaultFont(11); // the frame takes its own font: 12 pt, style 1
    WINDOW* frame =
        Window_Create("FRAME", "f", Make(nullptr, 0, 0, 500, 500), 0, {}, Window_MakeLayout(0, 0, 100, 80, 0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FontSizeOf(frame), 12);
    int th = Frame_GetTitleBarHeight(frame);
    zvOskelBridge::FontMetrics metrics(12);
    EXPECT_EQ(th, metrics.lineMetrics() + 8);
    struct Case {
        u32 style;
        int left, top, right, bottom;
    };
    // The client rect is the frame's 100 x 80 less these margins: 0x01 keeps only the title bar on
    // top, 0x100 gives a one-pixel border, and the 0xFF000000 bits in the last row leave the 0x80
    // result unchanged.
    const Case cases[] = {
        {0xCD, 1, th, 1, 1}, {0x01, 0, th, 0, 0}, {0x100, 1, 1, 1, 1}, {0x00, 0, 0, 0, 0}, {0xFF000080, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Frame_SetStyle(frame, c.style);
        EXPECT_EQ(Window_GetStyle(frame), 0x808080u); // the style number stays the title colour
        WINDOWRECT r;
        Window_GetClientRect(frame, &r);
        EXPECT_EQ(r.x, c.left) << std::hex << c.style;
        EXPECT_EQ(r.y, c.top) << std::hex << c.style;
        EXPECT_EQ(r.width, 100 - c.left - c.right) << std::hex << c.style;
        EXPECT_EQ(r.height, 80 - c.top - c.bottom) << std::hex << c.style;
    }
    // A STATIC window is not changed by Frame_SetStyle; its style stays 0.
    WINDOW* other = Window_Create("STATIC", "s", frame, 0, {}, Window_MakeLayout(0, 0, 10, 10, 0));
    Frame_SetStyle(other, 0xCD);
    EXPECT_EQ(Window_GetStyle(other), 0u);
}

std::vector<long> g_pushed;

// Records the id of every MSG_BUTTON_PUSHED and answers 1 only to MSG_CREATE.
long Parent_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_BUTTON_PUSHED) g_pushed.push_back(a);
    return message == MSG_CREATE ? 1 : 0;
}

TEST_F(ControlsTest, ButtonReportsAReleaseInsideIt)
{
    WINDOW* parent = Make(nullptr, 0, 0, 100, 100);
    Window_SetMessageProc(parent, Parent_Message, 0);
    WINDOW* button = Window_Create("BUTTON", "Go", parent, 17, {}, Window_MakeLayout(0, 0, 40, 20, 0));
    g_pushed.clear();
    // (39,19) is the last pixel of the 40 x 20 button, (40,5) lies one past its right edge and
    // (5,-1) above it; a press is no release, so only id 17 is recorded once.
    Window_SendMessage(button, MSG_LBUTTONUP, 0, 39, 19);
    Window_SendMessage(button, MSG_LBUTTONUP, 0, 40, 5);
    Window_SendMessage(button, MSG_LBUTTONUP, 0, 5, -1);
    Window_SendMessage(button, MSG_LBUTTONDOWN, 0, 5, 5);
    EXPECT_EQ(g_pushed, (std::vector<long>{17}));
}

TEST_F(ControlsTest, ProgressRepaintsOnlyOnChange)
{
    WINDOW* bar =
        Window_Create("PROGRESS", "", Make(nullptr, 0, 0, 100, 100), 0, {}, Window_MakeLayout(0, 0, 40, 8, 0));
    // The dirty flag is cleared so the test can see which SetValue sets it; 0.0 leaves it clear.
    bar->flags &= ~WINDOW_DIRTY;
    Progress_SetValue(bar, 0.0f);
    EXPECT_FALSE(Window_GetFlags(bar) & WINDOW_DIRTY);
    Progress_SetValue(bar, 0.5f);
    EXPECT_TRUE(Window_GetFlags(bar) & WINDOW_DIRTY);
    EXPECT_EQ(ScrollBar_HandleMessage(bar, MSG_LBUTTONDOWN, 0, 0, 0), 0);
}

} // namespace
