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

#include "bench/engine_frame_world.h"
#include "link/midi_ports.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "script/mathlib.h"
#include "windows/window.h"

namespace {

using namespace engine_frame_world;

// The message set of the decode comparison, as liblo serialises it.
std::vector<std::vector<u8>> Messages()
{
    // Each message is serialised by liblo together with its path into a heap buffer that liblo
    // allocates. The bytes are copied into the vector, and then the buffer and the message are
    // freed, so the returned list owns its bytes and no liblo object outlives the call.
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
    // Eight floats of i / 8, that is 0, 0.125 … 0.875, as the multi-value case.
    for (int i = 0; i < 8; i++) lo_message_add_float(m, float(i) / 8);
    add(m, "/m");
    m = lo_message_new();
    lo_message_add_string(m, "hello");
    add(m, "/t");
    m = lo_message_new();
    lo_message_add_int32(m, 42);
    // An int32 followed by a true, which carries a type tag but no argument bytes.
    lo_message_add_true(m);
    add(m, "/x");
    return all;
}

// Each iteration parses all four messages through the engine's parser. Items are counted as
// iterations × 4, the same way Liblo_OscDecode counts, so the two per-item rates compare directly.
void Tavik_OscDecode(benchmark::State& state)
{
    WORLD world;
    std::vector<std::vector<u8>> messages = Messages();
    for (auto _ : state)
        for (const auto& m : messages) {
            const char* address = nullptr;
            // DoNotOptimize keeps the parse result observable so the call is not removed. The
            // address out-parameter is fresh for each message.
            benchmark::DoNotOptimize(Engine_ParseOscMessage(world.engine, m.data(), u32(m.size()), &address));
        }
    state.SetItemsProcessed(state.iterations() * i64(messages.size()));
}
BENCHMARK(Tavik_OscDecode);

// The same messages as one bundle, dispatched to variables at their addresses
// as the engine's receive does, with one message that nobody answers.
void Tavik_OscDispatch(benchmark::State& state)
{
    WORLD world;
    // One variable per bundle address ("/a", "/m", "/t", "/x"). Their value counts (1, 8, 1, 2)
    // match the argument counts of the messages sent there.
    Object_CreateVariable(world.rootObject, "a", 1, VARIABLE_RUNTIME, 0);
    Object_CreateVariable(world.rootObject, "m", 8, VARIABLE_RUNTIME, 0);
    Object_CreateVariable(world.rootObject, "t", 1, VARIABLE_RUNTIME, 1);
    Object_CreateVariable(world.rootObject, "x", 2, VARIABLE_RUNTIME, 1);
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message m = lo_message_new();
    lo_message_add_float(m, 0.5f);
    lo_bundle_add_message(bundle, "/a", m);
    lo_message many = lo_message_new();
    for (int i = 0; i < 8; i++) lo_message_add_float(many, float(i) / 8);
    lo_bundle_add_message(bundle, "/m", many);
    lo_message text = lo_message_new();
    lo_message_add_string(text, "hello");
    lo_bundle_add_message(bundle, "/t", text);
    lo_message pair = lo_message_new();
    lo_message_add_int32(pair, 42);
    lo_message_add_true(pair);
    lo_bundle_add_message(bundle, "/x", pair);
    // "/nobody/here" has no variable, so this is the message that nobody answers.
    lo_message lost = lo_message_new();
    lo_message_add_int32(lost, 1);
    lo_bundle_add_message(bundle, "/nobody/here", lost);
    size_t n = 0;
    // The bundle is serialised once, before the loop, so the timed loop measures only the
    // dispatch. lo_bundle_free_recursive also frees the five messages added to the bundle.
    void* bytes = lo_bundle_serialise(bundle, nullptr, &n);
    std::vector<u8> datagram(static_cast<u8*>(bytes), static_cast<u8*>(bytes) + n);
    std::free(bytes);
    lo_bundle_free_recursive(bundle);
    for (auto _ : state) Engine_DispatchOscDatagram(world.engine, datagram.data(), u32(datagram.size()));
    // Five items per iteration: the four answered messages plus the unanswered one.
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(Tavik_OscDispatch);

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
    // range(0) is 1 or 8, as registered below; values are i / 8, matching the liblo peer.
    u32 n = u32(state.range(0));
    VARIABLE* v = Object_CreateVariable(world.rootObject, "fader", n, VARIABLE_RUNTIME, 0);
    for (u32 i = 0; i < n; i++) static_cast<float*>(v->values)[i] = float(i) / 8;
    OSC_TARGET* target = &world.engine->oscTargets[0];
    for (auto _ : state) {
        // bundleLength is reset before each send, so every iteration encodes into the bundle from
        // its start.
        target->bundleLength = 0;
        OscTarget_SendVariable(target, v);
        benchmark::DoNotOptimize(target->bundle);
    }
}
BENCHMARK(Tavik_OscEncode)->Arg(1)->Arg(8);

void Liblo_OscEncode(benchmark::State& state)
{
    int n = int(state.range(0));
    // lo_message_serialise writes into this caller-supplied buffer. size goes in as its capacity
    // and comes back as the length written. The message is built and freed inside the timed loop.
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

// One frame of the frame project (see engine_frame_world.h) with one object
// in changingEvery moving.
void Engine_Frames(benchmark::State& state, int changingEvery)
{
    WORLD world;
    ENGINE* e = world.engine;
    e->oscTargets[0].ip = 0x7F000001; // no socket: bundles are built, not sent
    e->oscTargets[0].port = 9;
    // The same port name is opened below for reading. When made.ok is false the benchmark is
    // skipped before any timing.
    FRAME_PROJECT made = MakeFrameProject(&world, changingEvery, "Bench Out");
    if (!made.ok) {
        state.SkipWithError("no object");
        return;
    }
    // What a frame runs: the frame scripts that are on and the compiled expressions.
    state.counters["scripts"] = made.scripts;
    state.counters["expressions"] = made.expressions;
    u8 drain[64];
    // After each tick, with timing paused, the reader drains everything the frame wrote to "Bench
    // Out". This keeps MIDI from piling up across iterations and keeps the reading out of the
    // figure.
    void* reader = Midi_Ports.OpenPort(0, "Bench Out");
    for (auto _ : state) {
        Engine_Tick(e);
        state.PauseTiming();
        while (Midi_Ports.ReadPort(reader, drain, sizeof drain, nullptr)) {}
        state.ResumeTiming();
    }
    // The reader is closed before the project it reads from is ended.
    Midi_Ports.ClosePort(reader);
    EndFrameProject(&world, &made);
}
// changingEvery 1 moves every object; 10 moves one object in ten.
void Tavik_EngineTick1000(benchmark::State& state) { Engine_Frames(state, 1); }
void Tavik_EngineTick1000_TenthChanging(benchmark::State& state) { Engine_Frames(state, 10); }
BENCHMARK(Tavik_EngineTick1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tavik_EngineTick1000_TenthChanging)->Unit(benchmark::kMicrosecond);

void Lua_Frame1000(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The chunk builds 1000 values x[i] = i / 1000, four expression closures per i (4000 in all)
    // and one script per i (1000). frame(t) sets the global time, evaluates every expression into
    // results, then runs every script.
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
        // t advances by 0.016 on every call, so each frame sees a new time. frame takes one
        // argument and returns no results.
        lua_pushnumber(L, t += 0.016);
        lua_call(L, 1, 0);
    }
    lua_close(L);
}
BENCHMARK(Lua_Frame1000)->Unit(benchmark::kMicrosecond);

} // namespace
