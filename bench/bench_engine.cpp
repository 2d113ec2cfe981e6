// The engine's OSC decode and encode beside liblo doing the same work, and
// one frame of a project of 1000 objects beside Lua 5.4 evaluating the same
// expressions and calls.
#include <benchmark/benchmark.h>
#include <lo/lo.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_engine_world.h"
#include "link/midi_ports.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "script/mathlib.h"
#include "windows/window.h"

namespace {

// "BenchObject": a plain object class.
OBJECT BenchClass;

long Bench_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    if (message == MSG_CREATE) return Object_AttachToParent(self, reinterpret_cast<const string*>(a));
    return Object_Message(window, message, a, b, c);
}

WINDOW* Bench_New()
{
    OBJECT* o = new OBJECT();
    if (o) o->Message = Bench_Message;
    return o;
}

void RegisterBenchClass()
{
    static bool done = false;
    if (done) return;
    done = true;
    BenchClass.text.Assign("BenchObject");
    BenchClass.New = Bench_New;
    BenchClass.Message = Bench_Message;
    Window_RegisterClass(&BenchClass, OBJECT_TAG);
}

// The engine world with "BenchObject" and the engine's built-ins registered.
struct WORLD : ENGINE_WORLD {
    WORLD() : ENGINE_WORLD(1000, 800, RegisterBenchClass) { Engine_RegisterBuiltins(engine); }
};

// The message set of the decode comparison, as liblo serialises it.
std::vector<std::vector<u8>> Messages()
{
    std::vector<std::vector<u8>> all;
    auto add = [&](lo_message m, const char* path) {
        size_t n = 0;
        void* bytes = lo_message_serialise(m, path, nullptr, &n);
        all.emplace_back(static_cast<u8*>(bytes), static_cast<u8*>(bytes) + n);
        std::free(bytes);
        lo_message_free(m);
    };
    lo_message m = lo_message_new();
    lo_message_add_float(m, 0.5f);
    add(m, "/a/b");
    m = lo_message_new();
    for (int i = 0; i < 8; i++) lo_message_add_float(m, float(i) / 8);
    add(m, "/m");
    m = lo_message_new();
    lo_message_add_string(m, "hello");
    add(m, "/t");
    m = lo_message_new();
    lo_message_add_int32(m, 42);
    lo_message_add_true(m);
    add(m, "/x");
    return all;
}

void Tavik_OscDecode(benchmark::State& state)
{
    WORLD world;
    std::vector<std::vector<u8>> messages = Messages();
    for (auto _ : state)
        for (const auto& m : messages) {
            const char* address = nullptr;
            benchmark::DoNotOptimize(Engine_ParseOscMessage(world.engine, m.data(), u32(m.size()), &address));
        }
    state.SetItemsProcessed(state.iterations() * i64(messages.size()));
}
BENCHMARK(Tavik_OscDecode);

void Liblo_OscDecode(benchmark::State& state)
{
    std::vector<std::vector<u8>> messages = Messages();
    for (auto _ : state)
        for (auto& m : messages) {
            int result = 0;
            lo_message x = lo_message_deserialise(m.data(), m.size(), &result);
            benchmark::DoNotOptimize(x);
            lo_message_free(x);
        }
    state.SetItemsProcessed(state.iterations() * i64(messages.size()));
}
BENCHMARK(Liblo_OscDecode);

void Tavik_OscEncode(benchmark::State& state)
{
    WORLD world;
    u32 n = u32(state.range(0));
    VARIABLE* v = Object_CreateVariable(world.rootObject, "fader", n, VARIABLE_RUNTIME, 0);
    for (u32 i = 0; i < n; i++) static_cast<float*>(v->values)[i] = float(i) / 8;
    OSC_TARGET* target = &world.engine->oscTargets[0];
    for (auto _ : state) {
        target->bundleLength = 0;
        OscTarget_SendVariable(target, v);
        benchmark::DoNotOptimize(target->bundle);
    }
}
BENCHMARK(Tavik_OscEncode)->Arg(1)->Arg(8);

void Liblo_OscEncode(benchmark::State& state)
{
    int n = int(state.range(0));
    u8 buffer[OSC_DATAGRAM_MAX];
    for (auto _ : state) {
        lo_message m = lo_message_new();
        for (int i = 0; i < n; i++) lo_message_add_float(m, float(i) / 8);
        size_t size = sizeof buffer;
        benchmark::DoNotOptimize(lo_message_serialise(m, "/fader", buffer, &size));
        lo_message_free(m);
    }
}
BENCHMARK(Liblo_OscEncode)->Arg(1)->Arg(8);

constexpr int kObjects = 1000;

// One frame of kObjects objects with four sent expressions and a frame
// script each. One object in changingEvery reads the time and moves its x;
// the others' expressions read only their own x, which stays put, so their
// values do not change from frame to frame.
void Engine_Frames(benchmark::State& state, int changingEvery)
{
    WORLD world;
    ENGINE* e = world.engine;
    e->oscTargets[0].ip = 0x7F000001; // no socket: bundles are built, not sent
    e->oscTargets[0].port = 9;
    void* out = Midi_Ports.CreatePort(0, "Bench Out", nullptr, nullptr, 0);
    e->midiPorts[0].output = out;
    char name[32];
    int running = 0, compiled = 0;
    for (int i = 0; i < kObjects; i++) {
        std::snprintf(name, sizeof name, "o%d", i);
        OBJECT* o = static_cast<OBJECT*>(
            Window_Create("BenchObject", name, world.host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0)));
        if (!o) {
            state.SkipWithError("no object");
            return;
        }
        bool changing = i % changingEvery == 0;
        const char* moving[4] = {"x*0.5+sin(time)", "x*0.25+cos(time)", "x+time*2", "sin(time*x)"};
        const char* still[4] = {"x*0.5+sin(x)", "x*0.25+cos(x)", "x+x*2", "sin(x*x)"};
        VARIABLE* x = Object_CreateVariable(o, "x", 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
        static_cast<float*>(x->values)[0] = float(i) / kObjects;
        for (int k = 0; k < 4; k++) {
            std::snprintf(name, sizeof name, "e%d", k);
            VARIABLE* v = Object_CreateVariable(o, name, 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
            Variable_SetExpression(v, changing ? moving[k] : still[k]);
            v->oscTargetResolved = 0;
            v->midi.targetResolved = 0;
            v->midi.firstStatus = v->midi.lastStatus = 0xB0;
            v->midi.firstNumber = v->midi.lastNumber = u16(k);
        }
        SCRIPT* s = Object_AddScript(o, "tick()");
        s->triggerType = TRIGGER_FRAME;
        s->source.Assign(changing ? "x = x + 0.001;" : "x = x;");
        Script_Compile(s);
        running += (s->flag & SCRIPT_RUNS) && s->functionSymbol.code.state == CODE_COMPILED;
        for (VARIABLE* v = o->variables.first; v; v = v->next) compiled += v->symbol.code.state == CODE_COMPILED;
    }
    // What a frame runs: the frame scripts that are on and the compiled expressions.
    state.counters["scripts"] = running;
    state.counters["expressions"] = compiled;
    u8 drain[64];
    void* reader = Midi_Ports.OpenPort(0, "Bench Out");
    for (auto _ : state) {
        Engine_Tick(e);
        state.PauseTiming();
        while (Midi_Ports.ReadPort(reader, drain, sizeof drain, nullptr)) {}
        state.ResumeTiming();
    }
    Midi_Ports.ClosePort(reader);
    e->midiPorts[0].output = nullptr;
    Midi_Ports.ClosePort(out);
}
void Tavik_EngineTick1000(benchmark::State& state) { Engine_Frames(state, 1); }
void Tavik_EngineTick1000_TenthChanging(benchmark::State& state) { Engine_Frames(state, 10); }
BENCHMARK(Tavik_EngineTick1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tavik_EngineTick1000_TenthChanging)->Unit(benchmark::kMicrosecond);

void Lua_Frame1000(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string chunk = "local sin, cos = math.sin, math.cos\nx = {}\nfor i = 1, 1000 do x[i] = i / 1000 end\n"
                        "exprs = {}\nscripts = {}\nfor i = 1, 1000 do\n"
                        " exprs[#exprs + 1] = function() return x[i]*0.5+sin(time) end\n"
                        " exprs[#exprs + 1] = function() return x[i]*0.25+cos(time) end\n"
                        " exprs[#exprs + 1] = function() return x[i]+time*2 end\n"
                        " exprs[#exprs + 1] = function() return sin(time*x[i]) end\n"
                        " scripts[i] = function() x[i] = x[i] + 0.001 end\nend\n"
                        "results = {}\n"
                        "function frame(t)\n time = t\n for k = 1, #exprs do results[k] = exprs[k]() end\n"
                        " for k = 1, #scripts do scripts[k]() end\nend\n";
    if (luaL_dostring(L, chunk.c_str()) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
    double t = 0;
    for (auto _ : state) {
        lua_getglobal(L, "frame");
        lua_pushnumber(L, t += 0.016);
        lua_call(L, 1, 0);
    }
    lua_close(L);
}
BENCHMARK(Lua_Frame1000)->Unit(benchmark::kMicrosecond);

} // namespace
