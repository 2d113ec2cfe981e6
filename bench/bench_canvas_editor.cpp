// Editing on the design canvas: one interface of 5000 objects with 500 of
// them selected, dragged by 600 pointer moves through the object filter with
// snapping on (median and 99th percentile per move, against the same 500
// windows moved with Window_Move alone), the "Move" commit of the 500 on
// release, and a frame of the scene on EGL llvmpipe with and without the
// editor's painters (the frames drawn with the build's selection grid).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/gl_scene.h"
#include "bench/editor_world.h"
#include "editor/canvas.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/editor_object.h"
#include "editor/editor_plugin.h"
#include "foundation/keys.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "windows/input.h"
#include "windows/window_xml.h"

namespace {

constexpr int OBJECTS = 5000, SELECTED = 500, MOVES = 600;

// The interface of 5000 24 x 24 objects on a 100 x 50 grid, every tenth selected.
struct CANVAS_WORLD : editor_world::EDITOR_WORLD {
    WINDOW* iface = nullptr;
    std::vector<WINDOW*> objects;

    CANVAS_WORLD()
    {
        Cursor_CreatePool(); // the world starts the window globals afresh
        Undo_SetLimit(&Editor_Document.history, 100);
        std::string text =
            "<WINDOW class=\"VONDINTERFACE\" text=\"I\" x=\"0\" y=\"0\" width=\"3000\" height=\"1500\">\n";
        for (int i = 0; i < OBJECTS; i++)
            text += "<WINDOW class=\"LoadObject\" text=\"o" + std::to_string(i) + "\" x=\"" +
                    std::to_string(i % 100 * 30) + "\" y=\"" + std::to_string(i / 100 * 30) +
                    "\" width=\"24\" height=\"24\" id=\"" + std::to_string(i + 1) + "\"/>\n";
        text += "</WINDOW>\n";
        if (!Window_ReadXml(host, text.c_str(), Editor_LoadCallback, nullptr, nullptr, 0, 0, 0)) std::abort();
        iface = host->first;
        for (WINDOW* w = iface ? iface->first : nullptr; w; w = w->next) objects.push_back(w);
        if (int(objects.size()) != OBJECTS) std::abort();
        Select();
    }
    void Select()
    {
        Editor_ClearSelection();
        for (int i = 0; i < OBJECTS; i += OBJECTS / SELECTED) Editor_SetSelected(objects[size_t(i)], 1);
        if (Editor_Document.selectionCount != SELECTED) std::abort();
    }
    ~CANVAS_WORLD()
    {
        Editor_ClearSelection();
        Window_DestroyChildren(host);
        Cursor_DestroyPool();
    }
    // The screen point inside the first selected object.
    void Grip(int* x, int* y)
    {
        WINDOW* w = Editor_Document.selection[0]->window;
        *x = w->screenX + 12;
        *y = w->screenY + 12;
    }
};

// A wandering path of moves that keeps crossing other objects' edges.
void PathPoint(int i, int x0, int y0, int* x, int* y)
{
    *x = x0 + 5 + (i * 7) % 300;
    *y = y0 + 5 + (i * 3) % 200;
}

void Report(benchmark::State& state, std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

void BM_CanvasDrag_ObjectFilter(benchmark::State& state)
{
    CANVAS_WORLD world;
    std::vector<double> times;
    times.reserve(size_t(MOVES) * 64);
    for (auto _ : state) {
        int x0, y0;
        world.Grip(&x0, &y0);
        CURSOR* c = Cursor_Acquire(x0, y0, CURSOR_LEFT, 1);
        if (!c || Editor_Document.selectionCount != SELECTED) std::abort();
        for (int i = 0; i < MOVES; i++) {
            int x, y;
            PathPoint(i, x0, y0, &x, &y);
            auto t0 = std::chrono::steady_clock::now();
            Cursor_MoveTo(c, x, y);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        state.PauseTiming();
        // The drag moved the selection (a press on a handle would resize one window).
        if (Editor_Document.selection[0]->window->rect.x == Editor_Document.selection[0]->workX) std::abort();
        // Back where they were without a commit.
        Window_SendMessage(Cursor_GetWindow(c), MSG_KEYDOWN, 259, 0, 0);
        Cursor_Release(c);
        world.Select();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * MOVES);
    Report(state, times);
}

// The floor: the same 500 windows moved by the same offsets with Window_Move alone.
void BM_CanvasDrag_WindowMoveFloor(benchmark::State& state)
{
    CANVAS_WORLD world;
    std::vector<WINDOW*> selected;
    std::vector<WINDOWRECT> start;
    for (u32 i = 0; i < Editor_Document.selectionCount; i++) {
        selected.push_back(Editor_Document.selection[i]->window);
        start.push_back(selected.back()->rect);
    }
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < MOVES; i++) {
            int dx, dy;
            PathPoint(i, 0, 0, &dx, &dy);
            auto t0 = std::chrono::steady_clock::now();
            for (size_t k = 0; k < selected.size(); k++) Window_Move(selected[k], start[k].x + dx, start[k].y + dy, 0);
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    state.SetItemsProcessed(state.iterations() * MOVES);
    Report(state, times);
}

// The release after a drag: the "Move" of 500 windows written, read and recorded.
void BM_CanvasDrag_CommitOnRelease(benchmark::State& state)
{
    CANVAS_WORLD world;
    for (auto _ : state) {
        state.PauseTiming();
        int x0, y0;
        world.Grip(&x0, &y0);
        CURSOR* c = Cursor_Acquire(x0, y0, CURSOR_LEFT, 1);
        Cursor_MoveTo(c, x0 + 20, y0 + 10);
        Cursor_MoveTo(c, x0 + 33, y0 + 17);
        u32 before = Editor_Document.history.undoList.count;
        state.ResumeTiming();
        Cursor_SetButtons(c, 0);
        state.PauseTiming();
        if (Editor_Document.history.undoList.count == before) std::abort();
        Cursor_Release(c);
        Editor_Undo(&Editor_Document);
        Undo_Clear(&Editor_Document.history, 0);
        world.Select();
        state.ResumeTiming();
    }
}

// The build's editor images, beside the folder of this executable; true when
// the selection grid loads from them.
bool AddEditorArt()
{
    static bool added = [] {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return false;
        std::string path(exe, size_t(n));
        path = path.substr(0, path.rfind('/'));
        path = path.substr(0, path.rfind('/')) + "/resources/Editor";
        if (!Resource_Manager.handlers.first) Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        Resource_AddSourcePath(&Resource_Manager, path.c_str());
        RESOURCE_ENTRY* grid = Resource_GetBitmap(&Resource_Manager, "editor/selection_grid");
        if (grid) Resource_Release(&Resource_Manager, grid);
        return grid != nullptr;
    }();
    return added;
}

// A frame of the scene on llvmpipe: each object's picture, with the editor's
// painters (frames of the 500 selected, handles under the pointer) or the
// class pictures alone.
void CanvasFrame(benchmark::State& state, bool painters)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    bool grid = AddEditorArt();
    CANVAS_WORLD world;
    CURSOR* c = Cursor_Acquire(world.objects[0]->screenX + 23, world.objects[0]->screenY + 23, 0, 0);
    for (auto _ : state) {
        GlContext_MakeCurrent(s.surface);
        Gles_BeginFrame(s.context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        for (WINDOW* w : world.objects) {
            Gfx_SetOrigin(&Gfx_Driver, w->rect.x, w->rect.y);
            if (painters)
                w->Redraw(w, w->rect.width, w->rect.height);
            else
                Window_CallClassRedraw(w, w->rect.width, w->rect.height);
        }
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Gl.Finish();
    }
    if (c) Cursor_Release(c);
    Editor_ReleaseCanvasImages();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(grid ? "frames: selection grid" : "frames: plain fills (no selection grid)");
}

void BM_CanvasFrame_WithPainters(benchmark::State& state) { CanvasFrame(state, true); }
void BM_CanvasFrame_ClassPicturesOnly(benchmark::State& state) { CanvasFrame(state, false); }

BENCHMARK(BM_CanvasDrag_ObjectFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasDrag_WindowMoveFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasDrag_CommitOnRelease)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrame_ClassPicturesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrame_WithPainters)->Unit(benchmark::kMillisecond);

} // namespace
