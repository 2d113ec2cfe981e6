/*
 * Tests the modal loop. Window_DoModal calls a step function once per round. It returns the result
 * stored by Window_EndModal. It returns zero when the window is null or the dialog is destroyed,
 * and also when the step returns zero with no result stored. STEPS counts the rounds and passes
 * each one to a lambda, so every test scripts the loop by round number. The nested and quit cases
 * call Window_BeginModal right after Window_EndModal. This keeps the window modal while its stored
 * result waits for the loop to end. Other tests cover modal scope, the idle hook, overlay painters
 * and the repaint of top-level windows when a loop ends.
 */
#include "winsys_fixture.h"
#include "windows/timer.h"

using namespace live;

using ModalTest = LiveTest;

namespace {
// Step increments rounds before calling onRound, so the first round a lambda sees is 1 and rounds
// ends equal to the number of steps run.
struct STEPS {
    int rounds = 0;
    std::function<int(WINDOW*, int)> onRound; // (window, round) -> step result
};

// Adapts STEPS to the step signature Window_DoModal takes; context must point at a STEPS whose
// onRound is set, because it is called unchecked.
int Step(WINDOW* w, void* context)
{
    STEPS* s = static_cast<STEPS*>(context);
    return s->onRound(w, ++s->rounds);
}
} // namespace

TEST_F(ModalTest, EndModalEndsTheLoopWithItsResult)
{
    WINDOW* dialog = Make(nullptr, "D", 0, 0, 100, 100);
    STEPS s;
    s.onRound = [](WINDOW* w, int round) {
        EXPECT_EQ(Window_GetModal(), w);
        EXPECT_TRUE(Window_GetFlags(w) & WINDOW_MODAL);
        // The step still returns 1 on round 3, so it is the stored 42 that ends the loop, after
        // exactly three rounds.
        if (round == 3) Window_EndModal(w, 42);
        return 1;
    };
    EXPECT_EQ(Window_DoModal(dialog, Step, &s), 42);
    EXPECT_EQ(s.rounds, 3);
    EXPECT_EQ(Window_GetModal(), nullptr);
    EXPECT_FALSE(Window_GetFlags(dialog) & WINDOW_MODAL);
}

TEST_F(ModalTest, StepReturningZeroEndsTheLoop)
{
    WINDOW* dialog = Make(nullptr, "D", 0, 0, 100, 100);
    STEPS s;
    // Round 1 returns 1 and round 2 returns 0, so the loop ends after two rounds with no result
    // stored, giving 0.
    s.onRound = [](WINDOW*, int round) { return round < 2 ? 1 : 0; };
    EXPECT_EQ(Window_DoModal(dialog, Step, &s), 0);
    EXPECT_EQ(s.rounds, 2);
    // A null window gives 0 straight away.
    EXPECT_EQ(Window_DoModal(nullptr, Step, &s), 0);
}

// The loop keeps the frame going: each round is one main-loop step with its
// frame deadline, so timers fire under the dialog.
TEST_F(ModalTest, TimersAndIdleHookRunUnderTheDialog)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 100, 100);
    WINDOW* dialog = Make(nullptr, "D", 200, 0, 100, 100);
    Window_SetTimer(main, 30, 0);
    int idle = 0;
    // The hook counts its calls; six rounds give six calls, one per round.
    Window_SetIdleHook([](WINDOW* w, void* ctx) { ++*static_cast<int*>(ctx); }, &idle);
    STEPS s;
    s.onRound = [](WINDOW*, int round) { return round < 6 ? 1 : 0; };
    i64 start = Now();
    Window_DoModal(dialog, Step, &s);
    EXPECT_EQ(idle, 6);
    EXPECT_GE(Now() - start, 6 * 16666); // six frame periods passed
    int timers = 0;
    // The timer on main must fire at least twice while the dialog holds the loop.
    for (const std::string& l : Log()) timers += l == "TIMER M";
    EXPECT_GE(timers, 2);
}

TEST_F(ModalTest, NestedLoopsRestoreTheOuterWindowAndResult)
{
    WINDOW* outer = Make(nullptr, "O", 0, 0, 100, 100);
    WINDOW* inner = Make(nullptr, "I", 200, 0, 100, 100);
    int innerResult = -1;
    STEPS si;
    si.onRound = [](WINDOW* w, int) {
        Window_EndModal(w, 9);
        return 1;
    };
    STEPS so;
    so.onRound = [&](WINDOW* w, int round) {
        // All the work happens in round 1; round 2 returns 0, which ends the loop with the 7
        // stored in round 1 rather than 0.
        if (round > 1) return 0;
        // The outer result is set before the inner loop starts, the outer
        // window stays modal.
        Window_EndModal(w, 7);
        // BeginModal again so the outer window stays modal and the loop goes on, while its stored
        // result 7 is kept.
        Window_BeginModal(w);
        innerResult = Window_DoModal(inner, Step, &si);
        // When the inner loop returns, the outer window is modal again.
        EXPECT_EQ(Window_GetModal(), outer);
        return 1;
    };
    EXPECT_EQ(Window_DoModal(outer, Step, &so), 7);
    EXPECT_EQ(innerResult, 9);
    EXPECT_EQ(Window_GetModal(), nullptr);
}

TEST_F(ModalTest, QuittingEndsEveryLoopWithTheCurrentResults)
{
    WINDOW* outer = Make(nullptr, "O", 0, 0, 100, 100);
    WINDOW* inner = Make(nullptr, "I", 200, 0, 100, 100);
    int innerResult = -1, outerRounds = 0, innerRounds = 0;
    STEPS si;
    si.onRound = [&](WINDOW* w, int) {
        ++innerRounds;
        Window_EndModal(w, 3);
        Window_BeginModal(w);
        // The quit ends the inner loop with 3. The outer loop then runs no second round and
        // returns its 5, although both windows were kept modal.
        Mac_RequestQuit();
        return 1;
    };
    STEPS so;
    so.onRound = [&](WINDOW* w, int) {
        ++outerRounds;
        Window_EndModal(w, 5);
        Window_BeginModal(w);
        innerResult = Window_DoModal(inner, Step, &si);
        return 1;
    };
    EXPECT_EQ(Window_DoModal(outer, Step, &so), 5);
    EXPECT_EQ(innerResult, 3);
    EXPECT_EQ(outerRounds, 1);
    EXPECT_EQ(innerRounds, 1);
    // The loops leave the quit request in place, so the pump still reports it.
    EXPECT_EQ(Sys_Pump(), 0); // quit stays requested
}

TEST_F(ModalTest, DialogDestroyedInsideTheLoopEndsItWithZero)
{
    WINDOW* dialog = Make(nullptr, "D", 0, 0, 100, 100);
    // A timer with a zero delay fires in the first round, and a null step function is allowed.
    Window_SetTimer(dialog, 0, 0);
    Behaviours()[dialog].actions[MSG_TIMER] = [](WINDOW* w, long) {
        Window_EndModal(w, 11);
        // The stored 11 does not survive: destroying the dialog makes the loop return 0.
        Window_Destroy(w);
    };
    EXPECT_EQ(Window_DoModal(dialog, nullptr, nullptr), 0);
    EXPECT_FALSE(Window_IsWindow(dialog));
    EXPECT_EQ(Window_GetModal(), nullptr);
}

TEST_F(ModalTest, ModalScope)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 100, 100);
    WINDOW* dialog = Make(nullptr, "D", 200, 0, 100, 100);
    WINDOW* button = Make(dialog, "B", 0, 0, 10, 10);
    // With no modal window, every window is in scope.
    EXPECT_EQ(Window_IsInModalScope(main), 1); // no modal window
    Window_BeginModal(dialog);
    EXPECT_EQ(Window_IsInModalScope(dialog), 1);
    // A child of the modal window is in scope; a separate top-level window is not, and null never
    // is.
    EXPECT_EQ(Window_IsInModalScope(button), 1);
    EXPECT_EQ(Window_IsInModalScope(main), 0);
    EXPECT_EQ(Window_IsInModalScope(nullptr), 0);
    // Destroying the modal window clears the modal state even outside a loop.
    Window_Destroy(dialog);
    EXPECT_EQ(Window_GetModal(), nullptr);
    EXPECT_EQ(Window_IsInModalScope(main), 1);
}

TEST_F(ModalTest, IdleHookAndOverlayPainter)
{
    WINDOW* w = Make(nullptr, "W", 0, 0, 100, 100);
    WINDOW* seen = nullptr;
    Window_SetIdleHook([](WINDOW* win, void* ctx) { *static_cast<WINDOW**>(ctx) = win; }, &seen);
    Window_RunIdleHook(w);
    EXPECT_EQ(seen, w);
    Window_BeginModal(w);
    // A null window is replaced by the modal window.
    Window_RunIdleHook(nullptr); // the modal window stands in
    EXPECT_EQ(seen, w);
    Window_SetIdleHook(nullptr, nullptr);
    seen = nullptr;
    Window_RunIdleHook(w);
    EXPECT_EQ(seen, nullptr);

    auto painter = [](WINDOW*, int, int) { return 0; };
    // The dirty flag is cleared first, so the later check shows that SetOverlayPainter itself
    // marks the window.
    w->flags &= ~WINDOW_DIRTY;
    Window_SetOverlayPainter(w, painter);
    EXPECT_EQ(Window_GetOverlayPainter(w), painter);
    EXPECT_TRUE(w->flags & WINDOW_DIRTY);
    EXPECT_EQ(Window_GetOverlayPainter(nullptr), nullptr);
}

// Frames dim their title bar while a modal window outside them runs: every
// top-level window is repainted, whole, when a modal loop ends.
TEST_F(ModalTest, EndRepaintsTheTopLevelWindows)
{
    WINDOW* main = Make(nullptr, "M", 0, 0, 300, 200);
    WINDOW* dialog = Make(main, "D", 10, 10, 100, 100);
    // One frame paints everything, so main is clean before the loop runs.
    Window_RenderFrame(0);
    ASSERT_FALSE(main->flags & WINDOW_DIRTY);
    STEPS s;
    s.onRound = [](WINDOW*, int) {
        Window_RenderFrame(0);
        return 0;
    };
    Window_DoModal(dialog, Step, &s);
    // Width 300 is all of main: the loop's end marks the whole top-level window, though nothing in
    // it changed.
    EXPECT_TRUE(main->dirtyValid);
    EXPECT_EQ(main->dirtyRect.width, 300);
}
