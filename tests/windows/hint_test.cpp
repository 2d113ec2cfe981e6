/*
 * These tests check the hover tooltip. A hint opens when Window_Tick runs 701 ms after the pointer
 * enters a window that has hint text. Entering another hinted window less than 800 ms after a hint
 * closed opens its hint at once. A key press, destroying the target, or switching hints off closes
 * the hint window. Time moves only through AdvanceMs, and a delayed hint appears only on an
 * explicit Window_Tick, while moves that cross windows act at once. The HINT and bkg window
 * classes are also drawn through the recording driver.
 */
#include "winsys_fixture.h"

using namespace live;

class HintTest : public LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        // A ends at x 150 exactly where B begins, so a move from 110 to 160 goes straight from A
        // to B. The 100-pixel gap before C is covered by T alone.
        top = Make(nullptr, "T", 0, 0, 800, 600);
        a = Make(top, "A", 100, 100, 50, 20);
        b = Make(top, "B", 150, 100, 50, 20);
        c = Make(top, "C", 300, 100, 50, 20);
        Window_SetHint(a, "alpha");
        Window_SetHint(b, "beta");
        Window_SetHint(c, "gamma");
        Window_EnableHints(1);
        // The setup's own messages are cleared here so each test sees only what it causes.
        Log().clear();
    }

    std::string Shown()
    {
        // Only one hint window exists at a time, in the globals. An empty string stands for "no
        // hint open".
        WINDOW* h = Window_Globals.hintWindow;
        if (!h) return "";
        cstring<4096> text;
        Window_GetText(h, &text);
        return text.text;
    }

    WINDOW *top, *a, *b, *c;
};

TEST_F(HintTest, OpensAfter701MsAndNotBefore)
{
    Move(110, 110);
    AdvanceMs(700);
    Window_Tick();
    EXPECT_EQ(Shown(), "");
    AdvanceMs(1);
    Window_Tick();
    EXPECT_EQ(Shown(), "alpha");
    EXPECT_EQ(Window_GetHintTarget(), a);
    EXPECT_EQ(Window_Globals.hintWindow->owner, top);
    // The hint lies over T, yet hit testing passes through it and returns T.
    EXPECT_EQ(Window_HitTestScreen(Window_Globals.hintWindow->screenX + 1, Window_Globals.hintWindow->screenY + 1),
              top); // the tooltip never takes the pointer
}

TEST_F(HintTest, NeighbourWithin800MsOpensAtOnce)
{
    Move(110, 110);
    AdvanceMs(701);
    Window_Tick();
    ASSERT_EQ(Shown(), "alpha");
    AdvanceMs(100);
    Move(160, 110); // leaving A closes its hint, entering B within 800 ms shows B's
    EXPECT_EQ(Shown(), "beta");
    Move(250, 110); // over the top-level window only
    EXPECT_EQ(Shown(), "");
    // The close happened at the Move to 250. Exactly 800 ms later is already outside the
    // quick-open window, so the limit is strictly below 800.
    AdvanceMs(800);
    Move(310, 110); // too late: the delay starts again
    EXPECT_EQ(Shown(), "");
    AdvanceMs(701);
    Window_Tick();
    EXPECT_EQ(Shown(), "gamma");
}

TEST_F(HintTest, PassingOverWindowsWithoutAnOpenHintKeepsTheDelay)
{
    Move(110, 110);
    AdvanceMs(200);
    // No hint is open, so entering B neither opens at once nor keeps A's 200 ms. B's hint appears
    // 701 ms after entering B, not 701 ms after entering A.
    Move(160, 110);
    EXPECT_EQ(Shown(), "");
    AdvanceMs(700);
    Window_Tick();
    EXPECT_EQ(Shown(), "");
    AdvanceMs(1);
    Window_Tick();
    EXPECT_EQ(Shown(), "beta");
}

// A disabled window takes no pointer (the window below it is hit), yet its
// hint opens after the same delay and closes when the pointer leaves it.
TEST_F(HintTest, DisabledWindowsShowTheirHintToo)
{
    Window_Enable(b, 0);
    Move(160, 110);
    EXPECT_EQ(Window_HitTestScreen(160, 110), top);
    AdvanceMs(700);
    Window_Tick();
    EXPECT_EQ(Shown(), "");
    AdvanceMs(1);
    Window_Tick();
    EXPECT_EQ(Shown(), "beta");
    EXPECT_EQ(Window_GetHintTarget(), b);
    Move(170, 112); // still over B: it stays
    EXPECT_EQ(Shown(), "beta");
    Move(250, 110); // over the top-level window only
    EXPECT_EQ(Shown(), "");
    AdvanceMs(100);
    Move(110, 110); // A within 800 ms of the close: at once
    EXPECT_EQ(Shown(), "alpha");
}

TEST_F(HintTest, ChangingTheTextOfTheOpenHint)
{
    Move(110, 110);
    AdvanceMs(701);
    Window_Tick();
    WINDOW* open = Window_Globals.hintWindow;
    ASSERT_NE(open, nullptr);
    // Setting identical text leaves the open window in place. Changed text destroys it and opens a
    // new one showing the new text.
    Window_SetHint(a, "alpha"); // same text: not reopened
    EXPECT_EQ(Window_Globals.hintWindow, open);
    Window_SetHint(a, "alpha 2");
    EXPECT_NE(Window_Globals.hintWindow, nullptr);
    EXPECT_FALSE(Window_IsWindow(open));
    EXPECT_EQ(Shown(), "alpha 2");
    EXPECT_EQ(std::string(a->hint.text), "alpha 2");
    // Both calls are delivered to A, the unchanged one included.
    EXPECT_EQ(Only({"SETHINT A"}).size(), 2u);
}

TEST_F(HintTest, EmptyHintNeverOpensAndClassHintWins)
{
    Window_SetHint(a, "");
    Move(110, 110);
    AdvanceMs(2000);
    Window_Tick();
    EXPECT_EQ(Shown(), "");
    static cstring<64> fromClass;
    fromClass.Assign("from class");
    // B's class answers the hint request with its own string, which is shown instead of "beta".
    Behaviours()[b].answers[MSG_GETHINT] = long(&fromClass);
    Move(160, 110);
    AdvanceMs(701);
    Window_Tick();
    EXPECT_EQ(Shown(), "from class");
}

TEST_F(HintTest, SwitchingOffClosesAndOnWaitsForTheNextEntry)
{
    Move(110, 110);
    AdvanceMs(701);
    Window_Tick();
    ASSERT_NE(Window_Globals.hintWindow, nullptr);
    Window_EnableHints(0);
    EXPECT_EQ(Window_Globals.hintWindow, nullptr);
    EXPECT_EQ(Window_GetHintsEnabled(), 0);
    Move(111, 110);
    AdvanceMs(5000);
    // Re-enabling does not resume the old hover, even 5000 ms on with the pointer over A. Only a
    // fresh entry starts the delay.
    Window_EnableHints(1);
    Window_Tick();
    EXPECT_EQ(Shown(), "");
    Move(160, 110);
    AdvanceMs(701);
    Window_Tick();
    EXPECT_EQ(Shown(), "beta");
}

TEST_F(HintTest, SwitchingOffCancelsAPendingHover)
{
    Move(110, 110);
    AdvanceMs(300);
    Window_EnableHints(0);
    Window_EnableHints(1);
    // 300 + 401 = 701 ms since entering A. Nothing opens because switching off dropped the running
    // delay.
    AdvanceMs(401);
    Window_Tick();
    EXPECT_EQ(Shown(), "");
}

TEST_F(HintTest, KeyClosesTheHint)
{
    Move(110, 110);
    AdvanceMs(701);
    Window_Tick();
    ASSERT_NE(Window_Globals.hintWindow, nullptr);
    Event(MSG_KEYDOWN, 65);
    EXPECT_EQ(Window_Globals.hintWindow, nullptr);
    EXPECT_EQ(Window_GetHintTarget(), nullptr);
}

TEST_F(HintTest, ReleaseAndCharacterLeaveTheHintOpen)
{
    // A hint opened by a key press (a refused field's reason) outlives the release.
    Move(110, 110);
    AdvanceMs(701);
    Window_Tick();
    WINDOW* open = Window_Globals.hintWindow;
    ASSERT_NE(open, nullptr);
    Event(MSG_KEYUP, 13);
    Event(MSG_CHAR, 13);
    EXPECT_EQ(Window_Globals.hintWindow, open);
    EXPECT_EQ(Shown(), "alpha");
    Event(MSG_KEYDOWN, 13);
    EXPECT_EQ(Window_Globals.hintWindow, nullptr);
}

TEST_F(HintTest, DestroyingTheTargetClosesItsHint)
{
    Move(110, 110);
    AdvanceMs(701);
    Window_Tick();
    WINDOW* open = Window_Globals.hintWindow;
    ASSERT_NE(open, nullptr);
    Window_Destroy(a);
    EXPECT_FALSE(Window_IsWindow(open));
    EXPECT_EQ(Window_Globals.hintWindow, nullptr);
    EXPECT_EQ(Window_GetHintTarget(), nullptr);
}

TEST_F(HintTest, HintAndBackgroundClasses)
{
    cstring<64> text;
    text.Assign("tip");
    WINDOW* hint = Window_CreateFromString("HINT", &text, top, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 40, 16, 0));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(Window_GetFlags(hint) & WINDOW_NOFOCUS);
    // An answer of -1 makes hint windows transparent to the pointer, which is what sends hits
    // through to T.
    EXPECT_EQ(Window_SendMessage(hint, MSG_MOUSE_HIT, 0, 0, 0), -1);
    cstring<64> out;
    EXPECT_NE(Window_SendMessage(hint, MSG_GETTEXT, long(&out), 0, 0), 0);
    EXPECT_EQ(std::string(out.text), "tip");
    RecordingDriver_Clear();
    Hint_Redraw(hint, 40, 16);
    std::vector<std::string> fills;
    for (const std::string& line : RecordingDriver_Log())
        if (line.rfind("FillRect", 0) == 0) fills.push_back(line);
    // The frame is a background fill followed by four 1-pixel black edges. The side edges cover
    // only rows 1 to 14, so the corners are not painted twice.
    EXPECT_EQ(fills, (std::vector<std::string>{"FillRect(0,0,40,16,0x807A5F)", "FillRect(0,0,40,1,0x000000)",
                                               "FillRect(0,1,1,14,0x000000)", "FillRect(39,1,1,14,0x000000)",
                                               "FillRect(0,15,40,1,0x000000)"}));
    // The text is laid out in the frame and drawn one pixel in.
    EXPECT_EQ(RecordingDriver_Log().back(), "DrawGlyphRun(\"tip\",1,1)");
    RecordingDriver_Clear();
    Hint_Redraw(a, 40, 16); // not a HINT: refused, nothing drawn
    EXPECT_TRUE(RecordingDriver_Log().empty());

    WINDOW* bkg = Window_Create("bkg", "", top, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    ASSERT_NE(bkg, nullptr);
    RecordingDriver_Clear();
    Window_SendMessage(bkg, MSG_SETTEXT, 0, 0, 0);
    Window_CallClassRedraw(bkg, 10, 10);
    EXPECT_EQ(RecordingDriver_Log(), std::vector<std::string>{"FillRect(0,0,10,10,0x515151)"});
    // The class list puts HINT first, followed by bkg.
    EXPECT_EQ(Window_ClassList.first, &Hint_Prototype);
    EXPECT_EQ(Window_ClassList.first->next, &Bkg_Prototype);
}
