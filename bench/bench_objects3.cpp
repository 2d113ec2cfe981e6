// The control objects of every kind per frame and per painted page: 1000
// objects of all classes mixed (a quarter touched) against 1000 Faders in
// the same run; and one interface page of 200 objects (16 x 16 Pads,
// Switches and Leds grids among them) painted through the GL driver on EGL
// llvmpipe (labels in one DejaVu Sans atlas), against the same number of
// plain FillRect calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/gl_scene.h"
#include "foundation/list.h"
#include "foundation/math_tables.h"
#include "objects/knob_images.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/ring_images.h"
#include "objects/engine_classes.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "render/text/freetype_font_atlas.h"
#include "render/text_hooks.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "script/mathlib.h"
#include "windows/input.h"
#include "windows/window.h"
#include "windows/window_xml.h"

#include "bench/bench_world.h"

namespace {

// One row per window to create: class name, extra attributes pasted verbatim into the element, and
// size in pixels.
struct KIND {
    const char* className;
    const char* attributes;
    int width, height;
};

// The Fader must stay first: the Faders reference passes a kind count of 1, so it reads only this
// row.
const KIND MixedKinds[] = {
    {"Fader", "physic=\"1\"", 80, 140},
    {"Multiball", "nbr=\"10\" physic=\"2\"", 140, 140},
    {"Pads", "row=\"4\" column=\"4\" label=\"2\"", 140, 140},
    {"Switches", "row=\"4\" column=\"4\"", 140, 140},
    {"Leds", "row=\"4\" column=\"4\" bargraph=\"1\"", 140, 140},
    {"MultiSlider", "nbr=\"16\" physic=\"1\"", 140, 140},
    {"RingArea", "", 140, 140},
    {"SignalScope", "", 140, 80},
    {"Container", "meta=\"1\"", 140, 140},
    {"SurfaceLCD", "", 400, 60},
    {"Knob", "physic=\"2\"", 80, 80},
    {"CustomButton", "", 80, 80},
    {"Range", "physic=\"1\"", 80, 140},
    {"Image", "bitmap=\"object/led\"", 40, 40},
    {"Breakpoint", "nbr=\"3\" physic=\"1\"", 140, 140},
    {"StepSwitch", "", 192, 48},
    {"StepSlider", "", 192, 100},
    {"StepNote", "", 192, 60},
    {"Monitor", "", 100, 40},
    {"Text", "content=\"label\"", 100, 30},
    {"Gesture", "", 140, 140},
    {"TavikMenu", "content=\"one, two, three\"", 100, 30},
    {"Canvas", "", 100, 50},
};
// Derived from the array, so adding a row changes the mix without touching the count; here it is
// 23.
constexpr u32 KindCount = u32(sizeof MixedKinds / sizeof MixedKinds[0]);

// count objects: every kind in turn when mixed, else only Faders; a quarter
// touched when touch is set.
int Populate(WORLD& world, const KIND* kinds, u32 kindCount, int count, bool touch, int cell)
{
    // kinds[i % kindCount] cycles the rows: with 23 kinds, 1000 objects give 43 of each plus one
    // more for the first 11 kinds (23 x 43 = 989).
    for (int i = 0; i < count; i++) {
        const KIND& k = kinds[u32(i) % kindCount];
        // Twenty per row, cell pixels apart: with cell 200 the last object sits at (3800, 9800);
        // with cell 96 and 200 objects, at (1824, 864). Windows wider than the cell overlap their
        // neighbours.
        int x = (i % 20) * cell, y = (i / 20) * cell;
        std::string text = std::string("<WINDOW class=\"") + k.className + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                           std::to_string(y) + "\" width=\"" + std::to_string(k.width) + "\" height=\"" +
                           std::to_string(k.height) + "\" " + k.attributes + "/>";
        Window_ReadXml(world.host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    }
    int n = 0;
    // n counts every window in the interface list, so the returned total is what the callers check
    // against the count they asked for.
    for (WINDOW* w = world.iface->first; w; w = w->next, n++) {
        Window_UpdateScreenTransform(w);
        // Touching happens only after the transform is updated, and only for n % 4 == 1, one
        // window in four.
        if (touch && n % 4 == 1) world.Touch(static_cast<OBJECT*>(w));
    }
    return n;
}

void BM_EngineFrameEveryClassMix(benchmark::State& state)
{
    WORLD world;
    int n = Populate(world, MixedKinds, KindCount, 1000, true, 200);
    if (n != 1000) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
    // One untimed frame first, so whatever the first frame does differently stays out of the
    // timings.
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameEveryClassMix)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameFadersReference(benchmark::State& state)
{
    WORLD world;
    // A kind count of 1 makes all 1000 windows Faders with physic 1, on the same grid and with the
    // same quarter touched as the mix.
    int n = Populate(world, MixedKinds, 1, 1000, true, 200);
    if (n != 1000) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameFadersReference)->Unit(benchmark::kMicrosecond);

// The page: the drawing kinds of the mix with 16 x 16 grids among them.
const KIND PageKinds[] = {
    {"Pads", "row=\"16\" column=\"16\"", 384, 384},
    {"Switches", "row=\"16\" column=\"16\"", 384, 384},
    {"Leds", "row=\"16\" column=\"16\"", 384, 384},
    {"Fader", "", 80, 140},
    {"Knob", "", 80, 80},
    {"CustomButton", "", 80, 80},
    {"Range", "", 80, 140},
    {"Multiball", "nbr=\"4\"", 140, 140},
    {"MultiSlider", "nbr=\"16\"", 140, 140},
    {"Pads", "row=\"4\" column=\"4\"", 140, 140},
    {"Switches", "row=\"4\" column=\"4\"", 140, 140},
    {"Leds", "row=\"4\" column=\"4\"", 140, 140},
    {"RingArea", "", 140, 140},
    {"SignalScope", "", 140, 80},
    {"Breakpoint", "nbr=\"3\"", 140, 140},
    {"StepSwitch", "", 192, 48},
    {"StepSlider", "", 192, 100},
    {"Image", "bitmap=\"object/led\"", 40, 40},
    {"Container", "", 140, 140},
    {"Gesture", "", 140, 140},
    {"Monitor", "", 100, 40},
    {"Text", "content=\"label\"", 100, 30},
    {"TavikMenu", "content=\"one, two, three\"", 100, 30},
    {"Fader", "label=\"1\" value=\"1\"", 80, 140},
    {"Pads", "row=\"4\" column=\"4\" label=\"2\"", 140, 140},
};

// One atlas serves every font the page asks for.
std::shared_ptr<zvinternal::FontAtlas> PageAtlas;

// Ignores the requested font and hands back one atlas, built on the first call and then kept in
// PageAtlas for every later request.
void PageFont(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font&)
{
    if (!PageAtlas) {
        zvinternal::FontAtlas::Source s;
        s.family = "Tahoma";
        s.size = 12;
        s.charSet = zv::CharSet::latin1();
        s.baseResolution = 72;
        s.resolution = 72;
        PageAtlas = zvinternal::FontAtlas::create(zvinternal::FilePath(TAVIK_DEJAVU_DIR "/DejaVuSans.ttf"), s);
    }
    out = PageAtlas;
}

// Each window paints in its own coordinates: the origin moves to its rect before Redraw. Windows
// without a Redraw are skipped.
void PaintPage(WORLD& world)
{
    for (WINDOW* w = world.iface->first; w; w = w->next) {
        Gfx_SetOrigin(&Gfx_Driver, w->rect.x, w->rect.y);
        if (w->Redraw) w->Redraw(w, w->rect.width, w->rect.height);
    }
    // Resetting the origin keeps later drawing in the frame from being offset by the last window's
    // position.
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
}

void BM_PaintPageOf200Objects(benchmark::State& state)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    // Installed before the windows are built and cleared at the end, so only this benchmark's text
    // loads through the shared atlas.
    Text_Hooks.loadFont = PageFont;
    WORLD world;
    // 200 objects over 25 rows of PageKinds gives exactly 8 of each, 96 pixels apart, so the
    // 384-pixel grids overlap their neighbours.
    int n = Populate(world, PageKinds, u32(sizeof PageKinds / sizeof PageKinds[0]), 200, false, 96);
    // No return here: the skip stops the timed loop, and the font hook below is still cleared.
    if (n != 200) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
    world.Frame();
    // The surface is made current once; the context is set again at the start of each iteration.
    GlContext_MakeCurrent(s.surface);
    for (auto _ : state) {
        Gles_SetCurrentContext(s.context);
        Gles_BeginFrame(s.context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        PaintPage(world);
        Gles_EndFrame();
        // Finish blocks until the GPU work is done, so with UseRealTime the wall time includes the
        // rendering itself, not just the command submission.
        Gl.Finish();
    }
    Text_Hooks.loadFont = nullptr;
}
BENCHMARK(BM_PaintPageOf200Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintFillRectReference(benchmark::State& state)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    GlContext_MakeCurrent(s.surface);
    for (auto _ : state) {
        Gles_SetCurrentContext(s.context);
        Gles_BeginFrame(s.context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        // Same layout as the page: 20 per row, 96 apart, each rectangle 80 x 80.
        for (int i = 0; i < 200; i++) Gfx_Driver.FillRect((i % 20) * 96, (i / 20) * 96, 80, 80, 0x305070);
        Gles_EndFrame();
        Gl.Finish();
    }
}
BENCHMARK(BM_PaintFillRectReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
