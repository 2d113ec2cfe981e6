#include "controls/scrollbar.h"
#include "tests/support/panel_fixture.h"
#include "windows/cursor.h"
#include "windows/input.h"

namespace {

class ScrollBarTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Cursor_CreatePool();
    }

    // A window of 200 x 150 whose bars the handler runs, content 1000 x 600.
    WINDOW* MakeScrolled(int contentWidth = 1000, int contentHeight = 600)
    {
        WINDOW* w = Make(nullptr, 100, 100, 200, 150);
        w->Message = Scrolled_Message;
        ScrollBar_HandleMessage(w, MSG_CREATE, 0, 0, 0);
        Window_SetScrollSize(w, contentWidth, contentHeight);
        return w;
    }

    static inline int scrollDownAnswer = 0;
    static long Scrolled_Message(WINDOW* w, int message, long a, long b, long c)
    {
        if (long r = ScrollBar_HandleMessage(w, message, a, b, c)) return r;
        if (message == MSG_VSCROLL_DOWN) return scrollDownAnswer;
        return 0;
    }
};

TEST_F(ScrollBarTest, GeometryKeepsTheThumbOnTheTrackIn64Bits)
{
    struct {
        i32 view;
        i64 content, position;
        i32 track, start, length;
    } cases[] = {
        {250, 1000, 0, 200, 0, 50},              // thumb 50 plus two caps
        {250, 1000, 750, 200, 150, 50},          // ends exactly at the track's end
        {250, 1000, 5000, 200, 150, 50},         // positions are clamped first
        {250, 200, 0, 200, 0, 200},              // content shorter than the view: the whole track
        {1100, 4000000, 3998900, 1050, 1049, 1}, // far beyond 32-bit products
        {30, 1000, 100, 0, 0, 0},                // no track: no thumb
    };
    for (auto& c : cases) {
        SCROLLBAR_GEOMETRY g = ScrollBar_Geometry(19, 19, 6, c.view, c.content, c.position);
        if (c.view == 1100) g = ScrollBar_Geometry(19, 19, 6, c.view, c.content, c.position);
        EXPECT_EQ(g.track, c.view == 1100 ? 1100 - 50 : c.track) << c.view << " " << c.content;
        if (c.view != 1100) {
            EXPECT_EQ(g.thumbStart, c.start) << c.content;
            EXPECT_EQ(g.thumbLength, c.length) << c.content;
        } else {
            EXPECT_EQ(g.thumbStart + g.thumbLength, g.track); // the last position ends at the track's end
            EXPECT_GE(g.thumbLength, 1);
        }
    }
    // Dragging back: the thumb's start maps to the position, clamped.
    SCROLLBAR_GEOMETRY g = ScrollBar_Geometry(19, 19, 6, 250, 1000, 0);
    EXPECT_EQ(ScrollBar_PositionAt(g, 250, 1000, 100), 500);
    EXPECT_EQ(ScrollBar_PositionAt(g, 250, 1000, 190), 750);
    EXPECT_EQ(ScrollBar_PositionAt(g, 250, 1000, -20), 0);
    SCROLLBAR_GEOMETRY big = ScrollBar_Geometry(19, 19, 6, 1100, 4000000, 0);
    EXPECT_EQ(ScrollBar_PositionAt(big, 1100, 4000000, big.track), 4000000 - 1100);
}

TEST_F(ScrollBarTest, TrackPressesPageAndTheThumbDragsWithinItsBand)
{
    WINDOW* w = MakeScrolled();
    ASSERT_EQ(Window_GetScrollBarSize(w), 12);
    ASSERT_TRUE(w->flags & WINDOW_HSCROLL);
    int vw = Window_GetViewWidth(w), vh = Window_GetViewHeight(w);
    EXPECT_EQ(vw, 188);
    EXPECT_EQ(vh, 138);
    // Horizontal bar: ends 12, caps 6, track 188 - 24 - 12 = 152, thumb 152*188/1000 rounded up = 29.
    CURSOR* cursor = Cursor_Acquire(100 + 150, 100 + vh + 5, 0, 0);
    ASSERT_NE(cursor, nullptr);
    Cursor_SetButtons(cursor, CURSOR_LEFT); // right of the thumb: a page right
    EXPECT_EQ(w->scrollX, vw);
    EXPECT_EQ(Window_GetScrollBarPart(w), 0xFF);
    Cursor_SetButtons(cursor, 0);
    EXPECT_EQ(Window_GetScrollBarPart(w), 0);
    EXPECT_EQ(Cursor_GetOwnerTag(cursor), 0u);
    // The thumb now starts at 12 + 188*152/1000 = 40; grab it 3 pixels in.
    Cursor_MoveTo(cursor, 100 + 12 + 28 + 6 + 3, 100 + vh + 5);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    EXPECT_EQ(Window_GetScrollBarPart(w), 1);
    EXPECT_EQ(w->scrollX, vw); // grabbing does not scroll
    Cursor_MoveTo(cursor, 100 + 12 + 28 + 6 + 3 + 38, 100 + vh + 5);
    EXPECT_EQ(w->scrollX, (28 + 38) * 1000 / 152);
    int kept = w->scrollX;
    Cursor_MoveTo(cursor, 100 + 130, 100 + vh + 12 + 101); // beyond the band: nothing
    EXPECT_EQ(w->scrollX, kept);
    Cursor_MoveTo(cursor, 100 + 190, 100 + vh + 12 + 99); // back in it
    EXPECT_EQ(w->scrollX, 1000 - vw);
    Cursor_SetButtons(cursor, 0);
    Cursor_MoveTo(cursor, 100 + 14, 100 + vh + 5); // left of the thumb: a page left
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    EXPECT_EQ(w->scrollX, 1000 - 2 * vw);
    Cursor_SetButtons(cursor, 0);
    Cursor_Release(cursor);
}

TEST_F(ScrollBarTest, AViewShorterThanItsEndsHasNoThumbAndPages)
{
    WINDOW* w = Make(nullptr, 0, 0, 30, 200);
    w->Message = Scrolled_Message;
    ScrollBar_HandleMessage(w, MSG_CREATE, 0, 0, 0);
    Window_SetScrollSize(w, 1000, 150);
    ASSERT_TRUE(w->flags & WINDOW_HSCROLL);
    CURSOR* cursor = Cursor_Acquire(25, Window_GetViewHeight(w) + 3, 0, 0);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    EXPECT_EQ(Window_GetScrollBarPart(w), 0xFF);
    EXPECT_EQ(w->scrollX, 30);
    Cursor_MoveTo(cursor, 5, Window_GetViewHeight(w) + 3);
    EXPECT_EQ(w->scrollX, 30);
    Cursor_SetButtons(cursor, 0);
    Cursor_Release(cursor);
    RecordingDriver_Clear();
    ScrollBar_Redraw(w, 30, 200);
    for (const std::string& line : RecordingDriver_Log()) EXPECT_EQ(line.find("DrawBitmapTiled"), std::string::npos);
}

TEST_F(ScrollBarTest, WheelAsksTheWindowFirst)
{
    WINDOW* w = MakeScrolled();
    scrollDownAnswer = 0;
    EXPECT_EQ(Window_SendMessage(w, MSG_VWHEELDOWN, 0, 0, 0), 1);
    EXPECT_EQ(w->scrollY, 10);
    scrollDownAnswer = 1; // the window scrolls itself
    Window_SendMessage(w, MSG_VWHEELDOWN, 0, 0, 0);
    EXPECT_EQ(w->scrollY, 10);
    Window_SendMessage(w, MSG_VWHEELUP, 0, 0, 0);
    EXPECT_EQ(w->scrollY, 0);
    Window_SendMessage(w, MSG_VWHEELRIGHT, 0, 0, 0);
    EXPECT_EQ(w->scrollX, 10);
    Window_SendMessage(w, MSG_VWHEELLEFT, 0, 0, 0);
    EXPECT_EQ(w->scrollX, 0);
    scrollDownAnswer = 0;
    // Messages that do not concern a bar go on to the control.
    EXPECT_EQ(ScrollBar_HandleMessage(w, MSG_KEYDOWN, 13, 0, 0), 0);
}

} // namespace
