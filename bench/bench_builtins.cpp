// Host built-ins beside Lua 5.4 on the same work: the cost of one call from a
// script loop as long as the step budget allows (noteout, getexpression,
// invoke1 against a C function writing the same three MIDI bytes, a table
// field read and a Lua function called through a table), and RGB, HSV over
// 256-element arrays and breakpointat over a 64-point path against the same
// arithmetic in Lua.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "link/midi_ports.h"
#include "bench/bench_engine_world.h"
#include "runtime/budget.h"
#include "runtime/builtins.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/compile.h"
#include "script/mathlib.h"
#include "script/vm.h"
#include "windows/window.h"

namespace {

// Elements in each of the arrays v, w and u that the colour built-ins take.
constexpr int VECTOR = 256;
// Points in the px, py path that breakpointat walks.
constexpr int PATH = 64;

// The class record registered once under "BenchObject"; Bench_New makes its instances.
OBJECT BenchClass;

long Bench_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    // On MSG_CREATE, a is read as a string pointer that the object attaches to its parent by;
    // every other message goes to Object_Message.
    if (message == MSG_CREATE) return Object_AttachToParent(self, reinterpret_cast<const string*>(a));
    return Object_Message(window, message, a, b, c);
}

WINDOW* Bench_New()
{
    // The object is constructed in place in a block from Budget_AllocWindow; a failed allocation
    // gives null.
    void* block = Budget_AllocWindow(sizeof(OBJECT));
    if (!block) return nullptr;
    OBJECT* o = ::new (block) OBJECT();
    o->Message = Bench_Message;
    o->New = Bench_New;
    return o;
}

// Drops the bytes, so a MIDI write costs only its path to the port.
void Bench_MidiSink(void*, void*, const u8*, u32, u64, void*) {}

// An engine on a host window with one object "o" holding a variable x and a
// function f(a), the catalogue registered, and MIDI target 0 a port whose
// callback takes the bytes.
struct WORLD : ENGINE_WORLD {
    OBJECT* object = nullptr;
    void* port = nullptr;
    // Values the scripts see as the globals v, w, u, px, py and phase once the constructor
    // registers them.
    SCRIPT_VALUE v[VECTOR], w[VECTOR], u[VECTOR], px[PATH], py[PATH], phase[1];

    WORLD() : ENGINE_WORLD(1000, 800)
    {
        // The class is registered once per process; later worlds reuse it.
        static bool registered = false;
        if (!registered) {
            registered = true;
            BenchClass.text.Assign("BenchObject");
            BenchClass.New = Bench_New;
            BenchClass.Message = Bench_Message;
            Window_RegisterClass(&BenchClass, OBJECT_TAG);
        }
        RegisterScriptBasics();
        Engine_RegisterCatalogue(engine);
        object = static_cast<OBJECT*>(
            Window_Create("BenchObject", "o", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0)));
        // x and f are what getexpression(o, 'x') and invoke1(o, 'f', 1) reach; a missing object,
        // variable or script throws.
        VARIABLE* x = object ? Object_CreateVariable(object, "x", 1, 0, 1) : nullptr;
        SCRIPT* f = object ? Object_AddScript(object, "f(a)") : nullptr;
        if (!x || !f) throw std::runtime_error("no object");
        Variable_SetExpression(x, "0.5");
        Variable_SetExpression(x, "");
        f->source.Assign("return a;");
        // A failed compile throws with the VM's error text.
        if (!Script_Compile(f)) throw std::runtime_error(engine->vm.error.text);
        port = Midi_Ports.CreatePort(1, "Bench Out", Bench_MidiSink, nullptr, 0);
        // Target 0 of the engine writes to the sink port.
        engine->midiPorts[0].output = port;

        for (int i = 0; i < VECTOR; i++) {
            for (SCRIPT_VALUE* a : {v, w, u}) Parser_InitValue(&a[i]);
            Parser_SetFloat(&v[i], float(i) / VECTOR);
            Parser_SetFloat(&w[i], 1.0f - float(i) / VECTOR);
            // u cycles through sevenths: i = 8 gives 1/7 again.
            Parser_SetFloat(&u[i], float(i % 7) / 7.0f);
        }
        for (int i = 0; i < PATH; i++) {
            Parser_InitValue(&px[i]);
            Parser_InitValue(&py[i]);
            Parser_SetFloat(&px[i], float(i));
            // py[i] = (i * 37) % 11: i = 1 gives 4, i = 2 gives 74 % 11 = 8.
            Parser_SetFloat(&py[i], float((i * 37) % 11));
        }
        Parser_InitValue(phase);
        Parser_SetFloat(phase, 0.7f);
        PARSER* ctx = &engine->vm;
        Parser_RegisterVariable(ctx, "v", v, VECTOR, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "w", w, VECTOR, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "u", u, VECTOR, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "px", px, PATH, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "py", py, PATH, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "phase", phase, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
    }
    ~WORLD()
    {
        // The built-ins are cleared before the values are reset, and the port is closed last.
        Parser_ClearBuiltins(&engine->vm);
        for (int i = 0; i < VECTOR; i++)
            for (SCRIPT_VALUE* a : {v, w, u}) Parser_ResetValue(&a[i]);
        Midi_Ports.ClosePort(port);
    }
    // A script of the root object without parameters (the compile takes the
    // parameter names of the last prototype parsed).
    void Compile(CODE_BLOCK* block, const std::string& text)
    {
        // Parsing "loop()" first makes the compile that follows take no parameter names.
        Parser_ParsePrototype(&engine->vm, "loop()", nullptr);
        if (!Parser_CompileScript(&engine->vm, &rootObject->scope, block, text.c_str(), nullptr, nullptr, nullptr))
            throw std::runtime_error(engine->vm.error.text);
    }
};

// Owns a Lua state with the standard libraries; Run throws with Lua's error message when a chunk
// fails.
struct LUA {
    lua_State* L = luaL_newstate();
    LUA() { luaL_openlibs(L); }
    ~LUA() { lua_close(L); }
    void Run(const char* chunk)
    {
        if (luaL_dostring(L, chunk)) throw std::runtime_error(lua_tostring(L, -1));
    }
};

// The port Lua_NoteOut writes to; Lua_Loop sets it from its world before registering noteout.
void* LuaMidiPort = nullptr;
int Lua_NoteOut(lua_State* L)
{
    // The first argument is not read; the status byte is 0x90 plus the fourth argument minus one,
    // so channel 1 gives 0x90, followed by the second and third arguments.
    u8 bytes[3] = {u8(0x90 + lua_tointeger(L, 4) - 1), u8(lua_tointeger(L, 2)), u8(lua_tointeger(L, 3))};
    lua_pushinteger(L, Midi_Ports.WritePort(LuaMidiPort, bytes, 3, 0));
    return 1;
}

std::string Calls_Text(const char* call, int turns)
{
    // Example: Calls_Text("f()", 300) gives "decl o = findobject('o'); decl i = 0; while (i < 300)
    // { f(); i++; } return i;".
    return "decl o = findobject('o'); decl i = 0; while (i < " + std::to_string(turns) + ") { " + call +
           "; i++; } return i;";
}

// The longest loop of the call (in steps of 100 turns) that stays inside the
// step budget: its run gives back the number of turns.
int Calls_Turns(const char* call)
{
    // Only the last call text is cached, so a Tavik benchmark followed by its Lua pair with the
    // same call runs the search once.
    static std::string cachedCall;
    static int cachedTurns = 0;
    if (cachedCall == call) return cachedTurns;
    WORLD world;
    int turns = 20000;
    // Starts at 20000 and steps down by 100 until a run returns its full turn count, since a loop
    // the budget cuts short returns fewer; when no run does, the loop ends at 100 without running
    // it.
    for (; turns > 100; turns -= 100) {
        CODE_BLOCK block;
        world.Compile(&block, Calls_Text(call, turns));
        u32 n;
        int done = Parser_ToInt(Parser_Run(&world.engine->vm, &block, &n, nullptr, nullptr, 0));
        Parser_FreeCode(&block);
        if (done == turns) break;
    }
    cachedCall = call;
    cachedTurns = turns;
    return turns;
}

void Calls_Loop(benchmark::State& state, const char* call)
{
    // The turn count comes from its own world, so the timed world starts fresh.
    int turns = Calls_Turns(call);
    WORLD world;
    CODE_BLOCK block;
    world.Compile(&block, Calls_Text(call, turns));
    u32 n;
    int done = 0;
    for (auto _ : state) {
        SCRIPT_VALUE* r = Parser_Run(&world.engine->vm, &block, &n, nullptr, nullptr, 0);
        done = Parser_ToInt(r);
        benchmark::DoNotOptimize(r);
    }
    // Only the last run's result is checked against the turn count.
    if (done != turns) state.SkipWithError("the loop ran out of steps");
    state.counters["turns"] = turns;
    // Items are script turns, so items per second compare directly with the Lua loop of the same
    // count.
    state.SetItemsProcessed(state.iterations() * turns);
    Parser_FreeCode(&block);
}

// The same number of turns as the script loop of tavikCall.
void Lua_Loop(benchmark::State& state, const char* call, const char* tavikCall)
{
    // The turns come from the Tavik call's search, so both sides of a pair run the same number of
    // turns.
    int turns = Calls_Turns(tavikCall);
    WORLD world; // the same MIDI port for the C function
    LUA lua;
    LuaMidiPort = world.port;
    lua_register(lua.L, "noteout", Lua_NoteOut);
    // A table o with a field x and a function f, for the chunks "o.x" and "o.f(1)".
    lua.Run("o = { x = 0.5, f = function(a) return a end }");
    // For "o.x" with 300 turns: "return function() local i = 0 while i < 300 do local r = o.x i =
    // i + 1 end return i end".
    std::string chunk = "return function() local i = 0 while i < " + std::to_string(turns) + " do local r = " + call +
                        " i = i + 1 end return i end";
    // The outer function runs once here and its returned closure becomes the global loop, so each
    // timed call only runs the loop.
    lua.Run(("loop = (function() " + chunk + " end)()").c_str());
    for (auto _ : state) {
        lua_getglobal(lua.L, "loop");
        lua_call(lua.L, 0, 1);
        benchmark::DoNotOptimize(lua_tointeger(lua.L, -1));
        lua_pop(lua.L, 1);
    }
    state.counters["turns"] = turns;
    state.SetItemsProcessed(state.iterations() * turns);
}

// Each Tavik benchmark is followed by its Lua pair, which the turn cache relies on.
void Tavik_NoteOut(benchmark::State& state) { Calls_Loop(state, "noteout(0, 60, 100, 1)"); }
void Lua_NoteOutCall(benchmark::State& state) { Lua_Loop(state, "noteout(0, 60, 100, 1)", "noteout(0, 60, 100, 1)"); }
void Tavik_GetExpression(benchmark::State& state) { Calls_Loop(state, "getexpression(o, 'x')"); }
void Lua_TableField(benchmark::State& state) { Lua_Loop(state, "o.x", "getexpression(o, 'x')"); }
void Tavik_Invoke1(benchmark::State& state) { Calls_Loop(state, "invoke1(o, 'f', 1)"); }
void Lua_TableFunction(benchmark::State& state) { Lua_Loop(state, "o.f(1)", "invoke1(o, 'f', 1)"); }

BENCHMARK(Tavik_NoteOut);
BENCHMARK(Lua_NoteOutCall);
BENCHMARK(Tavik_GetExpression);
BENCHMARK(Lua_TableField);
BENCHMARK(Tavik_Invoke1);
BENCHMARK(Lua_TableFunction);

// Colours and a breakpoint path, from an expression evaluated as the frame does.
void Tavik_Expression(benchmark::State& state, const char* text, int items)
{
    WORLD world;
    CODE_BLOCK block;
    // Compiled as an expression in the root object's scope; a failure throws with the VM's error
    // text.
    if (!Parser_CompileExpression(&world.engine->vm, &world.rootObject->scope, &block, text, nullptr))
        throw std::runtime_error(world.engine->vm.error.text);
    u32 n;
    for (auto _ : state) benchmark::DoNotOptimize(Parser_Run(&world.engine->vm, &block, &n, nullptr, nullptr, 0));
    state.SetItemsProcessed(state.iterations() * items);
    Parser_FreeCode(&block);
}

// Lua versions of the three built-ins over the same data, filled with 1-based indices so that v[i]
// = (i - 1) / 256 matches the WORLD's v[i - 1]. ch scales a channel by 127 and truncates toward
// zero, and each colour packs three channels as r << 16 | g << 8 | b.
const char* const LuaColourSetup = R"(
v, w, u = {}, {}, {}
for i = 1, 256 do v[i] = (i - 1) / 256; w[i] = 1 - (i - 1) / 256; u[i] = ((i - 1) % 7) / 7 end
local function ch(c) local x = c * 127; if x >= 0 then return math.floor(x) else return math.ceil(x) end end
function rgb(r, g, b)
  local out = {}
  for i = 1, #r do out[i] = (ch(r[i]) << 16) | (ch(g[i]) << 8) | ch(b[i]) end
  return out
end
local function clamp(x) if x < 0 then return 0 elseif x > 1 then return 1 else return x end end
function hsv(hs, ss, vs)
  local out = {}
  for i = 1, #hs do
    local h, s, v = clamp(hs[i]), clamp(ss[i]), clamp(vs[i])
    local H = math.floor(h * 360) % 360
    local sector = H // 60
    local f = H / 60 - sector
    local p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    local r, g, b
    if sector == 0 then r, g, b = v, t, p elseif sector == 1 then r, g, b = q, v, p
    elseif sector == 2 then r, g, b = p, v, t elseif sector == 3 then r, g, b = p, q, v
    elseif sector == 4 then r, g, b = t, p, v else r, g, b = v, p, q end
    out[i] = (ch(r) << 16) | (ch(g) << 8) | ch(b)
  end
  return out
end
px, py = {}, {}
for i = 1, 64 do px[i] = i - 1; py[i] = ((i - 1) * 37) % 11 end
function breakpointat(x, y, phase)
  local n = math.min(#x, #y) - 1
  local d, total = {}, 0
  for i = 1, n do
    local dx, dy = x[i + 1] - x[i], y[i + 1] - y[i]
    d[i] = math.sqrt(dx * dx + dy * dy); total = total + d[i]
  end
  local start = 0
  for k = 1, n do
    local e = start + d[k] / total
    if e > phase then
      local t = (phase - start) / (d[k] / total)
      return x[k] * (1 - t) + x[k + 1] * t, y[k] * (1 - t) + y[k + 1] * t
    end
    start = e
  end
  return x[n + 1], y[n + 1]
end
)";

void Lua_Expression(benchmark::State& state, const char* call, int items)
{
    LUA lua;
    lua.Run(LuaColourSetup);
    // frame wraps the call; each timed run takes two results and pops them, since breakpointat
    // returns two and a colour call's second is nil.
    lua.Run((std::string("function frame() return ") + call + " end").c_str());
    for (auto _ : state) {
        lua_getglobal(lua.L, "frame");
        lua_call(lua.L, 0, 2);
        lua_pop(lua.L, 2);
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void Tavik_Rgb256(benchmark::State& state) { Tavik_Expression(state, "RGB(v, w, u)", VECTOR); }
void Lua_Rgb256(benchmark::State& state) { Lua_Expression(state, "rgb(v, w, u)", VECTOR); }
// In the Lua hsv, h = 0.5 gives H = 180, sector 3 and f = 0, so (r, g, b) = (p, q, v).
void Tavik_Hsv256(benchmark::State& state) { Tavik_Expression(state, "HSV(v, w, u)", VECTOR); }
void Lua_Hsv256(benchmark::State& state) { Lua_Expression(state, "hsv(v, w, u)", VECTOR); }
// items is 1: one breakpoint lookup per run, against 256 colours for RGB and HSV.
void Tavik_Breakpoint64(benchmark::State& state) { Tavik_Expression(state, "breakpointat(px, py, phase)", 1); }
// The Lua side passes 0.7 as a literal, the value the WORLD gives phase.
void Lua_Breakpoint64(benchmark::State& state) { Lua_Expression(state, "breakpointat(px, py, 0.7)", 1); }

BENCHMARK(Tavik_Rgb256);
BENCHMARK(Lua_Rgb256);
BENCHMARK(Tavik_Hsv256);
BENCHMARK(Lua_Hsv256);
BENCHMARK(Tavik_Breakpoint64);
BENCHMARK(Lua_Breakpoint64);

} // namespace
