// The multi-touch classes per frame: 1000 objects of mixed kinds (the
// Fader, Knob, CustomButton and Range with Multiballs of 10 balls,
// MultiSliders of 16 and 64 sliders, Breakpoints of 3 and 64 points,
// RingAreas with 16 attraction points and Gesture areas; a quarter of them
// touched) against 1000 Faders in the same run; and the gesture tracker's
// step with four fingers against its smoothing loop alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/list.h"
#include "foundation/math_tables.h"
#include "foundation/numeric.h"
#include "objects/breakpoint.h"
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/gesture.h"
#include "objects/knob.h"
#include "objects/knob_images.h"
#include "objects/multiball.h"
#include "objects/multislider.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/range.h"
#include "objects/ring_images.h"
#include "objects/ringarea.h"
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

struct KIND {
    const char* className;
    const char* attributes;
    int width, height;
};

const KIND MixedKinds[] = {
    {"Fader", "physic=\"1\"", 80, 140},
    {"Knob", "physic=\"2\"", 80, 80},
    {"CustomButton", "", 80, 80},
    {"Range", "physic=\"1\"", 80, 140},
    {"Multiball", "nbr=\"10\" physic=\"2\" cursor=\"3\"", 140, 140},
    {"MultiSlider", "nbr=\"16\" physic=\"1\"", 140, 140},
    {"MultiSlider", "nbr=\"64\"", 520, 140},
    {"Breakpoint", "nbr=\"3\" physic=\"1\"", 140, 140},
    {"Breakpoint", "nbr=\"64\" physic=\"3\"", 140, 140},
    {"RingArea", "", 140, 140},
    {"Gesture", "", 140, 140},
};

// mixed: every kind in turn; else only kind `only` (0: the Faders).
void Populate(WORLD& world, benchmark::State& state, bool mixed, u32 only = 0)
{
    const u32 kinds = mixed ? u32(sizeof MixedKinds / sizeof MixedKinds[0]) : 1;
    for (int i = 0; i < 1000; i++) {
        const KIND& k = MixedKinds[mixed ? u32(i) % kinds : only];
        int x = (i % 20) * 200, y = (i / 20) * 150;
        std::string text = std::string("<WINDOW class=\"") + k.className + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                           std::to_string(y) + "\" width=\"" + std::to_string(k.width) + "\" height=\"" +
                           std::to_string(k.height) + "\" " + k.attributes + "/>";
        Window_ReadXml(world.host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    }
    int n = 0;
    for (WINDOW* w = world.iface->first; w; w = w->next, n++) {
        Window_UpdateScreenTransform(w);
        OBJECT* o = static_cast<OBJECT*>(w);
        // Breakpoints of 64 points get them from a script-like expression.
        if (std::string(w->klass ? w->klass->text.text : "") == "Breakpoint" &&
            static_cast<BREAKPOINT*>(o)->nbr == 64) {
            std::string xs = "{", ys = "{";
            for (int p = 0; p < 64; p++) {
                xs += (p ? "," : "") + std::to_string(p / 63.0);
                ys += (p ? "," : "") + std::to_string((p % 7) / 6.0);
            }
            Variable_SetExpression(&static_cast<BREAKPOINT*>(o)->x, (xs + "}").c_str());
            Variable_SetExpression(&static_cast<BREAKPOINT*>(o)->y, (ys + "}").c_str());
        }
        if (n % 4 == 1) world.Touch(o); // a quarter, every kind in turn
    }
    if (n != 1000) state.SkipWithError("objects missing: skins not found");
    state.counters["objects"] = n;
}

void BM_EngineFrameMultiTouchMix(benchmark::State& state)
{
    WORLD world;
    Populate(world, state, true);
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameMultiTouchMix)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameFadersReference(benchmark::State& state)
{
    WORLD world;
    Populate(world, state, false);
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameFadersReference)->Unit(benchmark::kMicrosecond);

// 1000 objects of one kind of the mix (its index), to see what each costs.
void BM_EngineFrameOneKind(benchmark::State& state)
{
    WORLD world;
    Populate(world, state, false, u32(state.range(0)));
    world.Frame();
    for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EngineFrameOneKind)->DenseRange(4, 10)->Unit(benchmark::kMicrosecond);

// Four fingers circling on a tracker without a window (no events sent).
struct FINGERS {
    CURSOR* cursors[4] = {};
    GestureTracker tracker;
    int frame = 0;
    FINGERS()
    {
        GestureTracker_Init(&tracker);
        GestureTracker_Attach(&tracker, nullptr, 0.0f, 0.0f);
        for (int i = 0; i < 4; i++) {
            cursors[i] = Cursor_Alloc(); // tracked records: the cursor reads check the tag
            Cursor_Init(cursors[i]);
            GESTURE_NODE* e = new GESTURE_NODE();
            e->cursor = cursors[i];
            List_Append<GESTURE_NODE_LIST, GESTURE_NODE>(&tracker.touches, e);
            tracker.count++;
        }
    }
    ~FINGERS()
    {
        GestureTracker_Free(&tracker);
        for (CURSOR* c : cursors) Cursor_Free(c);
    }
    void Move()
    {
        frame++;
        for (int i = 0; i < 4; i++) {
            cursors[i]->x = 500 + 100 * i + (frame * 7 + i * 13) % 90;
            cursors[i]->y = 500 + (frame * 5 + i * 11) % 70;
        }
    }
};

void BM_GestureTrackerStepFourFingers(benchmark::State& state)
{
    Setup();
    FINGERS f;
    for (auto _ : state) {
        f.Move();
        GestureTracker_Step(&f.tracker);
        benchmark::DoNotOptimize(f.tracker.centroidX);
    }
}
BENCHMARK(BM_GestureTrackerStepFourFingers);

void BM_GestureSmoothingLoopAlone(benchmark::State& state)
{
    Setup();
    FINGERS f;
    for (auto _ : state) {
        f.Move();
        for (GESTURE_NODE* e = f.tracker.touches.first; e; e = e->next) {
            e->lastX = Cursor_GetX(e->cursor), e->lastY = Cursor_GetY(e->cursor);
            e->x += Mac_TruncToI32(float(e->lastX - e->x) * 0.58f);
            e->y += Mac_TruncToI32(float(e->lastY - e->y) * 0.58f);
            e->sx = Mac_TruncToI32(float(e->x) * f.tracker.scaleX);
            e->sy = Mac_TruncToI32(float(e->y) * f.tracker.scaleY);
        }
        benchmark::DoNotOptimize(f.tracker.touches.first->x);
    }
}
BENCHMARK(BM_GestureSmoothingLoopAlone);

} // namespace
