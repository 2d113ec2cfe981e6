// A busy dialog: a 1280 x 800 FRAME holding a scrolled panel of 500 controls
// (buttons, checkboxes, static texts, progress bars) with both scroll bars,
// painted by the window system's render pass through the GL driver on EGL
// llvmpipe (LP_NUM_THREADS=2). The peer replays the same draw calls, recorded
// from one pass with their origins and scissors, straight into the driver's
// slots: the difference is what the controls and the pass cost. The counting
// driver shows the controls' CPU time alone. Frames end with glFinish.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/gl_scene.h"
#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/controls.h"
#include "controls/frame.h"
#include "controls/progress.h"
#include "controls/scrollbar.h"
#include "foundation/start.h"
#include "host/bundle_fonts.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "windows/modal.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

using namespace bench;

// The panel's scroll size below is derived from these: 500 controls in 10 columns make 50 rows.
constexpr int kDialogWidth = 1280, kDialogHeight = 800, kControls = 500;

// The scroll bars' handler sees each message first, and a nonzero result from it is returned as
// is. Otherwise MSG_CREATE answers 1 and every other message answers 0.
long Panel_Message(WINDOW* window, int message, long a, long b, long c)
{
    long consumed = ScrollBar_HandleMessage(window, message, a, b, c);
    if (consumed) return consumed;
    return message == MSG_CREATE ? 1 : 0;
}

int Panel_Redraw(WINDOW* window, int width, int height)
{
    // A flat fill of the whole client area under the controls. The scroll bars are drawn by
    // Panel_Overlay, not here.
    Gfx_Driver.FillRect(0, 0, width, height, 0x3A3A3A);
    return 0;
}

int Panel_Overlay(WINDOW* window, int width, int height) { return ScrollBar_Redraw(window, width, height); }

struct Dialog {
    WINDOW* frame = nullptr;
    bool ok = false;
};

// The window system on the headless host, the build's bundle as resources,
// the controls registered, and the dialog.
Dialog& Shared()
{
    // Runs once. If any step fails, the dialog comes back with ok still false, and every later
    // call gets that same result without retrying.
    static Dialog d = [] {
        Dialog d;
        if (!bench::Shared().ok) return d;
        // The last argument 0 leaves an already set TAVIK_RESOURCES untouched.
        setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 0);
        Mac_InstallTextHooks();
        Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
        Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Fonts");
        Resource_AddSourcePath(&Resource_Manager, TAVIK_BUILD_RESOURCES "/Toolkit");
        if (!Window_Init()) return d;
        Controls_RegisterClasses();
        d.frame = Window_Create("FRAME", "Busy dialog", nullptr, 0, {},
                                Window_MakeLayout(0, 0, kDialogWidth, kDialogHeight, 0));
        if (!d.frame) return d;
        Frame_SetStyle(d.frame, 0x1C5);
        WINDOW* panel = Window_Create(nullptr, "", d.frame, 1, {}, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
        Window_SetProcs(panel, Panel_Message, Panel_Redraw, 0);
        Panel_Message(panel, MSG_CREATE, 0, 0, 0); // the bars take their thickness
        Window_SetOverlayPainter(panel, Panel_Overlay);
        const int columns = 10, cellW = 136, cellH = 40;
        for (int i = 0; i < kControls; i++) {
            // Cells are 136 by 40 with an 8-pixel margin: control 0 sits at (8, 8), control 9 at
            // (1232, 8) and control 499 at (1232, 1968), far below the 800-high dialog.
            int x = 8 + (i % columns) * cellW, y = 8 + (i / columns) * cellH;
            char text[32];
            snprintf(text, sizeof text, "Control %d", i + 1);
            // i % 4 cycles through the four classes, so there are 125 of each; each window's id is
            // i + 10.
            static const char* const kClasses[] = {"BUTTON", "CHECKBOX", "STATIC", "PROGRESS"};
            WINDOW* w = Window_Create(kClasses[i % 4], text, panel, i + 10, {}, Window_MakeLayout(x, y, 128, 28, 0));
            // Checkboxes are i = 1, 5, 9, 13, 17 and so on, and only those with i % 8 == 1 (1, 9,
            // 17, ...) start checked, so every other one.
            if (i % 4 == 1) Checkbox_SetCheck(w, i % 8 == 1);
            // Values repeat every 100 controls: control 3 gets 0.03, control 99 gets 0.99 and
            // control 103 gets 0.03 again.
            if (i % 4 == 3) Progress_SetValue(w, float(i % 100) / 100.0f);
        }
        // 10 * 136 + 16 + 400 = 1776 wide and 50 * 40 + 16 = 2016 high, both larger than 1280 x
        // 800, so both scroll bars are needed.
        Window_SetScrollSize(panel, columns * cellW + 16 + 400, (kControls / columns) * cellH + 16);
        // Scrolled in from the corner, so the painted view starts inside the content.
        Window_SetScrollPos(panel, 120, 300);
        d.ok = true;
        return d;
    }();
    return d;
}

void Paint(Dialog& d)
{
    GFXRECT region[REGION_CAPACITY];
    // Renders the frame's whole tree over the full dialog rectangle, handing the call a
    // caller-owned array of REGION_CAPACITY rectangles together with that capacity.
    Window_RenderTreeAt(d.frame, region, 0, REGION_CAPACITY, {0, 0, kDialogWidth, kDialogHeight}, 1, 0, 0);
}

// One recorded call: the slot it went to with its arguments, and the drawing
// state it was made in.
struct CALL {
    // The slot call with its arguments bound by value, aimed at the saved real driver s_gl.
    std::function<void()> replay;
    // Origin and scissor as they stood in Gfx_Driver.context when the call was made; Replay
    // restores them before running replay.
    i32 originX, originY;
    GFXRECT scissor;
};

// The recording slot lambdas capture nothing, so they reach the vector being filled and the real
// driver only through these two globals.
std::vector<CALL>* s_calls;
GFX_DRIVER s_gl;

void Record(std::function<void()> replay)
{
    const GFXCONTEXT& g = Gfx_Driver.context;
    // Each call is stored and also run at once, so the recording pass still draws its frame
    // through the real driver.
    s_calls->push_back({replay, g.originX, g.originY, g.scissor});
    replay();
}

// Every drawing slot the controls use goes through Record while one pass runs.
std::vector<CALL> RecordPass(Dialog& d)
{
    std::vector<CALL> calls;
    s_calls = &calls;
    // A copy of the real driver, taken before its slots are replaced; replayed calls go to it.
    s_gl = Gfx_Driver;
    Gfx_Driver.FillRect = [](int x, int y, int w, int h, COLOR c) { Record([=] { s_gl.FillRect(x, y, w, h, c); }); };
    Gfx_Driver.ClearRect = [](int x, int y, int w, int h, COLOR c) { Record([=] { s_gl.ClearRect(x, y, w, h, c); }); };
    Gfx_Driver.DrawBitmap = [](int x, int y, BITMAP* b, COLOR t, u32 f) {
        Record([=] { s_gl.DrawBitmap(x, y, b, t, f); });
    };
    Gfx_Driver.DrawBitmapTiled = [](int x, int y, BITMAP* b, int w, int h, COLOR t, u32 f) {
        Record([=] { s_gl.DrawBitmapTiled(x, y, b, w, h, t, f); });
    };
    Gfx_Driver.DrawBitmapScaled = [](int x, int y, BITMAP* b, int w, int h, COLOR t, u32 f) {
        Record([=] { s_gl.DrawBitmapScaled(x, y, b, w, h, t, f); });
    };
    Gfx_Driver.DrawBitmapRegion = [](int x, int y, BITMAP* b, int w, int h, COLOR t, u32 f) {
        Record([=] { s_gl.DrawBitmapRegion(x, y, b, w, h, t, f); });
    };
    Gfx_Driver.DrawGlyphRun = [](const void* run, int x, int y) -> long {
        Record([=] { s_gl.DrawGlyphRun(run, x, y); });
        return 1;
    };
    Paint(d);
    // Assigning s_gl back would also roll the context back to where it stood before the pass. So
    // the context the pass left behind is saved here and put back over the restored slots.
    GFXCONTEXT state = Gfx_Driver.context;
    Gfx_Driver = s_gl;
    Gfx_Driver.context = state;
    return calls;
}

void Replay(const std::vector<CALL>& calls)
{
    // A scissor no call can have, so the first call always sets the viewport.
    GFXRECT scissor = {-1, -1, -1, -1};
    for (const CALL& call : calls) {
        // The viewport changes only when a call's scissor differs from the one before it. A run of
        // calls under one scissor sets it once and then only moves the origin.
        if (call.scissor.x != scissor.x || call.scissor.y != scissor.y || call.scissor.width != scissor.width ||
            call.scissor.height != scissor.height) {
            scissor = call.scissor;
            Gfx_SetOrigin(&Gfx_Driver, 0, 0);
            Mac_SetViewport(&Gfx_Driver, scissor);
        }
        Gfx_SetOrigin(&Gfx_Driver, call.originX, call.originY);
        call.replay();
    }
}

bool Begin(benchmark::State& state, Dialog** out)
{
    Dialog& d = Shared();
    if (!d.ok) {
        state.SkipWithError("no EGL context or no dialog");
        return false;
    }
    // Every benchmark uses the same EGL surface, with the clip covering kWidth by kHeight.
    GlContext_MakeCurrent(bench::Shared().surface);
    Gfx_Driver.context.clip = {0, 0, kWidth, kHeight};
    *out = &d;
    return true;
}

void BM_BusyDialogFrame(benchmark::State& state)
{
    Dialog* d;
    if (!Begin(state, &d)) return;
    // Each iteration is one full frame. Gl.Finish waits for llvmpipe to finish drawing, so the
    // real time includes rasterising, not just submitting the calls.
    for (auto _ : state) {
        Gles_SetCurrentContext(bench::Shared().context);
        Gles_BeginFrame(bench::Shared().context, kWidth, kHeight);
        Paint(*d);
        Gles_EndFrame();
        Gl.Finish();
    }
}

void BM_BusyDialogReplay(benchmark::State& state)
{
    Dialog* d;
    if (!Begin(state, &d)) return;
    Gles_SetCurrentContext(bench::Shared().context);
    Gles_BeginFrame(bench::Shared().context, kWidth, kHeight);
    // Recorded once, outside the timed loop, in a frame of its own that is finished before timing
    // starts.
    std::vector<CALL> calls = RecordPass(*d);
    Gles_EndFrame();
    Gl.Finish();
    for (auto _ : state) {
        Gles_SetCurrentContext(bench::Shared().context);
        Gles_BeginFrame(bench::Shared().context, kWidth, kHeight);
        Replay(calls);
        Gles_EndFrame();
        Gl.Finish();
    }
    // The number of driver calls in one pass, which is the length of the recording.
    state.counters["calls"] = double(calls.size());
}

// The controls and the pass into a driver that only counts its calls.
long s_counted;

void BM_BusyDialogCpu(benchmark::State& state)
{
    Dialog* d;
    if (!Begin(state, &d)) return;
    // The real driver is saved so its slots can be restored after timing, keeping the context the
    // passes left, as RecordPass does.
    GFX_DRIVER gl = Gfx_Driver;
    Gfx_Driver.FillRect = [](int, int, int, int, COLOR) { s_counted++; };
    Gfx_Driver.ClearRect = [](int, int, int, int, COLOR) { s_counted++; };
    Gfx_Driver.DrawBitmap = [](int, int, BITMAP*, COLOR, u32) { s_counted++; };
    Gfx_Driver.DrawBitmapTiled = [](int, int, BITMAP*, int, int, COLOR, u32) { s_counted++; };
    Gfx_Driver.DrawBitmapScaled = [](int, int, BITMAP*, int, int, COLOR, u32) { s_counted++; };
    Gfx_Driver.DrawBitmapRegion = [](int, int, BITMAP*, int, int, COLOR, u32) { s_counted++; };
    Gfx_Driver.DrawGlyphRun = [](const void*, int, int) -> long {
        s_counted++;
        return 1;
    };
    s_counted = 0;
    // No frame begins or ends and nothing reaches GL, so this times only the controls and the
    // pass, in CPU time.
    for (auto _ : state) Paint(*d);
    // Total calls counted divided by iterations: for example, 120000 calls over 100 iterations
    // report 1200.
    state.counters["calls/frame"] = double(s_counted) / double(state.iterations());
    GFXCONTEXT context = Gfx_Driver.context;
    Gfx_Driver = gl;
    Gfx_Driver.context = context;
}

// The two GL benchmarks use wall time because glFinish waits on llvmpipe's threads; the counting
// benchmark keeps the default CPU time.
BENCHMARK(BM_BusyDialogFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusyDialogReplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusyDialogCpu)->Unit(benchmark::kMicrosecond);

} // namespace
