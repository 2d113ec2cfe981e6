// The clock built-ins: each takes a clock number 0 to 7 and gives a new
// register; a bad target or a bad number gives a new 0 and changes nothing.
#include "runtime/builtins_local.h"
#include "runtime/clock.h"

// The clock named by argument 0, or null.
static CLOCK* Builtin_Clock(PARSER* ctx, const u64* ops)
{
    // Builtin_Target gives a negative number for a bad target, and the clock array is indexed only
    // with a non-negative one.
    i32 t = Builtin_Target(Builtin_Arg(ctx, ops, 0));
    return t < 0 ? nullptr : &Builtin_Engine(ctx)->clocks[t];
}

// Pushes a new one-value register holding f. If the register cannot be made, nothing is pushed.
static void Builtin_PushFloat(PARSER* ctx, float f)
{
    if (SCRIPT_VALUE* v = Vm_NewRun(ctx, 1)) Parser_SetFloat(v, f);
}

void Builtin_ClockSetBpm(PARSER* ctx, u64* ops, u64)
{
    CLOCK* clock = Builtin_Clock(ctx, ops);
    const SCRIPT_VALUE* bpm = Builtin_Arg(ctx, ops, 1);
    // The bpm must be a number. A bad clock or a non-number bpm gives a new 0 and leaves the clock
    // unchanged.
    if (!clock || !Builtin_IsNumber(bpm)) return Builtin_ResultNew(ctx, 0);
    Clock_SetBpm(clock, Parser_ToFloat(bpm));
    Builtin_ResultNew(ctx, 1);
}

void Builtin_ClockGetBpm(PARSER* ctx, u64* ops, u64)
{
    CLOCK* clock = Builtin_Clock(ctx, ops);
    if (!clock) return Builtin_ResultNew(ctx, 0);
    // The result is a float register, unlike the 0/1 registers the action built-ins give.
    Builtin_PushFloat(ctx, Clock_GetBpm(clock));
}

// Each action built-in takes only a clock. It gives a new 1 after running the call, or a new 0
// when the clock is bad.
#define CLOCK_ACTION(name, call)                                                                                       \
    void name(PARSER* ctx, u64* ops, u64)                                                                              \
    {                                                                                                                  \
        CLOCK* clock = Builtin_Clock(ctx, ops);                                                                        \
        if (!clock) return Builtin_ResultNew(ctx, 0);                                                                  \
        call(clock);                                                                                                   \
        Builtin_ResultNew(ctx, 1);                                                                                     \
    }
CLOCK_ACTION(Builtin_ClockReset, Clock_Rewind)
CLOCK_ACTION(Builtin_ClockStart, Clock_Start)
CLOCK_ACTION(Builtin_ClockPause, Clock_Pause)
CLOCK_ACTION(Builtin_ClockStop, Clock_Stop)
#undef CLOCK_ACTION

void Builtin_ClockGetBeats(PARSER* ctx, u64* ops, u64)
{
    CLOCK* clock = Builtin_Clock(ctx, ops);
    if (!clock) return Builtin_ResultNew(ctx, 0);
    Builtin_PushFloat(ctx, Clock_GetBeats(clock));
}

void Builtin_ClockIsRunning(PARSER* ctx, u64* ops, u64)
{
    CLOCK* clock = Builtin_Clock(ctx, ops);
    // A bad clock reads as not running.
    Builtin_ResultNew(ctx, clock && Clock_IsRunning(clock) ? 1 : 0);
}

void Builtin_ClockSetOffset(PARSER* ctx, u64* ops, u64)
{
    CLOCK* clock = Builtin_Clock(ctx, ops);
    const SCRIPT_VALUE* ms = Builtin_Arg(ctx, ops, 1);
    if (!clock || !Builtin_IsNumber(ms)) return Builtin_ResultNew(ctx, 0);
    // In 64 bits: any int number of milliseconds fits as microseconds.
    Clock_SetOffset(clock, i64(Parser_ToInt(ms)) * 1000);
    Builtin_ResultNew(ctx, 1);
}
