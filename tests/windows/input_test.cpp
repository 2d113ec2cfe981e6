#include "winsys_fixture.h"

using namespace live;

using InputTest = LiveTest;

using Lines = std::vector<std::string>;

TEST_F(InputTest, EnterLeaveAndHighlightFollowThePointer)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    WINDOW* b = Make(nullptr, "B", 200, 100, 100, 100);
    Move(150, 160);
    Move(151, 160);
    Move(250, 110);
    EXPECT_EQ(Log(), (Lines{
                         "MOUSEENTER A 50,60",
                         "HIGHLIGHT A 1",
                         "MOUSEMOVE A 50,60",
                         "MOUSEMOVE A 51,60",
                         "MOUSELEAVE A",
                         "HIGHLIGHT A 0",
                         "MOUSEENTER B 50,10",
                         "HIGHLIGHT B 1",
                         "MOUSEMOVE B 50,10",
                     }));
    EXPECT_EQ(Window_GetHover(), b);
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), b);
    Log().clear();
    Move(5, 5); // the bare desktop: the root takes the pointer
    EXPECT_EQ(Log(), (Lines{"MOUSELEAVE B", "HIGHLIGHT B 0"}));
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), root);
    (void)a;
}

TEST_F(InputTest, CapturedCursorLeavesAndEntersOnce)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    Make(nullptr, "B", 300, 100, 100, 100);
    Behaviours()[a].actions[MSG_LBUTTONDOWN] = [](WINDOW* w, long c) { Cursor_Capture((CURSOR*)c, w); };
    Move(150, 150);
    Event(MSG_LBUTTONDOWN, 150, 150);
    Log().clear();
    Move(350, 150); // over B, still A's
    Move(360, 150);
    Move(150, 150);
    EXPECT_EQ(Log(), (Lines{"MOUSELEAVE A", "HIGHLIGHT A 0", "MOUSEMOVE A 250,50", "MOUSEMOVE A 260,50",
                            "MOUSEENTER A 50,50", "HIGHLIGHT A 1", "MOUSEMOVE A 50,50"}));
    EXPECT_EQ(Window_HasCapture(a), 1);
    Window_ReleaseCapture(a);
    EXPECT_EQ(Window_HasCapture(a), 0);
    EXPECT_EQ(Mac_Headless.captured, nullptr);
}

// A window that took the pointer at a press is disabled before the release:
// it lets the pointer go, so the next press goes where it is made, not to it.
TEST_F(InputTest, ADisabledWindowLetsThePointerGo)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    WINDOW* b = Make(nullptr, "B", 300, 100, 100, 100);
    Behaviours()[a].actions[MSG_LBUTTONDOWN] = [](WINDOW* w, long c) { Cursor_Capture((CURSOR*)c, w); };
    Move(150, 150);
    Event(MSG_LBUTTONDOWN, 150, 150);
    Window_Enable(a, 0);
    EXPECT_EQ(Window_HasCapture(a), 0);
    Event(MSG_LBUTTONUP, 150, 150);
    Window_Enable(a, 1);
    Move(350, 150);
    Log().clear();
    Event(MSG_LBUTTONDOWN, 350, 150);
    EXPECT_EQ(Only({"LBUTTON"}), Lines{"LBUTTONDOWN B 50,50"});
    (void)b;
}

// A drop-down captures the pointer while it is still over the control that
// opened it; the capture then ends (the OS window loses focus) with the
// pointer outside. Moving onto the drop-down must enter it, or it would take
// every later press as one outside it.
TEST_F(InputTest, CaptureEndedOutsideThenEnteringTheWindowEntersIt)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    Make(nullptr, "B", 300, 100, 100, 100);
    Move(350, 150);
    CURSOR* mouse = Cursor_GetMouse();
    Cursor_Capture(mouse, a);
    Cursor_ReleaseCapture(mouse);
    Log().clear();
    Move(150, 150);
    EXPECT_EQ(Log(), (Lines{"MOUSEENTER A 50,50", "HIGHLIGHT A 1", "MOUSEMOVE A 50,50"}));
    EXPECT_NE(Cursor_GetFlags(mouse) & CURSOR_INSIDE, 0u);
}

TEST_F(InputTest, CaptureTakesTheHostMouseForTheTopLevelWindow)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    WINDOW* inner = Make(a, "I", 10, 10, 20, 20);
    CURSOR* mouse = Cursor_GetMouse();
    Cursor_Capture(mouse, inner);
    EXPECT_EQ(Cursor_GetWindow(mouse), inner);
    EXPECT_EQ(Cursor_IsCaptured(mouse), 1);
    EXPECT_EQ(Mac_Headless.captured, a->osWindow);
    Cursor_ReleaseCapture(mouse);
    EXPECT_EQ(Mac_Headless.captured, nullptr);
}

TEST_F(InputTest, ModalWindowFiltersThePointer)
{
    Make(nullptr, "M", 100, 100, 100, 100);
    WINDOW* dialog = Make(nullptr, "D", 300, 100, 100, 100);
    WINDOW* ok = Make(dialog, "OK", 10, 10, 20, 20);
    Window_BeginModal(dialog);
    Move(150, 150);
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), nullptr);
    EXPECT_EQ(Window_GetHover(), nullptr);
    EXPECT_TRUE(Log().empty());
    Move(315, 115);
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), ok);
    EXPECT_EQ(Log(), (Lines{"MOUSEENTER OK 5,5", "HIGHLIGHT OK 1", "MOUSEMOVE OK 5,5", "MOUSEMOVE D 15,15"}));
}

// A child that does not handle a message passes it to its parent, with the
// position relative to the parent; a handled one goes no further.
TEST_F(InputTest, MessagesBubbleWithReceiverRelativePositions)
{
    WINDOW* top = Make(nullptr, "T", 100, 100, 300, 300);
    WINDOW* parent = Make(top, "P", 20, 30, 200, 200);
    WINDOW* child = Make(parent, "C", 10, 20, 50, 50);
    Behaviours()[parent].answers[MSG_LBUTTONDOWN] = 1;
    Move(135, 156);
    Log().clear();
    Event(MSG_LBUTTONDOWN, 135, 156);
    EXPECT_EQ(Log(), (Lines{"LBUTTONDOWN C 5,6", "LBUTTONDOWN P 15,26"}));
    Log().clear();
    Event(MSG_LBUTTONUP, 135, 156); // nobody handles it: up to the top-level window, never the root
    EXPECT_EQ(Log(), (Lines{"LBUTTONUP C 5,6", "LBUTTONUP P 15,26", "LBUTTONUP T 35,56"}));
    CURSOR* mouse = Cursor_GetMouse();
    EXPECT_EQ(Cursor_GetX(mouse), 135); // positions restored in the cursor's own window
    EXPECT_EQ(Cursor_GetWindow(mouse), child);
}

TEST_F(InputTest, ZoomedParentScalesPositions)
{
    WINDOW* top = Make(nullptr, "T", 0, 0, 400, 400);
    WINDOW* child = Make(top, "C", 10, 10, 50, 50);
    Window_SetScale(top, 2.0f); // child's origin at device (20, 20)
    Move(30, 40);
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), child);
    EXPECT_EQ(Log().front(), "MOUSEENTER C 5,10");
    EXPECT_EQ(Cursor_GetX(Cursor_GetMouse()), 15); // unscaled screen units
}

TEST_F(InputTest, DoubleAndTripleClicks)
{
    Make(nullptr, "A", 100, 100, 100, 100);
    Move(110, 110);
    Log().clear();
    Event(MSG_LBUTTONDOWN, 110, 110);
    Event(MSG_LBUTTONUP, 110, 110);
    Event(MSG_LBUTTONDBLCLK, 110, 110);
    Event(MSG_LBUTTONUP, 110, 110);
    Event(MSG_LBUTTONTRPLCLK, 111, 110);
    Event(MSG_LBUTTONUP, 111, 110);
    EXPECT_EQ(Log(), (Lines{"LBUTTONDOWN A 10,10", "LBUTTONUP A 10,10", "LBUTTONDBLCLK A 10,10", "LBUTTONUP A 10,10",
                            "LBUTTONTRPLCLK A 11,10", "MOUSEMOVE A 11,10", "LBUTTONUP A 11,10"}));
    Log().clear();
    CURSOR* mouse = Cursor_GetMouse();
    Cursor_SetButtons(mouse, u32(CURSOR_LEFT) | CURSOR_DOUBLECLICK);
    Cursor_SetButtons(mouse, 0);
    EXPECT_EQ(Log(), (Lines{"LBUTTONDBLCLK A 11,10", "LBUTTONUP A 11,10"}));
}

TEST_F(InputTest, ButtonTransitions)
{
    Make(nullptr, "A", 100, 100, 100, 100);
    Move(110, 110);
    Log().clear();
    CURSOR* mouse = Cursor_GetMouse();
    struct STEP {
        u32 buttons;
        const char* sent; // "" for nothing
    } steps[] = {
        {CURSOR_LEFT, "LBUTTONDOWN A 10,10"},
        {CURSOR_LEFT, ""},                 // already down
        {CURSOR_LEFT | CURSOR_MIDDLE, ""}, // left decides, and it is down
        {CURSOR_MIDDLE, "MBUTTONDOWN A 10,10"},
        {0, "LBUTTONUP A 10,10"}, // the first one down is lifted
        {0, "MBUTTONUP A 10,10"},
        {CURSOR_RIGHT, "RBUTTONDOWN A 10,10"},
        {0, "RBUTTONUP A 10,10"},
        {0, ""},
    };
    for (const STEP& s : steps) {
        Log().clear();
        Cursor_SetButtons(mouse, s.buttons);
        EXPECT_EQ(Log(), *s.sent ? Lines{s.sent} : Lines{}) << "buttons " << s.buttons;
    }
    Log().clear();
    Event(MSG_RBUTTONDOWN, 110, 110); // from the platform: delivered, flags untouched
    EXPECT_EQ(Log(), Lines{"RBUTTONDOWN A 10,10"});
    EXPECT_EQ(Cursor_GetFlags(mouse) & CURSOR_RIGHT, 0u);
}

TEST_F(InputTest, LeftDownAtTheCurrentPositionSendsNoMove)
{
    Make(nullptr, "A", 100, 100, 100, 100);
    Move(120, 130);
    Log().clear();
    Event(MSG_LBUTTONDOWN, 120, 130);
    EXPECT_EQ(Log(), Lines{"LBUTTONDOWN A 20,30"});
    Log().clear();
    Event(MSG_LBUTTONUP, 121, 130);
    EXPECT_EQ(Log(), (Lines{"MOUSEMOVE A 21,30", "LBUTTONUP A 21,30"}));
}

TEST_F(InputTest, SecondCursorEnteringGetsNoSecondHighlight)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    Window_SetHint(a, "tip");
    Window_EnableHints(1);
    Move(110, 110);
    AdvanceMs(300);
    Log().clear();
    CURSOR* touch = Cursor_Acquire(150, 150, 0, 1);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(Only({"MOUSEENTER", "HIGHLIGHT"}), Lines{"MOUSEENTER A 50,50"});
    AdvanceMs(401); // the hover delay was not restarted: 701 ms since the mouse came
    Window_Tick();
    EXPECT_NE(Window_Globals.hintWindow, nullptr);
    Log().clear();
    Cursor_Release(touch);
    EXPECT_EQ(Log(), Lines{"HIGHLIGHT A 0"});
    EXPECT_EQ(Cursor_GetWindow(touch), nullptr);
}

TEST_F(InputTest, KindOneCursorDetachesWhenLifted)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    CURSOR* touch = Cursor_Acquire(150, 150, CURSOR_LEFT, 1);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(Cursor_GetWindow(touch), a);
    Log().clear();
    Cursor_SetButtons(touch, 0);
    EXPECT_EQ(Log(), (Lines{"LBUTTONUP A 50,50", "HIGHLIGHT A 0"}));
    EXPECT_EQ(Cursor_GetWindow(touch), nullptr);
    EXPECT_EQ(Window_GetFirstCursor(a), touch); // still listed until routed again
    EXPECT_EQ(Cursor_GetX(touch), 150);
    Cursor_Release(touch);
}

TEST_F(InputTest, PoolHoldsSixtyFourCursors)
{
    std::vector<CURSOR*> taken;
    for (int i = 1; i < CURSOR_POOL_SIZE; i++) { // the mouse is the first
        CURSOR* c = Cursor_Acquire(i, i, 0, 0);
        ASSERT_NE(c, nullptr) << i;
        taken.push_back(c);
    }
    EXPECT_EQ(Cursor_Acquire(0, 0, 0, 0), nullptr);
    Cursor_Release(taken.back());
    CURSOR* again = Cursor_Acquire(7, 8, 0, 0);
    EXPECT_EQ(again, taken.back());
    EXPECT_EQ(Cursor_GetScreenX(again), 7);
    for (CURSOR* c : taken) Cursor_Release(c);
}

TEST_F(InputTest, AccessorsRefuseForeignRecords)
{
    EXPECT_EQ(Cursor_GetX(nullptr), 0);
    EXPECT_EQ(Cursor_GetWindow(nullptr), nullptr);
    WINDOW* w = Make(nullptr, "A", 0, 0, 10, 10);
    EXPECT_EQ(Cursor_GetFlags(reinterpret_cast<CURSOR*>(w)), 0u); // a window is not a cursor
    CURSOR* mouse = Cursor_GetMouse();
    Cursor_SetOwnerTag(mouse, FOURCC("KNOB"));
    Cursor_SetOwnerData(mouse, 5);
    Cursor_SetShape(mouse, 3);
    EXPECT_EQ(Mac_Headless.cursorShape, 3);
    EXPECT_EQ(Cursor_GetOwnerTag(mouse), FOURCC("KNOB"));
    Move(5, 5); // changing window clears owner data and shape, keeps the tag
    EXPECT_EQ(Cursor_GetOwnerData(mouse), 0u);
    EXPECT_EQ(Cursor_GetShape(mouse), 0u);
    EXPECT_EQ(Cursor_GetOwnerTag(mouse), FOURCC("KNOB"));
    EXPECT_GT(Cursor_GetLastMoveTime(), 0u);
    Cursor_SetTracking(mouse, 0);
    Move(1, 1); // no routing without tracking
    EXPECT_EQ(Cursor_GetWindow(mouse), w);
    Cursor_SetTracking(mouse, 1);
}

TEST_F(InputTest, HitTesting)
{
    WINDOW* top = Make(nullptr, "T", 100, 100, 300, 300);
    WINDOW* glass = Make(top, "G", 0, 0, 100, 100);
    WINDOW* inside = Make(glass, "I", 10, 10, 20, 20);
    WINDOW* hidden = Make(top, "H", 200, 0, 50, 50);
    WINDOW* disabled = Make(top, "X", 0, 200, 50, 50);
    Behaviours()[glass].answers[MSG_MOUSE_HIT] = -1;
    Window_Show(hidden, 0, 0);
    Window_Enable(disabled, 0);
    struct CASE {
        int x, y;
        WINDOW* expect;
    } cases[] = {
        {150, 150, top},                                       // over the glass: it never takes the pointer
        {115, 115, inside},                                    // but its children do
        {210, 110, top},                                       // hidden child
        {305, 110, top},    {110, 310, top},                   // disabled child
        {99, 99, root},     {399, 399, top}, {400, 400, root}, // right and bottom edges are outside
    };
    for (const CASE& c : cases) EXPECT_EQ(Window_HitTestScreen(c.x, c.y), c.expect) << c.x << "," << c.y;
    EXPECT_EQ(Window_ChildFromPoint(top, 150, 150), nullptr); // the start window itself
    EXPECT_EQ(Window_ChildFromPoint(top, 115, 115), inside);
    EXPECT_EQ(Window_HitTest(top, 50, 50), nullptr);
}

TEST_F(InputTest, ChildrenBounds)
{
    WINDOW* top = Make(nullptr, "T", 0, 0, 300, 300);
    GFXRECT r;
    Window_GetChildrenBounds(top, &r);
    EXPECT_EQ(r.width, 0);
    Make(top, "A", 10, 5, 10, 10);
    Make(top, "B", 0, 20, 5, 3);
    Window_GetChildrenBounds(top, &r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 18);
}

// Handlers that destroy windows or release the cursor in the middle of
// routing and delivery end the work at that point.
TEST_F(InputTest, HandlersDestroyingWindowsDuringRouting)
{
    WINDOW* top = Make(nullptr, "T", 100, 100, 300, 300);
    WINDOW* a = Make(top, "A", 0, 0, 100, 100);
    WINDOW* b = Make(top, "B", 100, 0, 100, 100);
    WINDOW* c = Make(b, "C", 0, 0, 50, 50);
    Behaviours()[a].actions[MSG_MOUSEENTER] = [](WINDOW* w, long) { Window_Destroy(w); };
    Move(150, 150);
    EXPECT_FALSE(Window_IsWindow(a));
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), top); // handed to the parent
    Behaviours()[c].actions[MSG_LBUTTONDOWN] = [&](WINDOW*, long) { Window_Destroy(b); };
    Move(210, 110);
    Event(MSG_LBUTTONDOWN, 210, 110);
    EXPECT_FALSE(Window_IsWindow(b));
    EXPECT_FALSE(Window_IsWindow(c));
    Event(MSG_LBUTTONUP, 210, 110);
    WINDOW* d = Make(top, "D", 0, 0, 100, 100);
    Behaviours()[d].actions[MSG_MOUSELEAVE] = [](WINDOW* w, long) { Window_Destroy(w->owner); };
    Move(150, 150);
    Move(300, 300); // leaving D destroys its whole top-level window
    EXPECT_FALSE(Window_IsWindow(top));
    Move(310, 300);
    // A window that answers the hit question by destroying itself and its
    // siblings ends the scan; the pointer falls to what is left.
    WINDOW* host = Make(nullptr, "H", 500, 500, 100, 100);
    WINDOW* under = Make(host, "U", 0, 0, 100, 100);
    WINDOW* over = Make(host, "O", 0, 0, 100, 100);
    Make(over, "O1", 0, 0, 10, 10);
    Behaviours()[over].actions[MSG_MOUSE_HIT] = [](WINDOW* w, long) { Window_DestroyChildren(w->owner); };
    Move(505, 505);
    EXPECT_FALSE(Window_IsWindow(over));
    EXPECT_FALSE(Window_IsWindow(under));
    EXPECT_EQ(Cursor_GetWindow(Cursor_GetMouse()), host);
    CURSOR* touch = Cursor_Acquire(10, 10, 0, 0);
    WINDOW* e = Make(nullptr, "E", 0, 0, 100, 100);
    Behaviours()[e].actions[MSG_LBUTTONDOWN] = [&](WINDOW*, long) { Cursor_Release(touch); };
    Cursor_MoveTo(touch, 20, 20);
    Cursor_SetButtons(touch, CURSOR_LEFT);
    EXPECT_FALSE(Cursor_IsActive(touch));
}

// A window that answers "route again" while the cursor stays over it must not
// be offered the same message forever.
TEST_F(InputTest, RerouteToTheSameWindowEnds)
{
    WINDOW* a = Make(nullptr, "A", 100, 100, 100, 100);
    Behaviours()[a].answers[MSG_LBUTTONDOWN] = -1;
    Move(150, 150);
    Log().clear();
    Event(MSG_LBUTTONDOWN, 150, 150);
    EXPECT_EQ(Log(), Lines{"LBUTTONDOWN A 50,50"});
}

TEST_F(InputTest, DestroyHandsCursorsToTheParent)
{
    WINDOW* top = Make(nullptr, "T", 100, 100, 300, 300);
    WINDOW* a = Make(top, "A", 0, 0, 100, 100);
    CURSOR* mouse = Cursor_GetMouse();
    Move(150, 150);
    Cursor_Capture(mouse, a);
    Cursor_SetOwnerData(mouse, 9);
    Window_Destroy(a);
    EXPECT_EQ(Cursor_GetWindow(mouse), top);
    EXPECT_EQ(Window_GetFirstCursor(top), mouse);
    EXPECT_EQ(Cursor_IsCaptured(mouse), 0);
    EXPECT_EQ(Mac_Headless.captured, nullptr);
    EXPECT_EQ(Cursor_GetOwnerData(mouse), 0u);
    EXPECT_EQ(Window_GetHover(), nullptr);
}
