// Drag step: one drag MSG_MOUSEMOVE over 1,000 candidate windows (each asked
// to accept, none does), against Window_HitTestScreen alone at the same
// points. The drag runs in its modal loop; the benchmark moves the pointer
// from the loop's idle hook.
#include <benchmark/benchmark.h>

#include "controls/dragdrop.h"
#include "foundation/start.h"
#include "render/gfx.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

constexpr int COLUMNS = 40, ROWS = 25, CELL = 24;

long Candidate_Message(WINDOW*, int, long, long, long) { return 0; }
int Nothing_Redraw(WINDOW*, int, int) { return 0; }

WINDOW* MakeWindow(WINDOW* parent, int x, int y, int w, int h)
{
    WINDOW* win = Window_NewPlain();
    win->flags = WINDOW_VISIBLE;
    win->layout = Window_MakeLayout(x, y, w, h, 0);
    win->rect = {x, y, w, h};
    win->clientRect = {0, 0, w, h};
    win->clientLayout.flags = LAYOUT_STRETCH;
    Window_LinkChild(parent, win);
    Window_UpdateScreenTransform(win);
    return win;
}

// A root, one top-level window and its 1,000 candidates.
WINDOW* World()
{
    static WINDOW* top = nullptr;
    if (top) return top;
    Gfx_Driver.context.viewScale = 1.0f;
    WINDOW* root = Window_NewPlain();
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, COLUMNS * CELL, ROWS * CELL + 40};
    Window_Globals.root = root;
    Cursor_CreatePool();
    Sys_GetLayers()->pumpEvents = [] { return 1; };
    Sys_GetLayers()->renderFrame = [](int) {};
    Sys_GetLayers()->fileSystemPoll = [] {};
    top = MakeWindow(root, 0, 0, COLUMNS * CELL, ROWS * CELL + 40);
    for (int i = 0; i < COLUMNS * ROWS; i++) {
        WINDOW* w = MakeWindow(top, (i % COLUMNS) * CELL, 40 + (i / COLUMNS) * CELL, CELL - 2, CELL - 2);
        w->Message = Candidate_Message;
    }
    return top;
}

// The pointer's next point: over a different candidate each step.
void NextPoint(int i, int* x, int* y)
{
    int cell = (i * 7919) % (COLUMNS * ROWS);
    *x = (cell % COLUMNS) * CELL + 5 + (i & 7);
    *y = 40 + (cell / COLUMNS) * CELL + 5;
}

benchmark::State* Running = nullptr;
CURSOR* DragCursor = nullptr;

void BM_DragStep(benchmark::State& state)
{
    WINDOW* top = World();
    DragCursor = Cursor_Acquire(5, 5, CURSOR_LEFT, 0);
    Running = &state;
    Window_SetIdleHook(
        [](WINDOW*, void*) {
            int i = 0, x, y;
            for (auto _ : *Running) {
                NextPoint(i++, &x, &y);
                Cursor_MoveTo(DragCursor, x, y);
            }
            Window_CancelDragDrop();
        },
        nullptr);
    Window_DoDragDropCustom(DragCursor, Nothing_Redraw, 10, 10, 1, 5, 5, top);
    Window_SetIdleHook(nullptr, nullptr);
    Cursor_Release(DragCursor);
}
BENCHMARK(BM_DragStep);

void BM_HitTestAlone(benchmark::State& state)
{
    World();
    int i = 0, x, y;
    for (auto _ : state) {
        NextPoint(i++, &x, &y);
        benchmark::DoNotOptimize(Window_HitTestScreen(x, y));
    }
}
BENCHMARK(BM_HitTestAlone);

} // namespace
