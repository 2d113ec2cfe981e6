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

// Each run of Script_Loop must return 0 + 1 + … + 7999 = 8000 × 7999 / 2 = 31,996,000, which still
// fits in an int.
constexpr int LOOP_TURNS = 8000; // 12 instructions a turn: just below the budget
// Element count of v and w; the vector benchmarks count items in elements, so the per-item rate
// lines up with the 256-turn Lua loops.
constexpr int VECTOR = 256;

// A parser context with the math builtins and four registered variables, a, time, v and w, whose
// storage lives in this struct; benchmarks write e.time directly between runs.
struct ENGINE {
    PARSER* ctx = new PARSER;
    // a and time are one-element arrays so that, like v and w, each can be passed to the
    // registration with a count.
    SCRIPT_VALUE a[1], time[1], v[VECTOR], w[VECTOR];

    ENGINE()
    {
        Parser_Construct(ctx);
        Parser_RegisterMathBuiltins(ctx);
        // Values are initialised before Parser_SetFloat writes into them.
        for (auto* arr : {a, time}) Parser_InitValue(arr);
        Parser_SetFloat(a, 0.25f);
        Parser_SetFloat(time, 0.0f);
        for (int i = 0; i < VECTOR; i++) {
            Parser_InitValue(&v[i]);
            Parser_InitValue(&w[i]);
            // v[i] runs from 0 to 2.55 and w[i] from 1 down to 0.49; at i = 100, v = 1.0 and w =
            // 0.8, so v * 0.5 + w = 1.3, which clamps to 1.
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
    // script selects a statement script (which needs a return) or a single expression; a failed
    // compile throws with the parser's error text instead of leaving an empty block to time.
    void Compile(CODE_BLOCK* block, const char* text, bool script)
    {
        i32 ok = script ? Parser_CompileScript(ctx, &ctx->global, block, text, nullptr, nullptr, nullptr)
                        : Parser_CompileExpression(ctx, &ctx->global, block, text, nullptr);
        if (!ok) throw std::runtime_error(ctx->error.text);
    }
};

// One Lua state with the standard libraries, closed on destruction; Run executes a chunk and
// throws with the error message on failure.
struct LUA {
    lua_State* L = luaL_newstate();
    LUA() { luaL_openlibs(L); }
    ~LUA() { lua_close(L); }
    void Run(const char* chunk)
    {
        // luaL_dostring returns nonzero on a load or runtime error and leaves the message on top
        // of the stack.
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
    // Compiling happens once, outside the timed loop, so only execution is measured.
    e.Compile(&block, text.c_str(), true);
    u32 n;
    for (auto _ : state) {
        SCRIPT_VALUE* r = Parser_Run(e.ctx, &block, &n, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(r->payload);
        // A result other than 31,996,000 marks the benchmark as errored rather than stopping it.
        if (Parser_ToInt(r) != LOOP_TURNS * (LOOP_TURNS - 1) / 2) state.SkipWithError("wrong sum");
    }
    // Items are loop turns, so the reported rate is turns per second.
    state.SetItemsProcessed(state.iterations() * LOOP_TURNS);
    Parser_FreeCode(&block);
}

void Lua_Loop(benchmark::State& state)
{
    LUA lua;
    // The chunk only defines the global function loop; every call of it happens inside the timed
    // loop.
    lua.Run(("function loop() local s, i = 0, 0 while i < " + std::to_string(LOOP_TURNS) +
             " do s = s + i; i = i + 1 end return s end")
                .c_str());
    for (auto _ : state) {
        lua_getglobal(lua.L, "loop");
        lua_pcall(lua.L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_tointeger(lua.L, -1));
        // Popping the result keeps the stack the same depth on every iteration.
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * LOOP_TURNS);
}

// (2) A per-frame expression, evaluated from C++ with a changing input.
void Script_Expression(benchmark::State& state)
{
    ENGINE e;
    CODE_BLOCK block;
    // Compiled as an expression, not a script, so no return is needed. With a = 0.25 the value is
    // clamp(0.5 + sin(time), 0, 1), 0.5 at time 0.
    e.Compile(&block, "clamp(a * 2 + sin(time), 0, 1)", false);
    u32 n;
    float t = 0.0f;
    for (auto _ : state) {
        Parser_SetFloat(e.time, t);
        // time moves by 0.001 per run, so the input to sin differs on each evaluation.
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
    // min, max and sin are held in locals captured by expr, so each call skips looking up math
    // fields; clamp is written as min(max(x, 0), 1).
    lua.Run("a = 0.25 time = 0 local min, max, sin = math.min, math.max, math.sin "
            "function expr() return min(max(a * 2 + sin(time), 0), 1) end");
    double t = 0.0;
    for (auto _ : state) {
        lua_pushnumber(lua.L, t);
        // Setting the global before each call mirrors the C++ side writing e.time.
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
    // Lua tables start at 1, so (i - 1) gives the same values as the C++ v[i - 1] and w[i - 1].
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

// (5) Loops of other shapes beside Lua: nested loops, a script-function call
// in a loop, indexing a local array and appending to a text. Each stays
// within the step budget.
void Script_RunLoop(benchmark::State& state, const char* functions, const std::string& text, int turns, int want)
{
    ENGINE e;
    // functions is an empty string when the script defines no functions of its own.
    if (*functions) {
        // "name(a, b)=body" pairs separated by '|'.
        std::string all = functions;
        // For "add(a, b)=return a + b;" this gives header "add(a, b)", the name "add" (text before
        // '(') and body "return a + b;".
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('|', start);
            if (end == std::string::npos) end = all.size();
            std::string def = all.substr(start, end - start);
            size_t eq = def.find('=');
            std::string header = def.substr(0, eq), body = def.substr(eq + 1);
            // The name is defined first, then looked up, its prototype parsed, and the body
            // compiled into f->code with f passed as the owner.
            Parser_DefineUserFunction(e.ctx, &e.ctx->global, nullptr, header.c_str(), 0);
            SYMBOL* f = Scope_FindSymbol(&e.ctx->global, header.substr(0, header.find('(')).c_str());
            Parser_ParsePrototype(e.ctx, header.c_str(), nullptr);
            if (!Parser_CompileScript(e.ctx, &e.ctx->global, &f->code, body.c_str(), f, nullptr, nullptr))
                throw std::runtime_error(e.ctx->error.text);
            // Reset after each definition's body, before the next definition or the main script is
            // compiled.
            e.ctx->paramCount = 0;
            // Skips the '|'; after the last piece end equals the size, so start passes it and the
            // loop ends.
            start = end + 1;
        }
    }
    CODE_BLOCK block;
    e.Compile(&block, text.c_str(), true);
    u32 n;
    for (auto _ : state) {
        SCRIPT_VALUE* r = Parser_Run(e.ctx, &block, &n, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(r->payload);
        if (Parser_ToInt(r) != want) state.SkipWithError("wrong result");
    }
    // turns is the number of counted loop turns, not statements.
    state.SetItemsProcessed(state.iterations() * turns);
    Parser_FreeCode(&block);
}

// chunk must define a global loop that returns an integer; lua_tointeger gives 0 for a value it
// cannot convert, which fails the check.
void Lua_RunLoop(benchmark::State& state, const std::string& chunk, int turns, int want)
{
    LUA lua;
    lua.Run(chunk.c_str());
    for (auto _ : state) {
        lua_getglobal(lua.L, "loop");
        lua_pcall(lua.L, 0, 1, 0);
        if (lua_tointeger(lua.L, -1) != want) state.SkipWithError("wrong result");
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * turns);
}

// Nested runs 90 × 80 = 7,200 inner turns and must return 90 × 3,160 = 284,400; CallInLoop must
// return 4000 × 3999 / 2 = 7,998,000.
constexpr int NESTED_OUTER = 90, NESTED_INNER = 80, CALL_TURNS = 4000, INDEX_TURNS = 6000, APPEND_TURNS = 8000;

void Script_Nested(benchmark::State& state)
{
    Script_RunLoop(state, "",
                   "decl s = 0; decl i = 0; while (i < " + std::to_string(NESTED_OUTER) +
                       ") { decl j = 0; while (j < " + std::to_string(NESTED_INNER) +
                       ") { s += j; j++; } i++; } return s;",
                   NESTED_OUTER * NESTED_INNER, NESTED_OUTER * (NESTED_INNER * (NESTED_INNER - 1) / 2));
}
void Lua_Nested(benchmark::State& state)
{
    Lua_RunLoop(state,
                "function loop() local s, i = 0, 0 while i < " + std::to_string(NESTED_OUTER) +
                    " do local j = 0 while j < " + std::to_string(NESTED_INNER) +
                    " do s = s + j; j = j + 1 end i = i + 1 end return s end",
                NESTED_OUTER * NESTED_INNER, NESTED_OUTER * (NESTED_INNER * (NESTED_INNER - 1) / 2));
}

void Script_CallInLoop(benchmark::State& state)
{
    Script_RunLoop(state, "add(a, b)=return a + b;",
                   "decl s = 0; decl i = 0; while (i < " + std::to_string(CALL_TURNS) +
                       ") { s = add(s, i); i++; } return s;",
                   CALL_TURNS, CALL_TURNS * (CALL_TURNS - 1) / 2);
}
void Lua_CallInLoop(benchmark::State& state)
{
    Lua_RunLoop(state,
                "local function add(a, b) return a + b end function loop() local s, i = 0, 0 while i < " +
                    std::to_string(CALL_TURNS) + " do s = add(s, i); i = i + 1 end return s end",
                CALL_TURNS, CALL_TURNS * (CALL_TURNS - 1) / 2);
}

// s += a[i % 256] over a local array holding 0 to 255.
void Script_IndexLocal(benchmark::State& state)
{
    // 6,000 turns are 23 full cycles of 256 (23 × 32,640 = 750,720) plus 0..111 (6,216), so want
    // is 756,936.
    int want = 0;
    for (int i = 0; i < INDEX_TURNS; i++) want += i % 256;
    Script_RunLoop(state, "",
                   "decl a; decl k = 0; while (k < 256) { a[k] = k; k++; } decl s = 0; decl i = 0; while (i < " +
                       std::to_string(INDEX_TURNS) + ") { s += a[i % 256]; i++; } return s;",
                   INDEX_TURNS, want);
}
void Lua_IndexLocal(benchmark::State& state)
{
    int want = 0;
    for (int i = 0; i < INDEX_TURNS; i++) want += i % 256;
    Lua_RunLoop(state,
                "function loop() local a = {} for k = 0, 255 do a[k] = k end local s, i = 0, 0 while i < " +
                    std::to_string(INDEX_TURNS) + " do s = s + a[i % 256]; i = i + 1 end return s end",
                INDEX_TURNS, want);
}

// t += 'ab' until the text is twice the turns long (Lua makes a new string
// each time, so its time grows with the square of the turns).
void Script_TextAppend(benchmark::State& state)
{
    // The result list holds i first; the check compares Parser_ToInt of it with APPEND_TURNS. The
    // text ends at 16,000 characters.
    Script_RunLoop(state, "",
                   "decl t = ''; decl i = 0; while (i < " + std::to_string(APPEND_TURNS) +
                       ") { t += 'ab'; i++; } return {i, t};",
                   APPEND_TURNS, APPEND_TURNS);
}
void Lua_TextAppend(benchmark::State& state)
{
    Lua_RunLoop(state,
                "function loop() local t, i = '', 0 while i < " + std::to_string(APPEND_TURNS) +
                    " do t = t .. 'ab'; i = i + 1 end return i end",
                APPEND_TURNS, APPEND_TURNS);
}

// (6) Plain vector arithmetic on 256 values, evaluated from C++.
void Script_VectorExpression(benchmark::State& state, const char* text)
{
    ENGINE e;
    CODE_BLOCK block;
    // Compiled once as an expression; every run reevaluates it over all 256 elements.
    e.Compile(&block, text, false);
    u32 n;
    for (auto _ : state) {
        SCRIPT_VALUE* r = Parser_Run(e.ctx, &block, &n, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(r->payload);
    }
    state.SetItemsProcessed(state.iterations() * VECTOR);
    Parser_FreeCode(&block);
}
void Script_VectorAdd(benchmark::State& state) { Script_VectorExpression(state, "v * 2 + w"); }
// sumof reduces the element-wise product to one value, the dot product of v and w.
void Script_VectorDot(benchmark::State& state) { Script_VectorExpression(state, "sumof(v * w)"); }

// body is placed inside vec after the local copies of v, w and r, so it must end with its own
// return.
void Lua_VectorFunction(benchmark::State& state, const char* body)
{
    LUA lua;
    lua.Run((std::string("v, w, r = {}, {}, {} for i = 1, 256 do v[i] = (i - 1) * 0.01 w[i] = 1 - (i - 1) * 0.002 "
                         "end function vec() local v, w, r = v, w, r ") +
             body + " end")
                .c_str());
    for (auto _ : state) {
        lua_getglobal(lua.L, "vec");
        lua_pcall(lua.L, 0, 1, 0);
        lua_pop(lua.L, 1);
    }
    state.SetItemsProcessed(state.iterations() * VECTOR);
}
void Lua_VectorAdd(benchmark::State& state)
{
    Lua_VectorFunction(state, "for i = 1, 256 do r[i] = v[i] * 2 + w[i] end return r");
}
void Lua_VectorDot(benchmark::State& state)
{
    Lua_VectorFunction(state, "local s = 0 for i = 1, 256 do s = s + v[i] * w[i] end return s");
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

// Every shape starts with declarations of x, a and i. At depth 2 the shapes give "return
// {x[{x[x]}]};", "return a[a[i]];", "return {x[{x[", "a[a[0, 1] = 1, 1] = 1;" and "a[a[0]++]++;".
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
    // SHAPE_INCREMENTS and any value outside the enum both take this branch.
    default: return s + repeat("a[", depth) + "0" + repeat("]++", depth) + ";";
    }
}

void Script_CompileDepth(benchmark::State& state)
{
    ENGINE e;
    // range(1) selects the shape and range(0) the depth.
    std::string text = Script_NestedText(int(state.range(1)), int(state.range(0)));
    for (auto _ : state) {
        CODE_BLOCK block;
        // The result is not checked, because two of the shapes fail by design; failing compiles
        // are timed and freed like the rest.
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
    // 15 tokens before the first branch; each branch adds 28, and 3 are kept for "return a;". At
    // 256 tokens this gives 8 branches, 15 + 224 + 3 = 242 tokens.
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

// 7 depths × 5 shapes give 35 runs.
BENCHMARK(Script_CompileDepth)
    ->ArgsProduct({{1, 2, 4, 8, 16, 32, 64},
                   {SHAPE_INDEX_IN_ARRAY, SHAPE_NESTED_INDEX, SHAPE_HALF_TYPED, SHAPE_LIST_TARGETS, SHAPE_INCREMENTS}});
// Runs at 256, 512, 1024, 2048 and 4096 tokens.
BENCHMARK(Script_CompileLength)->RangeMultiplier(2)->Range(256, 4096);

BENCHMARK(Script_Loop);
BENCHMARK(Lua_Loop);
// A fixed count gives both engines the same sequence of time values, from 0 to about 1000.
BENCHMARK(Script_Expression)->Iterations(1000000);
BENCHMARK(Lua_Expression)->Iterations(1000000);
BENCHMARK(Script_Vector);
BENCHMARK(Lua_Vector);
BENCHMARK(Script_Nested);
BENCHMARK(Lua_Nested);
BENCHMARK(Script_CallInLoop);
BENCHMARK(Lua_CallInLoop);
BENCHMARK(Script_IndexLocal);
BENCHMARK(Lua_IndexLocal);
BENCHMARK(Script_TextAppend);
BENCHMARK(Lua_TextAppend);
BENCHMARK(Script_VectorAdd);
BENCHMARK(Lua_VectorAdd);
BENCHMARK(Script_VectorDot);
BENCHMARK(Lua_VectorDot);
