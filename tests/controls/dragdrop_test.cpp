/*
 * Tests Window_DoDragDrop by scripting the cursor from inside the drag's own loop. SetUp builds a
 * top window T that holds A (with B inside it) and a source S, and routes all four through
 * Logging. Logging records each drag message with the window's name and its b,c arguments, then
 * answers with that window's entry in accepting. Run installs an idle hook that plays one scripted
 * step per loop turn, such as a move, a release or a key, then starts the drag and returns its
 * result. TearDown clears the hook before the panel fixture goes, so a later loop plays no stale
 * step.
 */
#include <functional>
#include <map>

#include "controls/dragdrop.h"
#include "render/gfx.h"
#include "tests/support/panel_fixture.h"
#include "windows/cursor.h"
#include "windows/input.h"

namespace {

using Lines = std::vector<std::string>;

class DragDropTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Cursor_CreatePool();
        names.clear();
        accepting.clear();
        log.clear();
        top = Make(nullptr, 0, 0, 400, 300);
        a = Make(top, 50, 50, 200, 150);
        b = Make(a, 20, 20, 50, 50);
        source = Make(top, 300, 200, 20, 20);
        for (auto [w, name] : {std::pair{top, "T"}, {a, "A"}, {b, "B"}, {source, "S"}}) {
            names[w] = name;
            w->Message = Logging;
        }
        picture.width = picture.height = 10;
        // 310,210 lies inside S (300,200,20,20), so every drag starts over the source.
        cursor = Cursor_Acquire(310, 210, CURSOR_LEFT, 0);
    }
    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        if (cursor) Cursor_Release(cursor);
        PanelTest::TearDown();
    }

    static inline std::map<WINDOW*, std::string> names;
    static inline std::map<WINDOW*, long> accepting; // answer to MSG_DRAG_ENTER (and to the drop)
    static inline Lines log;
    static long Logging(WINDOW* w, int message, long a, long b, long c)
    {
        const char* what = message == MSG_DRAG_ENTER   ? "ENTER"
                           : message == MSG_DRAG_MOVE  ? "MOVE"
                           : message == MSG_DRAG_LEAVE ? "LEAVE"
                           : message == MSG_DRAG_DROP  ? "DROP"
                                                       : nullptr;
        if (!what) return 0;
        // b and c are window-local: the cursor at 60,60 over A at 50,50 logs "ENTER A 10,10".
        log.push_back(std::string(what) + " " + names[w] + " " + std::to_string(b) + "," + std::to_string(c));
        // Windows not listed in accepting, and any non-drag message, answer 0.
        return accepting.count(w) ? accepting[w] : 0;
    }

    // Runs the drag while the idle hook plays the steps, one per loop turn.
    int Run(std::vector<std::function<void()>> steps)
    {
        script = std::move(steps);
        turn = 0;
        Window_SetIdleHook(
            [](WINDOW*, void*) {
                // script and turn are static because the hook is a captureless lambda that takes
                // no fixture pointer.
                if (turn < script.size()) script[turn++]();
            },
            nullptr);
        return Window_DoDragDrop(cursor, &picture, 0x1234567890ULL, 10, 10, source);
    }
    static inline std::vector<std::function<void()>> script;
    static inline size_t turn = 0;

    std::function<void()> MoveTo(int x, int y)
    {
        // The step reads the fixture's cursor when it runs, not when the script is built.
        return [this, x, y] { Cursor_MoveTo(cursor, x, y); };
    }
    std::function<void()> Release()
    {
        return [this] { Cursor_SetButtons(cursor, 0); };
    }

    WINDOW *top, *a, *b, *source;
    BITMAP picture{};
    CURSOR* cursor = nullptr;
};

TEST_F(DragDropTest, ChildTakesOverFromItsParentAndTheDropAnswers)
{
    accepting[a] = 1;
    accepting[b] = 42;
    // B sits at 70,70 on screen (50+20), so 80,80 is 10,10 inside B and 30,30 inside A.
    int result = Run({MoveTo(60, 60), MoveTo(61, 62), MoveTo(80, 80), MoveTo(81, 80), Release()});
    EXPECT_EQ(result, 42);
    // The new target is entered before the old one is left, and the drop goes to B, whose answer
    // 42 becomes the result.
    EXPECT_EQ(log, (Lines{"ENTER A 10,10", "MOVE A 11,12", "ENTER B 10,10", "LEAVE A 30,30", "MOVE B 11,10",
                          "DROP B 11,10"}));
    // Only A and S remain under T.
    EXPECT_EQ(int(top->count), 2); // the drag window is gone
}

TEST_F(DragDropTest, TopLevelWindowsAreNeverAskedAndNoTargetDropsNothing)
{
    // T accepts, yet it is never sent a message, and a release over no target returns 0.
    accepting[top] = 1;
    int result = Run({MoveTo(10, 10), MoveTo(390, 290), Release()});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, Lines{});
}

TEST_F(DragDropTest, EscapeLeavesTheTargetAndCancelDoesTheSame)
{
    accepting[a] = 1;
    // Key 259 goes to the modal window, which is the drag window while the drag runs.
    int result = Run({MoveTo(60, 60), [] { Window_SendMessage(Window_GetModal(), MSG_KEYDOWN, 259, 0, 0); }});
    EXPECT_EQ(result, 0);
    // Ending without a drop still sends LEAVE, at the last position.
    EXPECT_EQ(log, (Lines{"ENTER A 10,10", "LEAVE A 10,10"}));
    log.clear();
    result = Run({MoveTo(60, 60), [] { Window_CancelDragDrop(); }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, (Lines{"ENTER A 10,10", "LEAVE A 10,10"}));
    // The capture is released once the drag ends.
    EXPECT_EQ(Cursor_IsCaptured(cursor), 0);
}

TEST_F(DragDropTest, ASecondDragIsRefusedAndBadArgumentsChangeNothing)
{
    int inner = -1;
    // A drag started while another runs returns 0 at once. The release then ends the outer drag
    // over S with 0.
    int result = Run({[&] { inner = Window_DoDragDrop(cursor, &picture, 1, 0, 0, source); }, Release()});
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Window_DoDragDrop(nullptr, &picture, 1, 0, 0, source), 0);
    EXPECT_EQ(Window_DoDragDrop(cursor, nullptr, 1, 0, 0, source), 0);
    EXPECT_EQ(Window_DoDragDrop(cursor, &picture, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(Window_DoDragDropCustom(cursor, nullptr, 5, 5, 1, 0, 0, source), 0);
    // None of the refused calls left a drag window under T.
    EXPECT_EQ(int(top->count), 2);
}

TEST_F(DragDropTest, WindowsThatDieMidDragEndItSafely)
{
    accepting[a] = 7;
    // The target dies: the drop finds no target.
    WINDOW* other = Make(top, 250, 0, 100, 100);
    names[other] = "O";
    other->Message = Logging;
    // The move after A dies finds no target, so A gets no LEAVE and no DROP.
    int result = Run({MoveTo(60, 60), [this] { Window_Destroy(a); }, MoveTo(62, 62), Release()});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, Lines{"ENTER A 10,10"});
    // A is already destroyed, so the pointer is cleared.
    a = nullptr;
    // The drag window dies: the drag ends with 0.
    log.clear();
    // Destroying the drag window ends the loop.
    result = Run({[] { Window_Destroy(Window_GetModal()); }});
    EXPECT_EQ(result, 0);
    // The source dies: nothing refers to it after the start.
    result = Run({[this] { Window_Destroy(source); }, MoveTo(100, 100),
                  [] { Window_SendMessage(Window_GetModal(), MSG_KEYDOWN, 259, 0, 0); }});
    EXPECT_EQ(result, 0);
}

} // namespace
