#include "winsys_fixture.h"
#include "windows/timer.h"

using namespace live;

using TimerTest = LiveTest;

static int Count(const std::string& line)
{
    int n = 0;
    for (const std::string& l : Log()) n += l == line;
    return n;
}

TEST_F(TimerTest, FiresOncePerTickAndOnlyAfterMoreThanItsInterval)
{
    WINDOW* a = Make(nullptr, "A", 0, 0, 50, 50);
    ASSERT_EQ(Window_SetTimer(a, 100, 0), 1);
    struct STEP {
        u32 advance;
        int fired; // MSG_TIMER count after the tick
    } steps[] = {
        {100, 0},           // exactly the interval is not enough
        {1, 1},             // 101 ms
        {0, 1},             // a second tick at the same moment
        {50, 1},  {300, 2}, // frames 300 ms apart: once, no catching up
        {0, 2},   {101, 3},
    };
    for (const STEP& s : steps) {
        AdvanceMs(s.advance);
        Window_Tick();
        EXPECT_EQ(Count("TIMER A"), s.fired) << "after +" << s.advance;
    }
}

TEST_F(TimerTest, SettingAgainKeepsOneRecordWithTheLastInterval)
{
    WINDOW* a = Make(nullptr, "A", 0, 0, 50, 50);
    u32 before = Window_GetTimerCount();
    Window_SetTimer(a, 500, 0);
    Window_SetTimer(a, 20, 1); // sends one at once
    EXPECT_EQ(Window_GetTimerCount(), before + 1);
    EXPECT_EQ(Count("TIMER A"), 1);
    AdvanceMs(21);
    Window_Tick();
    EXPECT_EQ(Count("TIMER A"), 2);
    EXPECT_EQ(Window_KillTimer(a), 1);
    EXPECT_EQ(Window_KillTimer(a), 0);
    EXPECT_EQ(Window_SetTimer(nullptr, 10, 0), 0);
    EXPECT_EQ(Window_GetTimerCount(), before);
}

// Handlers that kill other timers, destroy windows and set new timers while
// the tick walks the list: nothing freed is visited, nothing fires twice.
TEST_F(TimerTest, HandlersChangingTheTimerListAreSafe)
{
    WINDOW* a = Make(nullptr, "A", 0, 0, 50, 50);
    WINDOW* b = Make(nullptr, "B", 60, 0, 50, 50);
    WINDOW* c = Make(nullptr, "C", 120, 0, 50, 50);
    WINDOW* d = Make(nullptr, "D", 180, 0, 50, 50);
    WINDOW* e = Make(nullptr, "E", 240, 0, 50, 50);
    for (WINDOW* w : {a, b, c, d}) Window_SetTimer(w, 10, 0);
    Behaviours()[a].actions[MSG_TIMER] = [&](WINDOW*, long) {
        if (Window_GetTimerCount() != 4) return; // once
        Window_KillTimer(b);                     // the remembered successor
        Window_Destroy(c);                       // a window with a timer
        Window_SetTimer(e, 10, 0);               // appended during the walk
    };
    Behaviours()[d].actions[MSG_TIMER] = [&](WINDOW* self, long) { Window_Destroy(self); };
    AdvanceMs(11);
    Window_Tick();
    EXPECT_EQ(Count("TIMER A"), 1);
    EXPECT_EQ(Count("TIMER B"), 0);
    EXPECT_EQ(Count("TIMER C"), 0);
    EXPECT_EQ(Count("TIMER D"), 1);
    EXPECT_EQ(Count("TIMER E"), 0); // set just now
    EXPECT_FALSE(Window_IsWindow(d));
    AdvanceMs(11);
    Window_Tick();
    EXPECT_EQ(Count("TIMER A"), 2);
    EXPECT_EQ(Count("TIMER E"), 1);
}

// A timer set while the window answers its own MSG_DESTROY dies with it
// rather than firing later on freed memory.
TEST_F(TimerTest, TimerSetDuringDestroyDoesNotOutliveTheWindow)
{
    WINDOW* a = Make(nullptr, "A", 0, 0, 50, 50);
    u32 before = Window_GetTimerCount();
    Behaviours()[a].actions[MSG_DESTROY] = [](WINDOW* self, long) { Window_SetTimer(self, 10, 0); };
    Window_Destroy(a);
    EXPECT_FALSE(Window_IsWindow(a));
    EXPECT_EQ(Window_GetTimerCount(), before);
    AdvanceMs(11);
    Window_Tick();
    EXPECT_EQ(Count("TIMER A"), 0);
}

TEST_F(TimerTest, CaretBlinksAtMostEvery501MsToTheFocusOnly)
{
    WINDOW* a = Make(nullptr, "A", 0, 0, 50, 50);
    WINDOW* b = Make(nullptr, "B", 60, 0, 50, 50);
    Window_SetFocus(a, 0);
    Window_ResetCaretBlink();
    Log().clear();
    AdvanceMs(500);
    Window_Tick();
    EXPECT_TRUE(Only({"CARET"}).empty());
    AdvanceMs(1);
    Window_Tick();
    Window_Tick();
    EXPECT_EQ(Only({"CARET"}), std::vector<std::string>{"CARET A"});
    Window_ResetCaretBlink(); // typing restarts the interval
    AdvanceMs(300);
    Window_Tick();
    EXPECT_EQ(Only({"CARET"}).size(), 1u);
    (void)b;
}
