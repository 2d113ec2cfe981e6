// Shared by the host built-ins: argument reading and the three ways a
// built-in places its result (in place, a new register, pass-through).
//
// Every handler is called by the VM with the registers of its arguments
// (temporaries it may change) and adds exactly one register, its result.
#pragma once

#include "runtime/engine.h"
#include "script/symbol.h"
#include "script/value.h"
#include "script/vm.h"

// The engine whose script context runs: the context is the engine's first member.
inline ENGINE* Builtin_Engine(PARSER* ctx) { return reinterpret_cast<ENGINE*>(ctx); }

// The values of argument i and their number.
inline SCRIPT_VALUE* Builtin_Arg(PARSER* ctx, const u64* ops, u32 i, u32* length)
{
    return Vm_Register(ctx, ops[i], length);
}
inline SCRIPT_VALUE* Builtin_Arg(PARSER* ctx, const u64* ops, u32 i)
{
    u32 length;
    return Vm_Register(ctx, ops[i], &length);
}

inline bool Builtin_IsNumber(const SCRIPT_VALUE* v) { return v->type == VALUE_INT || v->type == VALUE_FLOAT; }
inline bool Builtin_IsText(const SCRIPT_VALUE* v) { return v->type == VALUE_TEXT && v->payload != 0; }

// A target argument: numeric and 0 to 7, else -1.
inline i32 Builtin_Target(const SCRIPT_VALUE* v)
{
    if (!Builtin_IsNumber(v)) return -1;
    i32 t = Parser_ToInt(v);
    return t >= 0 && t <= 7 ? t : -1;
}

// The truth rule of flag arguments.
inline bool Builtin_Flag(const SCRIPT_VALUE* v) { return Parser_IsTrue(v); }

// In place: the first argument's register becomes the result and its first
// value holds the int.
inline void Builtin_ResultInPlace(PARSER* ctx, const u64* ops, i32 value)
{
    u64 e = ctx->registerBase[ops[0]];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    Vm_SetInt(&ctx->values[Vm_EntryFirst(e)], value);
}
// The same for a built-in that lets the run loop lend its first argument:
// a lent image there is let go of, not released.
inline void Builtin_LentResultInPlace(PARSER* ctx, const u64* ops, i32 value)
{
    u64 e = ctx->registerBase[ops[0]];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    SCRIPT_VALUE* v = &ctx->values[Vm_EntryFirst(e)];
    Vm_Unborrow(ctx, v);
    Vm_SetInt(v, value);
}

// In place, for a call without arguments: a new register of one int.
inline void Builtin_ResultNew(PARSER* ctx, i32 value) { Vm_PushInt(ctx, value); }

// Pass-through: argument i's register, unchanged.
inline void Builtin_ResultPass(PARSER* ctx, const u64* ops, u32 i)
{
    u64 e = ctx->registerBase[ops[i]];
    Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e));
}

// The handlers, by group.
void Builtin_MidiOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_CtlOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_ProgramChangeOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_NoteOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_PolyPressureOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_SysexOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_ChannelPressureOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_PitchBendOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_OscOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_MouseOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClickOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_MouseDeltaOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_KeyOut(PARSER* ctx, u64* ops, u64 n);
void Builtin_KeyComboOut(PARSER* ctx, u64* ops, u64 n);

void Builtin_GetObjectRect(PARSER* ctx, u64* ops, u64 n);
void Builtin_SetObjectRect(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetAttribute(PARSER* ctx, u64* ops, u64 n);
void Builtin_SetAttribute(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetFirst(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetNext(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetParent(PARSER* ctx, u64* ops, u64 n);
void Builtin_SelectTab(PARSER* ctx, u64* ops, u64 n);
void Builtin_FindObject(PARSER* ctx, u64* ops, u64 n);
void Builtin_FindChild(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetObject(PARSER* ctx, u64* ops, u64 n);
void Builtin_SetExpression(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetExpression(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke0(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke1(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke2(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke3(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke4(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke5(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke6(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke7(PARSER* ctx, u64* ops, u64 n);
void Builtin_Invoke8(PARSER* ctx, u64* ops, u64 n);
void Builtin_Show(PARSER* ctx, u64* ops, u64 n);
void Builtin_SelectInterface(PARSER* ctx, u64* ops, u64 n);
void Builtin_GetAttributeList(PARSER* ctx, u64* ops, u64 n);
// Lets the run loop lend getexpression, setexpression and the invokes their
// object and name arguments.
void Builtin_AllowBorrowing();

void Builtin_BreakpointAt(PARSER* ctx, u64* ops, u64 n);
void Builtin_Rgb(PARSER* ctx, u64* ops, u64 n);
void Builtin_Hsv(PARSER* ctx, u64* ops, u64 n);

void Builtin_ClockSetBpm(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockGetBpm(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockReset(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockStart(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockPause(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockStop(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockGetBeats(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockIsRunning(PARSER* ctx, u64* ops, u64 n);
void Builtin_ClockSetOffset(PARSER* ctx, u64* ops, u64 n);
