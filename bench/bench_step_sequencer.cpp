// Step sequencer timing and cost. Jitter: the largest |stamp - ideal| in µs
// over 10000 StepNote steps (120 BPM, div 16), the ideal grid computed in
// double; on a hooked clock with frames of 8..40 ms, also 8 h and 24 h after
// the clock's start, and on the real clock with frames paced to 1/60 s. The
// float-position error at 8 h shows what keeping positions in double mends.
// Cost: a frame of 64 StepNotes (64 steps, div 256) against 64 Faders, and
// Clock_MidiInput messages per second against an empty loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench/bench_world.h"
#include "foundation/clock.h"
#include "foundation/math_tables.h"
#include "link/midi_ports.h"
#include "objects/fader.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/step_sequencer.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "script/mathlib.h"
#include "script/vm.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace {

i64 HookedNow = 0;
i64 Hooked() { return HookedNow; }

// The engine world with the sequencer classes, one interface, MIDI target 0
// a port this benchmark reads back, and clock 0 at 120 bpm.
struct SEQUENCER_WORLD : ENGINE_WORLD {
    WINDOW* iface = nullptr;
    void* reader = nullptr;

    SEQUENCER_WORLD() : ENGINE_WORLD(4000, 4000, Setup)
    {
        RegisterScriptBasics();
        Fader_Register(engine);
        StepSequencer_RegisterKind0(engine);
        StepSequencer_RegisterKind1(engine);
        StepSequencer_RegisterKind2(engine);
        iface = Window_Create("VONDINTERFACE", "Main", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 4000, 4000, 0));
        engine->midiPorts[0].output = Midi_Ports.CreatePort(0, "Tavik Out 0", nullptr, nullptr, 0);
        reader = Midi_Ports.OpenPort(0, "Tavik Out 0");
        Clock_SetBpm(&engine->clocks[0], 120);
    }
    ~SEQUENCER_WORLD()
    {
        Window_DestroyChildren(root);
        Midi_Ports.ClosePort(reader);
        Midi_Ports.ClosePort(engine->midiPorts[0].output);
        engine->midiPorts[0].output = nullptr;
    }
    OBJECT* Make(const std::string& text)
    {
        Window_ReadXml(host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        return iface->last ? static_cast<OBJECT*>(iface->last) : nullptr;
    }
    void Frame(double seconds)
    {
        Parser_SetFloat(&engine->frameValue, float(seconds));
        for (WINDOW* w = iface->first; w; w = w->next) {
            OBJECT* o = static_cast<OBJECT*>(w);
            if (o->tickProc) o->tickProc(o);
            for (VARIABLE* v = o->variables.first; v; v = v->next) Variable_Evaluate(v);
        }
    }
    // The largest |stamp - ideal| of the note-ons read since the clock start.
    double Worst(i64 start, i64* count)
    {
        u8 b[8];
        u64 t = 0;
        double worst = 0;
        while (u32 n = Midi_Ports.ReadPort(reader, b, sizeof b, &t)) {
            if (n != 3 || !b[2]) continue;
            double k = std::round(double(i64(t) - start) / 125000.0);
            double e = std::fabs(double(i64(t) - start) - k * 125000.0);
            worst = e > worst ? e : worst;
            ++*count;
        }
        return worst;
    }
};

STEPSEQUENCER* AllOnNote(SEQUENCER_WORLD& world, const char* extra = "")
{
    auto* s = static_cast<STEPSEQUENCER*>(world.Make(
        std::string("<WINDOW class=\"StepNote\" x=\"0\" y=\"0\" width=\"400\" height=\"40\" ") + extra + "/>"));
    if (!s) return nullptr;
    float* x = Variable_Floats(&s->x);
    for (u32 i = 0; i < s->x.symbol.count; i++) x[i] = 1;
    return s;
}

// 10000 steps on the hooked clock, frames of 8..40 ms, the sequencer created
// `hours` after the clock started.
void BM_SequencerJitterHookedClock(benchmark::State& state)
{
    i64 hours = state.range(0);
    double worst = 0;
    i64 notes = 0;
    for (auto _ : state) {
        HookedNow = 1000000;
        Mac_SetClockHook(Hooked);
        {
            SEQUENCER_WORLD world;
            i64 start = HookedNow;
            Clock_Start(&world.engine->clocks[0]);
            HookedNow += hours * 3600LL * 1000000;
            if (!AllOnNote(world)) {
                state.SkipWithError("StepNote missing: skins not found");
                break;
            }
            std::mt19937 rng(11);
            std::uniform_int_distribution<int> ms(8, 40);
            notes = 0;
            while (notes < 10000) {
                i64 d = i64(ms(rng)) * 1000;
                HookedNow += d;
                world.Frame(double(d) / 1e6);
                double w = world.Worst(start, &notes);
                worst = w > worst ? w : worst;
            }
        }
        Mac_SetClockHook(nullptr);
    }
    state.counters["max_jitter_us"] = worst;
    state.counters["steps"] = double(notes);
}
BENCHMARK(BM_SequencerJitterHookedClock)->Arg(0)->Arg(8)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);

// 10 s of frames on the real clock, each frame waiting for the next 1/60 s.
void BM_SequencerJitterRealClock(benchmark::State& state)
{
    double worst = 0;
    i64 notes = 0;
    for (auto _ : state) {
        SEQUENCER_WORLD world;
        i64 start = i64(Time_Microseconds());
        Clock_Start(&world.engine->clocks[0]);
        // The clock's own anchor is the reference.
        start = world.engine->clocks[0].anchorTime;
        if (!AllOnNote(world)) {
            state.SkipWithError("StepNote missing: skins not found");
            break;
        }
        i64 last = start;
        for (int f = 1; f <= 600; f++) {
            i64 next = start + i64(f) * 1000000 / 60;
            while (i64(Time_Microseconds()) < next) std::this_thread::sleep_for(std::chrono::microseconds(200));
            i64 now = i64(Time_Microseconds());
            world.Frame(double(now - last) / 1e6);
            last = now;
            double w = world.Worst(start, &notes);
            worst = w > worst ? w : worst;
        }
    }
    state.counters["max_jitter_us"] = worst;
    state.counters["steps"] = double(notes);
}
BENCHMARK(BM_SequencerJitterRealClock)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a float position would give 8 h after the start: the largest distance
// between a time and the time its float beat stands for.
void BM_FloatPositionErrorAt8h(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        for (i64 k = 0; k < 10000; k++) {
            // Points spread over one float step (2^-8 beat) after each grid point.
            double beats = 57600.0 + double(k) * 0.25 + double(k % 97) / 97.0 / 256.0;
            double asFloat = double(float(beats));
            double e = std::fabs(asFloat - beats) * 500000.0;
            worst = e > worst ? e : worst;
        }
        benchmark::DoNotOptimize(worst);
    }
    state.counters["max_error_us"] = worst;
}
BENCHMARK(BM_FloatPositionErrorAt8h);

void TickFrames(benchmark::State& state, const char* cls, const char* extra)
{
    SEQUENCER_WORLD world;
    for (int i = 0; i < 64; i++) {
        std::string text = std::string("<WINDOW class=\"") + cls + "\" x=\"" + std::to_string((i % 8) * 400) +
                           "\" y=\"" + std::to_string((i / 8) * 100) + "\" width=\"400\" height=\"60\" " + extra + "/>";
        OBJECT* o = world.Make(text);
        if (!o) {
            state.SkipWithError("class missing: skins not found");
            return;
        }
        if (std::string(cls) == "StepNote") {
            float* x = Variable_Floats(&static_cast<STEPSEQUENCER*>(o)->x);
            for (int k = 0; k < 64; k++) x[k] = 1;
        }
    }
    Clock_Start(&world.engine->clocks[0]);
    u8 b[8];
    u64 t;
    for (auto _ : state) {
        world.Frame(1.0 / 60);
        state.PauseTiming();
        while (Midi_Ports.ReadPort(world.reader, b, sizeof b, &t)) {}
        state.ResumeTiming();
    }
}

void BM_TickStepNotes64(benchmark::State& state) { TickFrames(state, "StepNote", "steps=\"64\" div=\"256\""); }
BENCHMARK(BM_TickStepNotes64)->Unit(benchmark::kMicrosecond);
void BM_TickFaders64(benchmark::State& state) { TickFrames(state, "Fader", ""); }
BENCHMARK(BM_TickFaders64)->Unit(benchmark::kMicrosecond);

// Clock input is serialised by queueing on the writer's side and feeding the
// clock on the main thread; this is the cost of the feeding itself.
void BM_ClockMidiInput(benchmark::State& state)
{
    CLOCK clock;
    Clock_Construct(&clock);
    Clock_SetSyncMode(0);
    const u8 tick = 0xF8;
    i64 t = 1;
    for (auto _ : state) benchmark::DoNotOptimize(Clock_MidiInput(&clock, &tick, 1, t += 20833));
    Clock_SetSyncMode(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockMidiInput);

void BM_ClockMidiInputNone(benchmark::State& state)
{
    i64 t = 1;
    for (auto _ : state) benchmark::DoNotOptimize(t += 20833);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockMidiInputNone);

} // namespace
