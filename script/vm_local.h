// Inline forms of the most frequent instructions, shared by their handlers
// and the run loop (not part of the VM's surface).
#pragma once

#include "script/operators.h"
#include "script/vm.h"

// The quick paths below must stay inlined in the run loop: a call would
// move its register and value top out of machine registers.
#define VM_QUICK static inline __attribute__((always_inline))

enum : u32 {
    ASSIGN_SET = 0,
    ASSIGN_MUL = 1,
    ASSIGN_ADD = 4,
    ASSIGN_SUB = 5,
    ASSIGN_SHL = 6,
    ASSIGN_SHR = 7,
    ASSIGN_INC = 11,
    ASSIGN_DEC = 12,
    ASSIGN_COUNT = 13,
};

// The value operation each assignment operator applies (the first is a copy).
static const u32 Vm_AssignCodes[ASSIGN_COUNT] = {
    0, OP_MUL, OP_DIV, OP_MOD, OP_ADD, OP_SUB, OP_SHL, OP_SHR, OP_AND, OP_XOR, OP_OR, OP_ADD, OP_SUB,
};

// a OP b for two plain numbers of the same type, for the operators that keep
// that type (=, *=, +=, -=, ++, --). False when the general path is needed.
VM_QUICK bool Vm_QuickCombine(SCRIPT_VALUE* t, const SCRIPT_VALUE* v, u32 op)
{
    if (t->type != v->type || (t->type != VALUE_INT && t->type != VALUE_FLOAT)) return false;
    if (op == ASSIGN_SET) {
        *t = *v;
        return true;
    }
    u32 code = Vm_AssignCodes[op];
    if (code != OP_ADD && code != OP_SUB && code != OP_MUL) return false;
    if (t->type == VALUE_INT) {
        u32 a = u32(t->payload), b = u32(v->payload);
        t->payload = code == OP_ADD ? a + b : code == OP_SUB ? a - b : a * b;
        return true;
    }
    float a, b;
    u32 x = u32(t->payload), y = u32(v->payload);
    __builtin_memcpy(&a, &x, 4);
    __builtin_memcpy(&b, &y, 4);
    a = code == OP_ADD ? a + b : code == OP_SUB ? a - b : a * b;
    __builtin_memcpy(&x, &a, 4);
    t->payload = x;
    return true;
}

// The registers and value top of the running function, held in locals by the
// run loop and the quick paths below; stored back into the context before
// anything else may read them.
struct VM_FAST {
    u64* base;
    PARSER* ctx; // its values are reached through the context, which stays in a machine register
    u32 count;
    u32 top;
    u32 countLimit; // the register count may grow up to this
    // How many more registers, each with one new value, surely fit. Exact
    // after Vm_FastMeasure; each quick instruction takes one off even when it
    // adds no value, so it may run low, and then the handler decides.
    i32 room;
};

VM_QUICK void Vm_FastMeasure(VM_FAST& f)
{
    i32 registers = i32(f.countLimit) - i32(f.count);
    i32 values = i32(VM_VALUE_LIMIT) - i32(f.top);
    f.room = registers < values ? registers : values;
}
VM_QUICK VM_FAST Vm_Fast(PARSER* ctx)
{
    VM_FAST f = {ctx->registerBase,
                 ctx,
                 ctx->registerCount,
                 ctx->valueTop,
                 VM_REGISTER_LIMIT - u32(ctx->registerBase - ctx->indexStack),
                 0};
    Vm_FastMeasure(f);
    return f;
}
VM_QUICK void Vm_FastStore(PARSER* ctx, const VM_FAST& f)
{
    ctx->registerBase = f.base;
    ctx->registerCount = f.count;
    ctx->valueTop = f.top;
}
// Room for one more register with one new value.
VM_QUICK bool Vm_FastRoom(const VM_FAST& f) { return f.room > 0; }
// Adds a register, taking one off the room.
VM_QUICK void Vm_FastAdd(VM_FAST& f, u64 entry)
{
    f.base[f.count++] = entry;
    f.room--;
}
// Neither value owns anything, so either may be overwritten by a plain copy
// of the other.
VM_QUICK bool Vm_BothOwnNothing(const SCRIPT_VALUE* a, const SCRIPT_VALUE* b)
{
    return ((uintptr_t(a->handler) | uintptr_t(b->handler)) == 0) & (a->type != VALUE_TEXT) & (b->type != VALUE_TEXT);
}

// A whole assignment (index -1.0) of one plain number to a single-value
// local holding one, with an operator that keeps the type. False when the
// general path is needed.
VM_QUICK bool Vm_QuickAssignLocal(VM_FAST& f, const u64* ops)
{
    u64 target = f.base[ops[0]], ev = f.base[ops[2]];
    const SCRIPT_VALUE* index = &f.ctx->values[Vm_EntryFirst(f.base[ops[1]])];
    if (u32(target) != 0 || u32(ev) != 0 || index->type != VALUE_FLOAT || u32(index->payload) != 0xBF800000u ||
        !Vm_FastRoom(f))
        return false;
    SCRIPT_VALUE* t = &f.ctx->values[Vm_EntryFirst(target)];
    const SCRIPT_VALUE* v = &f.ctx->values[Vm_EntryFirst(ev)];
    u32 op = u32(ops[3]);
    if (op == ASSIGN_INC || op == ASSIGN_DEC) {
        // The result is the old value, in a new run.
        SCRIPT_VALUE* out = &f.ctx->values[f.top];
        if (!Vm_OwnsNothing(out)) return false;
        SCRIPT_VALUE old = *t;
        if (!Vm_QuickCombine(t, v, op)) return false;
        *out = old;
        Vm_FastAdd(f, Vm_MakeEntry(f.top++, 1));
        return true;
    }
    if (op == ASSIGN_SET) {
        // A copy between values that own nothing, whatever their types.
        if (!Vm_BothOwnNothing(t, v)) return false;
        *t = *v;
    } else if (op >= ASSIGN_COUNT || !Vm_QuickCombine(t, v, op)) {
        return false;
    }
    Vm_FastAdd(f, target);
    return true;
}

// Arithmetic and comparisons of two single plain numbers of the same type,
// in place.
VM_QUICK bool Vm_QuickBinary(VM_FAST& f, const u64* ops, u32 code)
{
    u64 ea = f.base[ops[0]], eb = f.base[ops[1]];
    if (u32(ea) != 0 || u32(eb) != 0 || !Vm_FastRoom(f)) return false;
    SCRIPT_VALUE* a = &f.ctx->values[Vm_EntryFirst(ea)];
    const SCRIPT_VALUE* b = &f.ctx->values[Vm_EntryFirst(eb)];
    if (a->type != b->type || (a->type != VALUE_INT && a->type != VALUE_FLOAT)) return false;
    bool isInt = a->type == VALUE_INT;
    i32 x = i32(u32(a->payload)), y = i32(u32(b->payload));
    float fx, fy;
    u32 bx = u32(a->payload), by = u32(b->payload);
    __builtin_memcpy(&fx, &bx, 4);
    __builtin_memcpy(&fy, &by, 4);
    i32 r;
    switch (code) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
        if (isInt) {
            a->payload = code == OP_ADD ? u32(x) + u32(y) : code == OP_SUB ? u32(x) - u32(y) : u32(x) * u32(y);
        } else {
            fx = code == OP_ADD ? fx + fy : code == OP_SUB ? fx - fy : fx * fy;
            __builtin_memcpy(&bx, &fx, 4);
            a->payload = bx;
        }
        Vm_FastAdd(f, ea);
        return true;
    case OP_MOD:
        // Integers only; division by zero and INT_MIN % -1 give 0.
        if (!isInt) return false;
        a->payload = u32(y == 0 || y == -1 ? 0 : x % y);
        Vm_FastAdd(f, ea);
        return true;
    case OP_DIV:
        // Always a float, for integers too.
        fx = isInt ? float(x) / float(y) : fx / fy;
        __builtin_memcpy(&bx, &fx, 4);
        a->type = VALUE_FLOAT;
        a->payload = bx;
        Vm_FastAdd(f, ea);
        return true;
    case OP_LT: r = isInt ? x < y : fx < fy; break;
    case OP_LE: r = isInt ? x <= y : fx <= fy; break;
    case OP_GT: r = isInt ? x > y : fx > fy; break;
    case OP_GE: r = isInt ? x >= y : fx >= fy; break;
    case OP_EQ: r = isInt ? x == y : fx == fy; break;
    case OP_NE: r = isInt ? x != y : fx != fy; break;
    default: return false;
    }
    a->type = VALUE_INT;
    a->payload = u32(r);
    Vm_FastAdd(f, ea);
    return true;
}

// A new run of one copy of a value that owns nothing, into a slot that owns
// nothing (pushes of one constant, copies of single-value locals).
VM_QUICK bool Vm_QuickPush(VM_FAST& f, const SCRIPT_VALUE* src)
{
    if (!Vm_FastRoom(f)) return false;
    SCRIPT_VALUE* v = &f.ctx->values[f.top];
    if (!Vm_BothOwnNothing(v, src)) return false;
    *v = *src;
    Vm_FastAdd(f, Vm_MakeEntry(f.top++, 1));
    return true;
}
