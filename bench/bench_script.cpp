// The script engine beside Lua 5.4 on the same work: a loop near the step
// budget, a per-frame expression evaluated from C++, and arithmetic on
// 256-element vectors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "script/compile.h"
#include "script/mathlib.h"
#include "script/vm.h"

namespace {

constexpr int LOOP_TURNS = 8000; // 12 instructions a turn: just below the budget
constexpr int VECTOR = 256;

struct ENGINE {
    PARSER* ctx = new PARSER;
    SCRIPT_VALUE a[1], time[1], v[VECTOR], w[VECTOR];

    ENGINE()
    {
        Parser_Construct(ctx);
        Parser_RegisterMathBuiltins(ctx);
        for (auto* arr : {a, time}) Parser_InitValue(arr);
        Parser_SetFloat(a, 0.25f);
        Parser_SetFloat(time, 0.0f);
        for (int i = 0; i < VECTOR; i++) {
            Parser_InitValue(&v[i]);
            Parser_InitValue(&w[i]);
            Parser_SetFloat(&v[i], float(i) * 0.01f);
            Parser_SetFloat(&w[i], 1.0f - float(i) * 0.002f);
        }
        Parser_RegisterVariable(ctx, "a", a, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "time", time, 1, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "v", v, VECTOR, 0, SYMBOL_VALUES, nullptr, nullptr);
        Parser_RegisterVariable(ctx, "w", w, VECTOR, 0, SYMBOL_VALUES, nullptr, nullptr);
    }
    ~ENGINE()
    {
        Parser_Destroy(ctx);
        delete ctx;
    }
    void Compile(CODE_BLOCK* block, const char* text, bool script)
    {
        i32 ok = script ? Parser_CompileScript(ctx, &ctx->global, block, text, nullptr, nullptr, nullptr)
                        : Parser_CompileExpression(ctx, &ctx->global, block, text, nullptr);
        if (!ok) throw std::runtime_error(ctx->error.text);
    }
};

struct LUA {
    lua_State* L = luaL_newstate();
    LUA() { luaL_openlibs(L); }
    ~LUA() { lua_close(L); }
    void Run(const char* chunk)
    {
        if (luaL_dostring(L, chunk)) throw std::runtime_error(lua_tostring(L, -1));
    }
};

// (1) A loop script near the step budget.
void Script_Loop(benchmark::State& state)
{
    ENGINE e;
    CODE_BLOCK block;
    std::string text =
        "decl s = 0; decl i = 0; while (i < " + std::to_string(LOOP_TURNS) + ") { s += i; i++; } return s;";
    e.Compile(&block, text.c_str(), true);
    u32 n;
    for (auto _ : state) {
        SCRIPT_VALUE* r = Parser_Run(e.ctx, &block, &n, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(r->payload);
        if (Parser_ToInt(r) != LOOP_TURNS * (LOOP_TURNS - 1) / 2) state.SkipWithError("wrong sum");
    }
    state.SetItemsProcessed(state.iterations() * LOOP_TURNS);
    Parser_FreeCode(&block);
}

void Lua_Loop(benchmark::State& state)
{
    LUA lua;
    lua.Run(("function loop() local s, i = 0, 0 while i < " + std::to_string(LOOP_TURNS) +
             " do s = s + i; i = i + 1 end return s end")
                .c_str());
    for (auto _ : state) {
        lua_getglobal(lua.L, "loop");
        lua_pcall(lua.L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_tointeger(lua.L, -1));
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * LOOP_TURNS);
}

// (2) A per-frame expression, evaluated from C++ with a changing input.
void Script_Expression(benchmark::State& state)
{
    ENGINE e;
    CODE_BLOCK block;
    e.Compile(&block, "clamp(a * 2 + sin(time), 0, 1)", false);
    u32 n;
    float t = 0.0f;
    for (auto _ : state) {
        Parser_SetFloat(e.time, t);
        t += 0.001f;
        SCRIPT_VALUE* r = Parser_Run(e.ctx, &block, &n, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(r->payload);
    }
    state.SetItemsProcessed(state.iterations());
    Parser_FreeCode(&block);
}

void Lua_Expression(benchmark::State& state)
{
    LUA lua;
    lua.Run("a = 0.25 time = 0 local min, max, sin = math.min, math.max, math.sin "
            "function expr() return min(max(a * 2 + sin(time), 0), 1) end");
    double t = 0.0;
    for (auto _ : state) {
        lua_pushnumber(lua.L, t);
        lua_setglobal(lua.L, "time");
        t += 0.001;
        lua_getglobal(lua.L, "expr");
        lua_pcall(lua.L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(lua.L, -1));
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// (3) Arithmetic on 256-element vectors.
void Script_Vector(benchmark::State& state)
{
    ENGINE e;
    CODE_BLOCK block;
    e.Compile(&block, "clamp(v * 0.5 + w, 0, 1)", false);
    u32 n;
    for (auto _ : state) {
        SCRIPT_VALUE* r = Parser_Run(e.ctx, &block, &n, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(r->payload);
    }
    state.SetItemsProcessed(state.iterations() * VECTOR);
    Parser_FreeCode(&block);
}

void Lua_Vector(benchmark::State& state)
{
    LUA lua;
    lua.Run("v, w, r = {}, {}, {} for i = 1, 256 do v[i] = (i - 1) * 0.01 w[i] = 1 - (i - 1) * 0.002 end "
            "local min, max = math.min, math.max "
            "function vec() local v, w, r = v, w, r for i = 1, 256 do r[i] = min(max(v[i] * 0.5 + w[i], 0), 1) end "
            "return r end");
    for (auto _ : state) {
        lua_getglobal(lua.L, "vec");
        lua_pcall(lua.L, 0, 1, 0);
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * VECTOR);
}

// (4) Compile time over nesting depth and length: it grows in proportion to
// the text (state.range(0) is the depth or the token count; items are
// characters, so a flat rate per item means linear time).
enum : int {
    SHAPE_INDEX_IN_ARRAY, // decl x = {1,2,3}; return {x[{x[ ... x ... ]}]};
    SHAPE_NESTED_INDEX,   // return a[a[ ... a[i] ... ]];
    SHAPE_HALF_TYPED,     // return {x[{x[ ...   (no closing brackets: fails)
    SHAPE_LIST_TARGETS,   // a[a[ ... 0,1]=1,1]=1;  (targets that are no target: fails)
    SHAPE_INCREMENTS,     // a[a[ ... 0]++]++;
};

std::string Script_NestedText(int shape, int depth)
{
    std::string s = "decl x = {1, 2, 3}; decl a = {1, 2, 3}; decl i = 0; ";
    auto repeat = [](const char* piece, int n) {
        std::string r;
        for (int k = 0; k < n; k++) r += piece;
        return r;
    };
    switch (shape) {
    case SHAPE_INDEX_IN_ARRAY: return s + "return " + repeat("{x[", depth) + "x" + repeat("]}", depth) + ";";
    case SHAPE_NESTED_INDEX: return s + "return " + repeat("a[", depth) + "i" + repeat("]", depth) + ";";
    case SHAPE_HALF_TYPED: return s + "return " + repeat("{x[", depth);
    case SHAPE_LIST_TARGETS: return s + repeat("a[", depth) + "0" + repeat(", 1] = 1", depth) + ";";
    default: return s + repeat("a[", depth) + "0" + repeat("]++", depth) + ";";
    }
}

void Script_CompileDepth(benchmark::State& state)
{
    ENGINE e;
    std::string text = Script_NestedText(int(state.range(1)), int(state.range(0)));
    for (auto _ : state) {
        CODE_BLOCK block;
        benchmark::DoNotOptimize(
            Parser_CompileScript(e.ctx, &e.ctx->global, &block, text.c_str(), nullptr, nullptr, nullptr));
        Parser_FreeCode(&block);
    }
    state.SetItemsProcessed(state.iterations() * i64(text.size()));
}

// A flat script of at most n tokens: branches that index, assign and call
// (a branch gives its registers back, so the script never runs out of them).
void Script_CompileLength(benchmark::State& state)
{
    ENGINE e;
    std::string text = "decl a = {1, 2, 3}; decl i = 0; ";
    int tokens = 15;
    while (tokens + 28 + 3 <= state.range(0)) {
        text += "if (i) { a[i % 3] += sin(i) * 2 + a[1]; i++; } ";
        tokens += 28;
    }
    text += "return a;";
    for (auto _ : state) {
        CODE_BLOCK block;
        if (!Parser_CompileScript(e.ctx, &e.ctx->global, &block, text.c_str(), nullptr, nullptr, nullptr))
            state.SkipWithError(e.ctx->error.text);
        Parser_FreeCode(&block);
    }
    state.SetItemsProcessed(state.iterations() * i64(text.size()));
}

} // namespace

BENCHMARK(Script_CompileDepth)
    ->ArgsProduct({{1, 2, 4, 8, 16, 32, 64},
                   {SHAPE_INDEX_IN_ARRAY, SHAPE_NESTED_INDEX, SHAPE_HALF_TYPED, SHAPE_LIST_TARGETS, SHAPE_INCREMENTS}});
BENCHMARK(Script_CompileLength)->RangeMultiplier(2)->Range(256, 4096);

BENCHMARK(Script_Loop);
BENCHMARK(Lua_Loop);
BENCHMARK(Script_Expression)->Iterations(1000000);
BENCHMARK(Lua_Expression)->Iterations(1000000);
BENCHMARK(Script_Vector);
BENCHMARK(Lua_Vector);
