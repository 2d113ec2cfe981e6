/*
 * Tests FRAME's moving, resizing, maximizing, close icon, dialog keys, invisible style, XML limits
 * and destruction from inside its own messages. SetUp places a 200x150 frame at 100,100 in an
 * 800x600 parent, caches the title bar height and acquires a cursor. It also wraps the frame's
 * procedure in Logging, which records CLOSE and PUSHED id and then passes every message on to
 * Frame_Message. Drag presses at one point, makes a single move and releases unless told not to,
 * and the tests then read frame->rect.
 */
#include <functional>

#include "controls/frame.h"
#include "foundation/keys.h"
#include "tests/support/panel_fixture.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/window_xml.h"

namespace {

// A global, because the procedures installed later are captureless lambdas used as
// WINDOW_MESSAGEPROC.
WINDOW* t_frame = nullptr; // the frame a case acts on

class FrameTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Cursor_CreatePool();
        parent = Make(nullptr, 0, 0, 800, 600);
        frame = Window_Create("FRAME", "Title", parent, 0, {}, Window_MakeLayout(100, 100, 200, 150, 0));
        ASSERT_NE(frame, nullptr);
        th = Frame_GetTitleBarHeight(frame);
        cursor = Cursor_Acquire(0, 0, 0, 0);
        frame->Message = Logging;
    }
    void TearDown() override
    {
        if (cursor) Cursor_Release(cursor);
        Sys_SetKeyDown(1, false);
        PanelTest::TearDown();
    }

    static inline std::vector<std::string> log;
    static long Logging(WINDOW* w, int message, long a, long b, long c)
    {
        if (message == MSG_CLOSE) log.push_back("CLOSE");
        if (message == MSG_BUTTON_PUSHED) log.push_back("PUSHED " + std::to_string(a));
        // Logging only observes; Frame_Message still handles every message.
        return Frame_Message(w, message, a, b, c);
    }

    void Drag(int x0, int y0, int x1, int y1, bool release = true)
    {
        Cursor_MoveTo(cursor, x0, y0);
        Cursor_SetButtons(cursor, CURSOR_LEFT);
        Cursor_MoveTo(cursor, x1, y1);
        if (release) Cursor_SetButtons(cursor, 0);
    }
    WINDOWRECT Rect() { return frame->rect; }

    WINDOW* parent = nullptr;
    WINDOW* frame = nullptr;
    CURSOR* cursor = nullptr;
    int th = 0;
};

TEST_F(FrameTest, MovingSnapsKeepsFortyPixelsInsideAndNeverGoesAboveTheTop)
{
    struct {
        int dx, dy;
        int x, y;
    } cases[] = {
        {-95, 0, 0, 100},     // within 8 of the left edge: flush
        {495, 0, 600, 100},   // right edge flush: 800 - 200
        {-290, 0, -160, 100}, // 40 pixels stay inside on the left
        {690, 0, 760, 100},   // and on the right
        {0, -300, 100, 0},    // never above the top
        {0, 345, 100, 450},   // bottom flush: 600 - 150
        {0, 480, 100, 560},   // 40 pixels stay inside at the bottom
    };
    for (auto& c : cases) {
        // Each case starts from the same place.
        Window_Move(frame, 100, 100, 0);
        Drag(150, 105, 150 + c.dx, 105 + c.dy);
        EXPECT_EQ(Rect().x, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(Rect().y, c.y) << c.dx << "," << c.dy;
    }
}

TEST_F(FrameTest, EscapeMidMovePutsTheFrameBackAndClearsThePressFlags)
{
    Frame_SetStyle(frame, 0x85 | 0x8 | 0x40); // resizable, dialog keys
    // The button stays down, so the move is still in progress when Escape arrives.
    Drag(150, 105, 250, 205, false);
    EXPECT_EQ(Rect().x, 200);
    // Escape restores 100,100 even though the button is still held.
    Window_SendMessage(frame, MSG_KEYDOWN, 259, 0, 0);
    EXPECT_EQ(Rect().x, 100);
    EXPECT_EQ(Rect().y, 100);
    Cursor_SetButtons(cursor, 0);
    // Hover tracking works again: the corner shows the resize shape.
    Cursor_MoveTo(cursor, 100 + 199, 100 + 149);
    // The test expects shape 5 at the frame's bottom-right pixel once the press state is cleared.
    EXPECT_EQ(Cursor_GetShape(cursor), 5u);
    // And a corner drag only resizes.
    Drag(100 + 199, 100 + 149, 100 + 219, 100 + 159);
    EXPECT_EQ(Rect().x, 100);
    EXPECT_EQ(Rect().y, 100);
    EXPECT_EQ(Rect().width, 220);
    EXPECT_EQ(Rect().height, 160);
}

TEST_F(FrameTest, MaximizeTogglesBetweenTheRestoreRectangleAndTheBounds)
{
    Frame_SetStyle(frame, 0xA5 | 0x8);
    // Maximizing fills the parent's 800x600 bounds.
    Frame_Maximize(frame);
    EXPECT_EQ(Rect().x, 0);
    EXPECT_EQ(Rect().width, 800);
    EXPECT_EQ(Rect().height, 600);
    // The second call returns to the saved 100,100,200,150.
    Frame_Maximize(frame);
    EXPECT_EQ(Rect().x, 100);
    EXPECT_EQ(Rect().width, 200);
    // Within 10 of the top left and at most 20 smaller counts as maximized:
    // the toggle goes back to the restore rectangle.
    Window_Move(frame, 10, 10, 0);
    Window_SetSize(frame, 780, 580, 0);
    // 10,10 with 780x580 is within 10 of the corner and 20 smaller, so the frame counts as
    // maximized and goes back to its restore rectangle.
    Frame_Maximize(frame);
    EXPECT_EQ(Rect().x, 100);
    EXPECT_EQ(Rect().height, 150);
    // A double click on the title right of the icons toggles too.
    Cursor_MoveTo(cursor, 100 + 190, 100 + 3);
    // 190,3 is window-local, on the title bar right of the icons.
    Window_SendMessage(frame, MSG_LBUTTONDBLCLK, long(cursor), 190, 3);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    Cursor_SetButtons(cursor, 0);
    EXPECT_EQ(Rect().width, 800);
}

TEST_F(FrameTest, CloseIconActsOnlyWhenReleasedOverIt)
{
    Frame_SetStyle(frame, 0xA5);
    int y = 100 + th / 2;
    Cursor_MoveTo(cursor, 100 + 10, y);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    // Pressing on the icon and releasing 140 pixels away sends nothing.
    Cursor_MoveTo(cursor, 100 + 150, y); // off the icon
    Cursor_SetButtons(cursor, 0);
    EXPECT_EQ(log, std::vector<std::string>{});
    Cursor_MoveTo(cursor, 100 + 10, y);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    Cursor_SetButtons(cursor, 0);
    // A press and release over the icon sends MSG_CLOSE once.
    EXPECT_EQ(log, std::vector<std::string>{"CLOSE"});
}

TEST_F(FrameTest, DialogKeysPushEnabledButtonsAndMoveTheFocus)
{
    // 0xCD includes 0x40, the bit that turns on the dialog keys.
    Frame_SetStyle(frame, 0xCD);
    log.clear();
    EXPECT_EQ(Window_SendMessage(frame, MSG_KEYDOWN, 13, 0, 0), 0); // no OK button
    WINDOW* ok = Window_Create("STATIC", "OK", frame, 1, {}, Window_MakeLayout(0, 0, 40, 20, 0));
    WINDOW* cancel = Window_Create("STATIC", "Cancel", frame, 2, {}, Window_MakeLayout(50, 0, 40, 20, 0));
    Window_Enable(ok, 0);
    // A disabled OK still consumes Return, but nothing is pushed.
    EXPECT_EQ(Window_SendMessage(frame, MSG_KEYDOWN, 13, 0, 0), 1); // consumed, nothing sent
    EXPECT_EQ(log, std::vector<std::string>{});
    Window_Enable(ok, 1);
    Window_SendMessage(frame, MSG_KEYDOWN, 13, 0, 0);
    Window_SendMessage(frame, MSG_KEYDOWN, 259, 0, 0);
    // Return pushes id 1, and key 259 pushes id 2.
    EXPECT_EQ(log, (std::vector<std::string>{"PUSHED 1", "PUSHED 2"}));
    (void)cancel;
    // Tab without focusable windows moves nothing.
    EXPECT_EQ(Window_SendMessage(frame, MSG_KEYDOWN, 258, 0, 0), 0);
    // Without style bit 6 the keys go on.
    Frame_SetStyle(frame, 0x85);
    // Without 0x40 Return goes unhandled and returns 0.
    EXPECT_EQ(Window_SendMessage(frame, MSG_KEYDOWN, 13, 0, 0), 0);
}

TEST_F(FrameTest, InvisibleStyleStillTakesPressesAndXmlLimitsTheStyle)
{
    Frame_SetStyle(frame, 0x400 | 0x10);
    RecordingDriver_Clear();
    Frame_Redraw(frame, 200, 150);
    // The invisible style draws nothing, yet the drag below still moves the frame by 10.
    EXPECT_TRUE(RecordingDriver_Log().empty());
    Drag(150, 150, 160, 150);
    EXPECT_EQ(Rect().x, 110);

    dstring xml(512);
    Window_WriteXml(frame, &xml, WINDOW_XML_ALL, 0, 0);
    std::string text = xml.text;
    // 0x410 is written as decimal 1040.
    size_t at = text.find("style=\"1040\"");
    ASSERT_NE(at, std::string::npos) << text;
    // 70000 does not fit in 16 bits; reading it back stores 65535.
    text.replace(at, 12, "style=\"70000\"");
    Window_DestroyChildren(parent);
    ASSERT_EQ(Window_ReadXml(parent, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1) << text;
    WINDOW* again = parent->first;
    ASSERT_NE(again, nullptr);
    xml.Clear();
    Window_SendMessage(again, MSG_XML_WRITE, long(&xml), 0, 0);
    // The re-read frame's own XML writer emits only its style attribute.
    EXPECT_STREQ(xml.text, " style=\"65535\"");
}

// A dialog may close (destroy) its frame in the procedure it installs on it,
// and a parent may destroy it when told it moved: each time the frame's own
// code touches nothing afterwards (ASan) and the message came once.
TEST_F(FrameTest, AFrameDestroyedOnItsMessageIsNotTouchedAfterwards)
{
    // These are statics so the captureless procedures can read them.
    static int heard = 0;
    static int selfCloses = 0; // the message on which the frame's procedure destroys it
    static bool parentCloses = false;
    auto closing = [](WINDOW* w, int message, long a, long b, long c) -> long {
        if (selfCloses && message == selfCloses) {
            heard++;
            Window_Destroy(w);
            return 1;
        }
        return Frame_Message(w, message, a, b, c);
    };
    auto parentClosing = [](WINDOW* w, int message, long a, long b, long c) -> long {
        // The check stops a second destroy after the frame is already gone.
        if (parentCloses && message == MSG_CONTENT_MOVED && Window_IsWindow(t_frame)) {
            heard++;
            Window_Destroy(t_frame);
        }
        return 0;
    };
    struct Case {
        const char* what;
        int selfMessage; // 0: the parent destroys the frame when it moves
        std::function<void()> before, act;
    };
    auto none = [] {};
    const Case cases[] = {
        {"close icon", MSG_CLOSE, none,
         [this] {
             Cursor_MoveTo(cursor, 100 + 10, 100 + th / 2);
             Cursor_SetButtons(cursor, CURSOR_LEFT);
             Cursor_SetButtons(cursor, 0);
         }},
        {"Return", MSG_BUTTON_PUSHED, none, [] { Window_SendMessage(t_frame, MSG_KEYDOWN, 13, 0, 0); }},
        {"Escape", MSG_BUTTON_PUSHED, none, [] { Window_SendMessage(t_frame, MSG_KEYDOWN, 259, 0, 0); }},
        {"maximize toggle", 0, none,
         [this] {
             Cursor_MoveTo(cursor, 100 + 190, 100 + 3);
             Window_SendMessage(t_frame, MSG_LBUTTONDBLCLK, long(cursor), 190, 3);
             Cursor_SetButtons(cursor, CURSOR_LEFT);
             Cursor_SetButtons(cursor, 0);
         }},
        {"drag step", 0, none, [this] { Drag(250, 105, 300, 150); }},
        {"resize step", 0, none, [this] { Drag(298, 248, 320, 260); }},
        {"Escape mid-move", 0, [this] { Drag(250, 105, 300, 150, false); },
         [] { Window_SendMessage(t_frame, MSG_KEYDOWN, 259, 0, 0); }},
    };
    WINDOW_MESSAGEPROC plain = parent->Message;
    for (const Case& c : cases) {
        Window_DestroyChildren(parent);
        t_frame = Window_Create("FRAME", "Title", parent, 0, {}, Window_MakeLayout(100, 100, 200, 150, 0));
        ASSERT_NE(t_frame, nullptr);
        Frame_SetStyle(t_frame, 0xA5 | 0x8 | 0x40);
        // Children with ids 1 and 2 give Return and Escape buttons to push.
        for (u32 id : {1u, 2u})
            Window_Create("STATIC", "B", t_frame, id, {}, Window_MakeLayout(10 + 50 * int(id), 40, 40, 20, 0));
        t_frame->Message = closing;
        parent->Message = parentClosing;
        selfCloses = 0;
        parentCloses = false;
        c.before();
        // The switches are set only after before(), so the setup drag destroys nothing.
        selfCloses = c.selfMessage;
        parentCloses = c.selfMessage == 0;
        heard = 0;
        c.act();
        // heard counts the messages that destroyed the frame; exactly one must arrive.
        EXPECT_EQ(heard, 1) << c.what;
        EXPECT_FALSE(Window_IsWindow(t_frame)) << c.what;
        // Releases the button in case a case left it down.
        Cursor_SetButtons(cursor, 0);
        // Restores the parent's procedure before the next case.
        parent->Message = plain;
    }
}

TEST_F(FrameTest, FrameFunctionsIgnoreOtherWindows)
{
    WINDOW* plain = Make(nullptr, 0, 0, 10, 10);
    Frame_SetStyle(plain, 0xFF);
    Frame_SetBackgroundColor(plain, 1);
    // A plain window keeps its 10x10 size and style 0, and a null frame is simply ignored.
    Frame_Maximize(plain);
    Frame_Maximize(nullptr);
    EXPECT_EQ(plain->rect.width, 10);
    EXPECT_EQ(Window_GetStyle(plain), 0u);
}

} // namespace
