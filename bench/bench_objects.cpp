// The object classes per frame: 1000 mixed Faders, Knobs, CustomButtons and
// Ranges (a quarter of them touched, physics modes 1 and 2) ticked and their
// expressions evaluated as the engine's frame does, against the same frame
// over 1000 plain runtime objects; and the knob images made per width.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/list.h"
#include "foundation/math_tables.h"
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/knob.h"
#include "objects/knob_images.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/range.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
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

// WORLD comes from bench_world.h; each benchmark builds its own, so the mixed and plain runs never
// share windows.
void BM_EngineFrameMixedObjects(benchmark::State& state)
{
    WORLD world;
    // Indexed by i % 4, so consecutive windows cycle through the four classes and each class gets
    // 250 of the 1000.
    const char* classes[] = {"Fader", "Knob", "CustomButton", "Range"};
    for (int i = 0; i < 1000; i++) {
        // Forty columns 100 apart and rows 150 apart: i = 41 lands at x = 100, y = 150, and the
        // last, i = 999, at x = 3900, y = 3600.
        int x = (i % 40) * 100, y = (i / 40) * 150;
        // (i / 4) % 2 flips every four windows: i = 0 to 3 get physic 2 and i = 4 to 7 get physic
        // 1, so each class sees both modes.
        std::string physic = (i / 4) % 2 ? "1" : "2";
        // Behavior flips every eight windows, so over any run of 16 the physic and behavior values
        // form all four pairs.
        std::string text = std::string("<WINDOW class=\"") + classes[i % 4] + "\" x=\"" + std::to_string(x) +
                           "\" y=\"" + std::to_string(y) + "\" width=\"80\" height=\"140\" physic=\"" + physic +
                           "\" behavior=\"" + std::to_string((i / 8) % 2) + "\"/>";
        Window_ReadXml(world.host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    }
    int n = 0;
    for (WINDOW* w = world.iface->first; w; w = w->next, n++) {
        Window_UpdateScreenTransform(w);
        // n % 4 == 1 picks windows 1, 5, 9 and so on in list order, which is a quarter of them.
        if (n % 4 == 1) world.Touch(static_cast<OBJECT*>(w)); // a quarter, every kind in turn
    }
    // Called before the timed loop, SkipWithError makes that loop run no iterations, so a short
    // population reports an error rather than a misleading time.
    if (n != 1000) state.SkipWithError("objects missing: skins not found");
    // Only the frame is timed; parsing the windows and touching them stay outside the measurement.
    for (auto _ : state) world.Frame();
    state.counters["objects"] = n;
}
BENCHMARK(BM_EngineFrameMixedObjects)->Unit(benchmark::kMicrosecond);

// Same grid and window size as the mixed run, but one class with no physic or behavior attributes
// and nothing touched.
void BM_EngineFramePlainObjects(benchmark::State& state)
{
    WORLD world;
    for (int i = 0; i < 1000; i++) {
        std::string text = "<WINDOW class=\"PlainObject\" x=\"" + std::to_string((i % 40) * 100) + "\" y=\"" +
                           std::to_string((i / 40) * 150) + "\" width=\"80\" height=\"140\"/>";
        Window_ReadXml(world.host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    }
    int n = 0;
    for (WINDOW* w = world.iface->first; w; w = w->next) n++;
    if (n != 1000) state.SkipWithError("objects missing");
    for (auto _ : state) world.Frame();
    state.counters["objects"] = n;
}
BENCHMARK(BM_EngineFramePlainObjects)->Unit(benchmark::kMicrosecond);

void BM_KnobImagesRender(benchmark::State& state)
{
    Setup();
    // The three arguments come from the ArgsProduct below: width, scale shift and knob style.
    u32 width = u32(state.range(0));
    i32 shift = i32(state.range(1));
    // KnobSkin_Style and the scale option are global, so both are put back to PIXEL and 0 after
    // the loop, leaving later benchmarks unaffected.
    KnobSkin_Style = i32(state.range(2));
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, shift);
    for (auto _ : state) {
        // A fresh entry each iteration, keyed by width, is rendered and freed, so every pass
        // measures a full render rather than reuse.
        KNOB_IMAGES e;
        e.key = width;
        KnobImages_Render(&e);
        benchmark::DoNotOptimize(e.face);
        KnobImages_Free(&e);
    }
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
    KnobSkin_Style = KNOB_STYLE_PIXEL;
}
// 5 widths x 2 shifts x 2 styles gives 20 separate runs.
BENCHMARK(BM_KnobImagesRender)
    ->ArgsProduct({{48, 64, 128, 256, 512}, {0, 1}, {KNOB_STYLE_CLASSIC, KNOB_STYLE_PIXEL}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
