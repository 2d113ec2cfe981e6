// The run loop: calls of script functions, Parser_Run, and the block and jump
// instructions that the compiler brackets branches and loops with.
#include "script/vm.h"
#include "script/vm_local.h"
#include "script/vm_ops.h"

static void Vm_RaiseHighWater(PARSER* ctx)
{
    if (ctx->valueTop > ctx->highWater) ctx->highWater = ctx->valueTop;
}

static CODE_BLOCK* Vm_EnterCall(PARSER* ctx, u64* ops, u64 n);
static void Vm_LeaveCall(PARSER* ctx, bool aborted);
static const CODE_BLOCK* Vm_StartCall(PARSER* ctx, u64* ip, intptr_t labels);
static void Vm_ReturnToCaller(PARSER* ctx, bool aborted, u64** ip, intptr_t* labels);

// ---- The run loop ----------------------------------------------------------------------

// The run loop's labels by opcode, once it has been asked for them.
static void* const* Vm_Labels;

// The distance in bytes from a decoded block's code words to their labels.
static intptr_t Vm_DispatchOffset(const CODE_BLOCK* block)
{
    return intptr_t(uintptr_t(block->dispatch) - uintptr_t(block->instructions));
}
// The label of the code word at ip (or, in a group's second word, the
// group's distance).
static inline __attribute__((always_inline)) void* Vm_LabelAt(const u64* ip, intptr_t dispatch)
{
    return *reinterpret_cast<void* const*>(uintptr_t(ip) + uintptr_t(dispatch));
}

// Makes the n argument registers of the borrowing call at call, as the n
// instructions from ip would, lending what the group's word allows (its
// mask of lent positions and the kind of each instruction, VM_BORROW_*);
// what was lent goes into lent. False, with the slots emptied and nothing
// else changed, when any of them would not take its plain in-place path or
// the registers are not the call's arguments.
static inline __attribute__((always_inline)) bool Vm_BorrowArguments(VM_FAST& f, const u64* ip, const u64* call, u32 n,
                                                                     uintptr_t word, intptr_t dispatch,
                                                                     PARSER_BORROW& lent)
{
    PARSER* ctx = f.ctx;
    SCRIPT_VALUE* out = &ctx->values[f.top];
    u32 mask = u32(word >> 8) & 0xF;
    u32 kinds = u32(word >> 12);
    u64 charge = 0;
    const u64* a = ip;
    u32 i = 0;
    for (; i < n; i++, a += 2 + a[1], kinds >>= 2) {
        if (call[2 + i] != f.count + i || !Vm_OwnsNothing(&out[i])) break;
        bool lend = (mask >> i) & 1;
        SCRIPT_VALUE v;
        u32 kind = kinds & 3;
        if (kind == VM_BORROW_COPY) {
            if (a[2] >= f.count) break;
            u64 e = f.base[a[2]];
            if (u32(e) != 0) break;
            v = ctx->values[Vm_EntryFirst(e)];
            if (!Vm_OwnsNothing(&v)) {
                // A text without its object, or an owned value that may not be lent, is copied.
                bool text = !v.handler && v.type == VALUE_TEXT;
                if (!lend || (text && !v.payload)) break;
                if (text) charge += reinterpret_cast<const dstring*>(uintptr_t(v.payload))->length;
                lent.marked |= 1u << i;
            }
        } else if (kind == VM_BORROW_TEXT) {
            VM_TEXT_CONSTANT* c = lend ? static_cast<VM_TEXT_CONSTANT*>(Vm_LabelAt(a + 2, dispatch)) : nullptr;
            if (!c) break;
            v = c->value;
            charge += c->length;
            lent.texts[i] = c;
            lent.marked |= 1u << i;
        } else if (kind == VM_BORROW_VALUES) {
            v = *reinterpret_cast<const SCRIPT_VALUE*>(a + 2);
            if (!Vm_OwnsNothing(&v)) break;
        } else {
            v.type = VALUE_FLOAT;
            v.handler = nullptr;
            v.payload = u32(a[2]);
        }
        out[i] = v;
    }
    // Texts are charged as their pushes and copies would charge them.
    if (i < n || (charge && (ctx->meter.exceeded || i64(charge) > ctx->meter.left))) {
        for (u32 k = 0; k < i; k++) {
            out[k].type = VALUE_EMPTY;
            out[k].handler = nullptr;
            out[k].payload = 0;
        }
        return false;
    }
    ctx->meter.left -= i64(charge);
    for (u32 k = 0; k < n; k++) f.base[f.count + k] = Vm_MakeEntry(f.top + k, 1);
    lent.first = f.top;
    f.count += n;
    f.top += n;
    f.room -= i32(n);
    return true;
}

// Runs a stream that was not decoded (its opcodes could not be allocated)
// one handler call at a time, as the general path of Vm_RunCode does.
static bool Vm_RunEachInstruction(PARSER* ctx, u64* ip)
{
    for (;;) {
        VM_HANDLER h = Parser_Handler(ip);
        if (!h) return false;
        u64 n = ip[1];
        h(ctx, ip + 2, n);
        if (__builtin_expect(ctx->meter.exceeded, 0)) ctx->steps = 0;
        i64 jump = ctx->jump;
        if (jump) {
            ctx->jump = 0;
            if (jump == VM_ABORT) return true;
        }
        if (--ctx->steps < 1) return true;
        if (h == Vm_Return) return false;
        ip += i64(n) + 2 + jump;
    }
}

// Runs a code block from its first instruction until its end or a return
// (false) or an abort (true). Dispatch jumps straight to the label the
// decoder (Parser_LinkCode) put beside each instruction: one per opcode,
// comparison, operator and operand shape, so an instruction's handler and
// operand count, and the shape and operator of a group, are not checked
// again here. The
// most frequent small instructions, and the groups, run in place in their
// common case, doing exactly what their handlers do; the registers and the
// value top stay in locals meanwhile and are stored back before any handler
// is called. Every instruction counts one step, in place or not, and a group
// runs as one only when the budget covers all its instructions, so a run
// stops at the same instruction either way. A script function called from
// decoded code runs in this same loop, its caller kept in the context's
// frame of its call level, so deep calls do not grow the C stack.
static bool Vm_RunCode(PARSER* ctx, const CODE_BLOCK* block)
{
    static void* const labels[VM_OP_LIMIT] = {
#define VM_LABEL(name, handler, words, steps, fast) &&fast,
        VM_OPS(VM_LABEL)
#undef VM_LABEL
            && general, // a native built-in
        &&general,      // operands the entry does not expect
        &&done,         // the end marker
        &&compareJumpLess,
        &&compareJumpLessEqual,
        &&compareJumpGreater,
        &&compareJumpGreaterEqual,
        &&compareJumpEqual,
        &&compareJumpNotEqual,
        &&assignCopySet,
        &&assignCopyAdd,
        &&assignCopySub,
        &&assignCopyMul,
        &&assignCopyInc,
        &&assignCopyDec,
        &&assignConstSet,
        &&assignConstAdd,
        &&assignConstSub,
        &&assignConstMul,
        &&assignConstInc,
        &&assignConstDec,
        &&indexLocal,
        &&loopBackLess,
        &&loopBackLessEqual,
        &&loopBackGreater,
        &&loopBackGreaterEqual,
        &&loopBackEqual,
        &&loopBackNotEqual,
        &&borrowCallCopy,
        &&borrowCallText,
        &&borrowCallValues,
        &&borrowCallFloats,
    };
    static_assert(VM_OP_BORROW_CALL + 4 == VM_OP_LIMIT, "a label for every opcode");

    if (!ctx) {
        // Asked for the labels, for the decoder.
        Vm_Labels = labels;
        return false;
    }
    // The label of the instruction at ip is in the block's dispatch table,
    // at the same word offset: dispatch bytes on from ip.
    u64* ip = block->instructions;
    if (!block->opcodes || !block->dispatch) return Vm_RunEachInstruction(ctx, ip);
    intptr_t dispatch = Vm_DispatchOffset(block);
    VM_FAST f = Vm_Fast(ctx);
    i32 steps = ctx->steps;
    // Calls deeper than this were made by this loop and end in it.
    const u32 callerDepth = ctx->callDepth;

#define VM_DISPATCH_NEXT() goto* Vm_LabelAt(ip, dispatch)
// Moves on by words after an instruction has run; the instruction that
// finds fewer than 2 steps left is the last.
#define VM_NEXT(words)                                                                                                 \
    do {                                                                                                               \
        i64 step_ = (words);                                                                                           \
        ip += step_;                                                                                                   \
        if (__builtin_expect(--steps < 1, 0)) goto exhausted;                                                          \
        VM_DISPATCH_NEXT();                                                                                            \
    } while (0)
#define VM_BINARY_CASE(label, code)                                                                                    \
    label:                                                                                                             \
    if (!Vm_QuickBinary(f, ip + 2, code)) goto general;                                                                \
    VM_NEXT(4);

    VM_DISPATCH_NEXT();

    // A loop condition: a copy, a push of one constant, their comparison
    // (one label per comparison, chosen when the code was decoded) and a
    // jump if zero, run as one when all four would take their in-place
    // paths and the budget covers all four. The constant is a plain number
    // (checked when decoded), so one type check covers both. The copy and
    // the constant are only read by the comparison: their registers are
    // counted and their slots reserved, and only the comparison's result is
    // written (into the copy's slot, as the comparison would).
#define VM_COMPARE_JUMP_CASE(label, CMP)                                                                               \
    label : {                                                                                                          \
        u64 e = f.base[ip[2]];                                                                                         \
        if (steps > 4 && f.room >= 3 && u32(e) == 0 && ip[10] == f.count) {                                            \
            u32 first = Vm_EntryFirst(e);                                                                              \
            const SCRIPT_VALUE* a = &f.ctx->values[first];                                                             \
            const SCRIPT_VALUE* b = reinterpret_cast<const SCRIPT_VALUE*>(ip + 5);                                     \
            SCRIPT_VALUE* out = &f.ctx->values[f.top];                                                                 \
            if (first < f.top && a->type == b->type && !a->handler && Vm_OwnsNothing(out)) {                           \
                u32 r;                                                                                                 \
                if (a->type == VALUE_INT) {                                                                            \
                    r = i32(u32(a->payload)) CMP i32(u32(b->payload));                                                 \
                } else {                                                                                               \
                    float x, y;                                                                                        \
                    u32 bx = u32(a->payload), by = u32(b->payload);                                                    \
                    __builtin_memcpy(&x, &bx, 4);                                                                      \
                    __builtin_memcpy(&y, &by, 4);                                                                      \
                    r = x CMP y;                                                                                       \
                }                                                                                                      \
                out->type = VALUE_INT;                                                                                 \
                out->payload = r;                                                                                      \
                f.base[f.count + 2] = Vm_MakeEntry(f.top, 1);                                                          \
                f.count += 3;                                                                                          \
                f.top += 2;                                                                                            \
                f.room -= 3;                                                                                           \
                steps -= 4; /* more than 4 were left: the run goes on */                                               \
                ip += r ? 16 : 16 + i64(i32(u32(ip[15])));                                                             \
                VM_DISPATCH_NEXT();                                                                                    \
            }                                                                                                          \
        }                                                                                                              \
        goto copy;                                                                                                     \
    }
    VM_COMPARE_JUMP_CASE(compareJumpLess, <)
    VM_COMPARE_JUMP_CASE(compareJumpLessEqual, <=)
    VM_COMPARE_JUMP_CASE(compareJumpGreater, >)
    VM_COMPARE_JUMP_CASE(compareJumpGreaterEqual, >=)
    VM_COMPARE_JUMP_CASE(compareJumpEqual, ==)
    VM_COMPARE_JUMP_CASE(compareJumpNotEqual, !=)
#undef VM_COMPARE_JUMP_CASE
indexLocal : {
    // The copy of a local that only an index a few instructions on reads:
    // its register names the local's own values instead of a copy of them.
    // The slots the copy would have filled are reserved all the same, and
    // the room and work it would have taken are checked, so a run that
    // would abort on the copy still does (through the handler).
    u64 e = f.base[ip[2]];
    u32 length = Vm_EntryLength(e);
    const u64* index = ip + uintptr_t(Vm_LabelAt(ip + 1, dispatch));
    if (length > 1 && index[2] == f.count && f.count < f.countLimit && f.top + length <= VM_VALUE_LIMIT &&
        !ctx->meter.exceeded && ctx->meter.left >= i64(length)) {
        ctx->meter.left -= length;
        f.base[f.count++] = e;
        f.top += length;
        Vm_FastMeasure(f);
        VM_NEXT(3);
    }
    goto copy;
}
copy : {
    // One register (other operand counts were decoded as general).
    u64 e = f.base[ip[2]];
    if (u32(e) != 0 || !Vm_QuickPush(f, &f.ctx->values[Vm_EntryFirst(e)])) goto general;
    VM_NEXT(3);
}
pushValues:
    // One value image (other operand counts were decoded as general).
    if (!Vm_QuickPush(f, reinterpret_cast<const SCRIPT_VALUE*>(ip + 2))) goto general;
    VM_NEXT(5);
    // A whole assignment to a local: a push of the index -1.0, a copy of a
    // register or a push of one constant, and the assignment of the two
    // with an operator that keeps plain numbers plain (the source and the
    // operator, one label each, chosen when the code was decoded). When the
    // assignment can be done in place, the group runs as one and reads the
    // value where it is: the two pushed registers, which only the
    // assignment reads, are counted and their slots reserved but not
    // written. Otherwise the three run one at a time.
// The value: a copy of a register, or one constant; then the assignment's
// target, a single-value local whose index register is the one after the
// value's.
#define VM_GROUP_FROM_COPY()                                                                                           \
    if (steps <= 3 || f.room < 3 || ip[5] >= f.count) goto pushFloats;                                                 \
    u64 value = f.base[ip[5]];                                                                                         \
    if (u32(value) != 0 || Vm_EntryFirst(value) >= f.top) goto pushFloats;                                             \
    const SCRIPT_VALUE* src = &f.ctx->values[Vm_EntryFirst(value)];                                                    \
    const u64* as = ip + 6;
#define VM_GROUP_FROM_CONST()                                                                                          \
    if (steps <= 3 || f.room < 3) goto pushFloats;                                                                     \
    const SCRIPT_VALUE* src = reinterpret_cast<const SCRIPT_VALUE*>(ip + 5);                                           \
    const u64* as = ip + 8;
#define VM_GROUP_TARGET()                                                                                              \
    u64 target = as[2] < f.count && as[3] == f.count ? f.base[as[2]] : 1;                                              \
    if (u32(target) != 0) goto pushFloats;                                                                             \
    SCRIPT_VALUE* t = &f.ctx->values[Vm_EntryFirst(target)];
// The group has run: its result register, and the slots it used (the two
// pushed ones, and one more for an old value).
#define VM_GROUP_DONE(result, used)                                                                                    \
    f.base[f.count + 2] = (result);                                                                                    \
    f.count += 3;                                                                                                      \
    f.top += (used);                                                                                                   \
    f.room -= 3;                                                                                                       \
    steps -= 3; /* more than 3 were left: the run goes on */                                                           \
    ip += (as - ip) + 6;                                                                                               \
    VM_DISPATCH_NEXT();
// t OP src for two plain numbers of the same type, in the type, into payload.
#define VM_GROUP_COMBINE(OP)                                                                                           \
    if (t->type != src->type) goto pushFloats;                                                                         \
    u64 payload;                                                                                                       \
    if (t->type == VALUE_INT) {                                                                                        \
        payload = u32(u32(t->payload) OP u32(src->payload));                                                           \
    } else if (t->type == VALUE_FLOAT) {                                                                               \
        float x, y;                                                                                                    \
        u32 bx = u32(t->payload), by = u32(src->payload);                                                              \
        __builtin_memcpy(&x, &bx, 4);                                                                                  \
        __builtin_memcpy(&y, &by, 4);                                                                                  \
        x = x OP y;                                                                                                    \
        __builtin_memcpy(&bx, &x, 4);                                                                                  \
        payload = bx;                                                                                                  \
    } else {                                                                                                           \
        goto pushFloats;                                                                                               \
    }
// A copy between values that own nothing, whatever their types.
#define VM_GROUP_SET(label, FROM)                                                                                      \
    label : {                                                                                                          \
        FROM()                                                                                                         \
        VM_GROUP_TARGET()                                                                                              \
        if (!Vm_BothOwnNothing(t, src)) goto pushFloats;                                                               \
        *t = *src;                                                                                                     \
        VM_GROUP_DONE(target, 2)                                                                                       \
    }
// Compound assignments: the target itself is the result.
#define VM_GROUP_UPDATE(label, FROM, OP)                                                                               \
    label : {                                                                                                          \
        FROM()                                                                                                         \
        VM_GROUP_TARGET()                                                                                              \
        VM_GROUP_COMBINE(OP)                                                                                           \
        t->payload = payload;                                                                                          \
        VM_GROUP_DONE(target, 2)                                                                                       \
    }
// ++ and --: the result is the old value, in a new run after the two.
#define VM_GROUP_STEP(label, FROM, OP)                                                                                 \
    label : {                                                                                                          \
        FROM()                                                                                                         \
        VM_GROUP_TARGET()                                                                                              \
        SCRIPT_VALUE* out = &f.ctx->values[f.top + 2];                                                                 \
        if (!Vm_OwnsNothing(out)) goto pushFloats;                                                                     \
        VM_GROUP_COMBINE(OP)                                                                                           \
        *out = *t;                                                                                                     \
        t->payload = payload;                                                                                          \
        VM_GROUP_DONE(Vm_MakeEntry(f.top + 2, 1), 3)                                                                   \
    }
    VM_GROUP_SET(assignCopySet, VM_GROUP_FROM_COPY)
    VM_GROUP_UPDATE(assignCopyAdd, VM_GROUP_FROM_COPY, +)
    VM_GROUP_UPDATE(assignCopySub, VM_GROUP_FROM_COPY, -)
    VM_GROUP_UPDATE(assignCopyMul, VM_GROUP_FROM_COPY, *)
    VM_GROUP_STEP(assignCopyInc, VM_GROUP_FROM_COPY, +)
    VM_GROUP_STEP(assignCopyDec, VM_GROUP_FROM_COPY, -)
    VM_GROUP_SET(assignConstSet, VM_GROUP_FROM_CONST)
    VM_GROUP_UPDATE(assignConstAdd, VM_GROUP_FROM_CONST, +)
    VM_GROUP_UPDATE(assignConstSub, VM_GROUP_FROM_CONST, -)
    VM_GROUP_UPDATE(assignConstMul, VM_GROUP_FROM_CONST, *)
    VM_GROUP_STEP(assignConstInc, VM_GROUP_FROM_CONST, +)
    VM_GROUP_STEP(assignConstDec, VM_GROUP_FROM_CONST, -)
#undef VM_GROUP_SET
#undef VM_GROUP_UPDATE
#undef VM_GROUP_STEP
#undef VM_GROUP_COMBINE
#undef VM_GROUP_DONE
#undef VM_GROUP_TARGET
#undef VM_GROUP_FROM_COPY
#undef VM_GROUP_FROM_CONST
pushFloats : {
    if (!Vm_FastRoom(f)) goto general;
    SCRIPT_VALUE* v = &f.ctx->values[f.top];
    if (!Vm_OwnsNothing(v)) goto general;
    v->type = VALUE_FLOAT;
    v->payload = u32(ip[2]);
    Vm_FastAdd(f, Vm_MakeEntry(f.top++, 1));
    VM_NEXT(3);
}
assignLocal:
    if (!Vm_QuickAssignLocal(f, ip + 2)) goto general;
    VM_NEXT(6);
index : {
    // One integer index into a run of values that own nothing.
    if (!Vm_FastRoom(f)) goto general;
    u64 ea = f.base[ip[2]];
    const SCRIPT_VALUE* at = &f.ctx->values[Vm_EntryFirst(f.base[ip[3]])];
    if (at->type != VALUE_INT) goto general;
    u32 k = u32(at->payload);
    if (k > u32(ea)) goto general; // negative or past the last: the handler gives 0
    const SCRIPT_VALUE* src = &f.ctx->values[Vm_EntryFirst(ea) + k];
    if (!Vm_QuickPush(f, src)) goto general;
    VM_NEXT(4);
}
jumpIfZero : {
    u64 e = f.base[ip[2]];
    if (u32(e) != 0) goto general;
    if (u32(f.ctx->values[Vm_EntryFirst(e)].payload)) VM_NEXT(4);
    VM_NEXT(4 + i64(i32(u32(ip[3]))));
}
jumpIfAllSet : {
    u64 e = f.base[ip[2]];
    if (u32(e) != 0) goto general;
    if (!u32(f.ctx->values[Vm_EntryFirst(e)].payload)) VM_NEXT(4);
    VM_NEXT(4 + i64(i32(u32(ip[3]))));
}
// A jump back to the restore before a loop's test, then the test (one
// label per comparison of the test): when the budget covers all six
// instructions, the jump and the restore are done here and the test's
// group runs next without a dispatch between.
#define VM_LOOP_BACK_CASE(label, test)                                                                                 \
    label:                                                                                                             \
    if (steps > 6) {                                                                                                   \
        i64 words = 5 + i64(i32(u32(ip[2])));                                                                          \
        ip += words;                                                                                                   \
        if (u32 depth = ctx->blockDepth) {                                                                             \
            if (f.top > ctx->highWater) ctx->highWater = f.top;                                                        \
            u64 state = ctx->blockStates[depth - 1];                                                                   \
            f.count = u32(state >> 32);                                                                                \
            f.top = u32(state);                                                                                        \
            Vm_FastMeasure(f);                                                                                         \
        }                                                                                                              \
        steps -= 2;                                                                                                    \
        goto test;                                                                                                     \
    }                                                                                                                  \
    goto jump;
    VM_LOOP_BACK_CASE(loopBackLess, compareJumpLess)
    VM_LOOP_BACK_CASE(loopBackLessEqual, compareJumpLessEqual)
    VM_LOOP_BACK_CASE(loopBackGreater, compareJumpGreater)
    VM_LOOP_BACK_CASE(loopBackGreaterEqual, compareJumpGreaterEqual)
    VM_LOOP_BACK_CASE(loopBackEqual, compareJumpEqual)
    VM_LOOP_BACK_CASE(loopBackNotEqual, compareJumpNotEqual)
#undef VM_LOOP_BACK_CASE
    // The instructions that make every argument of a built-in which lets
    // them be borrowed, and its call (one label per kind of the first
    // instruction, which it runs alone when the group cannot run as one).
    // Where the mask allows, an argument slot gets an image of the local's
    // value or of the code's text constant instead of a copy: the built-in
    // only reads it (or empties it first through Vm_Unborrow), and the slot
    // is emptied again right after the call, so the image is never released.
    // The slots, registers, steps and work are those the instructions would
    // have taken, and the call runs through its handler as before.
#define VM_BORROW_CALL_CASE(label, plain)                                                                              \
    label : {                                                                                                          \
        uintptr_t word = uintptr_t(Vm_LabelAt(ip + 1, dispatch));                                                      \
        const u64* call = ip + (word & 0xFF);                                                                          \
        u32 n = u32(call[1]);                                                                                          \
        if (steps <= i32(n) || f.room <= i32(n)) goto plain;                                                           \
        VM_TEXT_CONSTANT* texts[PARSER_BORROW_ARGS] = {};                                                              \
        PARSER_BORROW lent = {0, 0, texts};                                                                            \
        if (!Vm_BorrowArguments(f, ip, call, n, word, dispatch, lent)) goto plain;                                     \
        steps -= i32(n);                                                                                               \
        ip = const_cast<u64*>(call);                                                                                   \
        Vm_FastStore(ctx, f);                                                                                          \
        ctx->steps = steps;                                                                                            \
        PARSER_BORROW outer = ctx->borrow;                                                                             \
        ctx->borrow = lent;                                                                                            \
        Parser_Handler(ip)(ctx, ip + 2, n);                                                                            \
        for (u32 left = ctx->borrow.marked; left; left &= left - 1) {                                                  \
            SCRIPT_VALUE* v = &ctx->values[ctx->borrow.first + u32(__builtin_ctz(left))];                              \
            v->type = VALUE_EMPTY;                                                                                     \
            v->handler = nullptr;                                                                                      \
            v->payload = 0;                                                                                            \
        }                                                                                                              \
        ctx->borrow = outer;                                                                                           \
        goto handled;                                                                                                  \
    }
    VM_BORROW_CALL_CASE(borrowCallCopy, copy)
    VM_BORROW_CALL_CASE(borrowCallText, general)
    VM_BORROW_CALL_CASE(borrowCallValues, pushValues)
    VM_BORROW_CALL_CASE(borrowCallFloats, pushFloats)
#undef VM_BORROW_CALL_CASE
jump:
    VM_NEXT(3 + i64(i32(u32(ip[2]))));
ret:
    // The return counts its step like any other, and ends the run.
    if (--steps < 1) goto exhausted;
    goto done;
enter:
    if (ctx->blockDepth >= PARSER_BLOCK_STATES) goto general;
    ctx->blockStates[ctx->blockDepth++] = (u64(f.count) << 32) | f.top;
    VM_NEXT(2);
restore:
    if (u32 depth = ctx->blockDepth) {
        if (f.top > ctx->highWater) ctx->highWater = f.top;
        u64 state = ctx->blockStates[depth - 1];
        f.count = u32(state >> 32);
        f.top = u32(state);
        Vm_FastMeasure(f);
    }
    VM_NEXT(2);
leave:
    if (u32 depth = ctx->blockDepth) {
        if (f.top > ctx->highWater) ctx->highWater = f.top;
        u64 state = ctx->blockStates[depth - 1];
        f.count = u32(state >> 32);
        f.top = u32(state);
        Vm_FastMeasure(f);
        ctx->blockDepth = depth - 1;
    }
    VM_NEXT(2);
    VM_BINARY_CASE(add, OP_ADD)
    VM_BINARY_CASE(sub, OP_SUB)
    VM_BINARY_CASE(mul, OP_MUL)
    VM_BINARY_CASE(div, OP_DIV)
    VM_BINARY_CASE(mod, OP_MOD)
    VM_BINARY_CASE(less, OP_LT)
    VM_BINARY_CASE(lessEqual, OP_LE)
    VM_BINARY_CASE(greater, OP_GT)
    VM_BINARY_CASE(greaterEqual, OP_GE)
    VM_BINARY_CASE(equal, OP_EQ)
    VM_BINARY_CASE(notEqual, OP_NE)

call : {
    // A call of a script function whose code was decoded goes on in this
    // loop: its frame keeps the call instruction, and its end (a return,
    // the end of its code or an abort) comes back here as the handler's
    // return would. A call that will surely start is set up here (what
    // Vm_EnterCall does); refusals, aborts and code that was not decoded
    // are settled by Vm_StartCall, as the handler would.
    const SYMBOL_REF* node = reinterpret_cast<const SYMBOL_REF*>(ip + 2);
    SYMBOL* symbol = node->owner ? node->owner->symbol : nullptr;
    u64 args = ip[1] - 4;
    CODE_BLOCK* code = symbol ? &symbol->code : nullptr;
    if (code && (symbol->flags & SYMBOL_FUNCTION) && code->opcodes && code->dispatch && code->instructions &&
        code->instructions[0] && code->activeCalls < VM_MAX_ACTIVE_CALLS && ctx->callDepth < VM_MAX_CALL_DEPTH &&
        u64(f.base - ctx->indexStack) + f.count + args + 1 <= VM_REGISTER_LIMIT && f.top + 1 <= VM_VALUE_LIMIT) {
        PARSER_CALL* frame = &ctx->calls[ctx->callDepth++];
        frame->base = f.base;
        frame->scope = ctx->currentScope;
        frame->code = code;
        frame->count = f.count;
        frame->top = f.top;
        frame->blockDepth = ctx->blockDepth;
        frame->ip = ip;
        frame->dispatch = dispatch;
        if (SCOPE* scope = Symbol_Scope(symbol)) ctx->currentScope = scope;
        code->activeCalls++;
        for (u64 i = 0; i < args; i++) f.base[f.count + i] = f.base[ip[6 + i]];
        f.base += f.count;
        f.count = u32(args);
        f.countLimit = VM_REGISTER_LIMIT - u32(f.base - ctx->indexStack);
        ctx->registerBase = f.base;
        Vm_FastMeasure(f);
        ip = code->instructions;
        dispatch = Vm_DispatchOffset(code);
        VM_DISPATCH_NEXT();
    }
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    const CODE_BLOCK* started = Vm_StartCall(ctx, ip, dispatch);
    if (!started) goto handled;
    ip = started->instructions;
    dispatch = Vm_DispatchOffset(started);
    f = Vm_Fast(ctx);
    VM_DISPATCH_NEXT();
}

general : {
    // The zero handler word ends the stream.
    VM_HANDLER h = Parser_Handler(ip);
    if (!h) goto done;
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    h(ctx, ip + 2, ip[1]);
    goto handled;
}
handled : {
    // Too much work on texts or values ends the whole run, as the budget does.
    if (__builtin_expect(ctx->meter.exceeded, 0)) ctx->steps = 0;
    f.base = ctx->registerBase;
    f.count = ctx->registerCount;
    f.top = ctx->valueTop;
    Vm_FastMeasure(f);
    steps = ctx->steps;
    i64 jump = ctx->jump;
    if (jump) {
        ctx->jump = 0;
        if (jump == VM_ABORT) goto exhausted;
    }
    if (--steps < 1) goto exhausted;
    if (Parser_Handler(ip) == Vm_Return) goto done;
    // Offsets may be negative: step in signed arithmetic.
    i64 words = i64(ip[1]) + 2 + jump;
    ip += words;
    VM_DISPATCH_NEXT();
}
#undef VM_BINARY_CASE
#undef VM_NEXT
#undef VM_DISPATCH_NEXT

// The end of the running code, cut short (exhausted, aborted) or not (done).
// When it is a call this loop made, the caller goes on after it.
exhausted:
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    if (ctx->callDepth == callerDepth) return true;
    Vm_ReturnToCaller(ctx, true, &ip, &dispatch);
    f = Vm_Fast(ctx);
    goto handled;
done:
    if (ctx->callDepth > callerDepth && f.count) {
        // A call this loop made returns a result that already starts at its
        // caller's value top: the caller takes it as it is (what
        // Vm_LeaveCall does), then the call instruction counts its step.
        PARSER_CALL* frame = &ctx->calls[ctx->callDepth - 1];
        u64 e = f.base[f.count - 1];
        if (Vm_EntryFirst(e) == frame->top) {
            if (f.top > ctx->highWater) ctx->highWater = f.top;
            f.base = frame->base;
            f.base[frame->count] = e;
            f.count = frame->count + 1;
            f.top = frame->top + Vm_EntryLength(e);
            f.countLimit = VM_REGISTER_LIMIT - u32(f.base - ctx->indexStack);
            Vm_FastMeasure(f);
            ctx->registerBase = f.base;
            ctx->blockDepth = frame->blockDepth;
            ctx->currentScope = frame->scope;
            frame->code->activeCalls--;
            ctx->callDepth--;
            ip = frame->ip;
            dispatch = frame->dispatch;
            if (__builtin_expect(ctx->meter.exceeded, 0)) steps = 0;
            if (--steps < 1) goto exhausted;
            i64 words = i64(ip[1]) + 2;
            ip += words;
            goto* Vm_LabelAt(ip, dispatch);
        }
    }
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    if (ctx->callDepth == callerDepth) return false;
    Vm_ReturnToCaller(ctx, false, &ip, &dispatch);
    f = Vm_Fast(ctx);
    goto handled;
}

const void* const* Vm_DispatchLabels()
{
    // Asked once, whichever thread decodes first.
    static void* const* const table = [] {
        Vm_RunCode(nullptr, nullptr);
        return Vm_Labels;
    }();
    return table;
}

// ---- Calls ---------------------------------------------------------------------------

// Starts a call of the symbol named by the call operands ops: gives the code
// to run, its frame filled and the callee's register window in place, or
// null when the call was refused (its result 0 pushed) or aborts the caller.
static CODE_BLOCK* Vm_EnterCall(PARSER* ctx, u64* ops, u64 n)
{
    SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
    SYMBOL* symbol = node->owner ? node->owner->symbol : nullptr;
    u32 args = n >= 4 ? u32(n - 4) : 0;
    u64* argRegs = ops + 4;

    // The caller needs room for the argument entries and, afterwards, for the
    // result register with at least one value.
    if (!Vm_HasRoom(ctx, args + 1, 1)) {
        Vm_Abort(ctx);
        return nullptr;
    }
    CODE_BLOCK* code = symbol ? &symbol->code : nullptr;
    u64* ip = code ? code->instructions : nullptr;
    if (!symbol || !(symbol->flags & SYMBOL_FUNCTION) || !ip || !ip[0] || code->activeCalls >= VM_MAX_ACTIVE_CALLS ||
        ctx->callDepth >= VM_MAX_CALL_DEPTH) {
        Vm_PushInt(ctx, 0);
        return nullptr;
    }

    PARSER_CALL* frame = &ctx->calls[ctx->callDepth];
    frame->base = ctx->registerBase;
    frame->scope = ctx->currentScope;
    frame->code = code;
    frame->count = ctx->registerCount;
    frame->top = ctx->valueTop;
    frame->blockDepth = ctx->blockDepth;

    // The run pseudo-symbol belongs to no scope: a top-level run keeps the
    // scope Parser_Run chose.
    if (SCOPE* scope = Symbol_Scope(symbol)) ctx->currentScope = scope;
    code->activeCalls++;
    ctx->callDepth++;

    // The callee's register i is argument i: the entries (not the values) are
    // copied above the caller's registers and the window moves up.
    u64* base = frame->base;
    for (u32 i = 0; i < args; i++) base[frame->count + i] = base[argRegs[i]];
    ctx->registerBase = base + frame->count;
    ctx->registerCount = args;
    ctx->jump = 0;
    return code;
}

// Ends the innermost call after its code returned (aborted false) or was
// cut short (aborted true): its last register, or 0 when it was cut short,
// becomes one new register of the caller.
static void Vm_LeaveCall(PARSER* ctx, bool aborted)
{
    PARSER_CALL* frame = &ctx->calls[ctx->callDepth - 1];
    ctx->jump = 0;
    if (!aborted && ctx->registerCount == 0) Vm_PushInt(ctx, 0);
    if (!aborted && ctx->jump == VM_ABORT) aborted = true;
    Vm_RaiseHighWater(ctx);
    if (!aborted) {
        u64 e = ctx->registerBase[ctx->registerCount - 1];
        u32 first = Vm_EntryFirst(e), length = Vm_EntryLength(e);
        u32 top = frame->top;
        if (u64(top) + length > VM_VALUE_LIMIT) {
            aborted = true;
        } else {
            // Moving up from the bottom is safe for overlapping runs: every
            // destination lies below its source or was already moved from.
            if (first != top)
                for (u32 k = 0; k < length; k++) Parser_MoveValue(&ctx->values[top + k], &ctx->values[first + k]);
            ctx->registerBase = frame->base;
            frame->base[frame->count] = Vm_MakeEntry(top, length);
            ctx->registerCount = frame->count + 1;
            ctx->valueTop = top + length;
        }
    }
    if (aborted) {
        ctx->jump = 0;
        ctx->registerBase = frame->base;
        ctx->registerCount = frame->count;
        ctx->valueTop = frame->top;
        Vm_PushInt(ctx, 0); // room was checked before the call
    }
    ctx->blockDepth = frame->blockDepth;
    ctx->currentScope = frame->scope;
    frame->code->activeCalls--;
    ctx->callDepth--;
}

// Starts the call instruction at ip for the run loop: the code it is to go
// on with, its frame keeping where the caller goes on; or null when the call
// is over (refused, aborted, or run through the handler's path because its
// code was not decoded).
static const CODE_BLOCK* Vm_StartCall(PARSER* ctx, u64* ip, intptr_t labels)
{
    CODE_BLOCK* code = Vm_EnterCall(ctx, ip + 2, ip[1]);
    if (!code) return nullptr;
    if (!code->opcodes || !code->dispatch) {
        Vm_LeaveCall(ctx, Vm_RunCode(ctx, code));
        return nullptr;
    }
    PARSER_CALL* frame = &ctx->calls[ctx->callDepth - 1];
    frame->ip = ip;
    frame->dispatch = labels;
    return code;
}

// Ends a call the run loop made and gives back its call instruction.
static void Vm_ReturnToCaller(PARSER* ctx, bool aborted, u64** ip, intptr_t* labels)
{
    PARSER_CALL* frame = &ctx->calls[ctx->callDepth - 1];
    *ip = frame->ip;
    *labels = frame->dispatch;
    Vm_LeaveCall(ctx, aborted);
}

// The handler, for calls the run loop does not make itself (from built-ins,
// Parser_Run and code that was not decoded).
void Vm_Call(PARSER* ctx, u64* ops, u64 n)
{
    if (CODE_BLOCK* code = Vm_EnterCall(ctx, ops, n)) Vm_LeaveCall(ctx, Vm_RunCode(ctx, code));
}

void Vm_Return(PARSER*, u64*, u64) {}

// ---- Parser_Run ------------------------------------------------------------------------

SCRIPT_VALUE* Parser_Run(PARSER* ctx, CODE_BLOCK* block, u32* outCount, const SCRIPT_VALUE* args, const u32* counts,
                         u32 n)
{
    u32 dummy;
    if (!outCount) outCount = &dummy;
    ctx->currentScope = block && block->owner ? Symbol_Scope(block->owner) : nullptr;
    ctx->steps = VM_STEP_BUDGET;
    VALUE_METER* outerMeter = Vm_StartMeter(ctx);

    if (!block || !block->instructions || !block->instructions[0]) {
        Parser_SetValueMeter(outerMeter);
        *outCount = 1;
        Parser_SetInt(&ctx->values[0], 0);
        return &ctx->values[0];
    }
    if (block->constant) {
        // The code holds its result: one push of constant values.
        Parser_SetValueMeter(outerMeter);
        *outCount = u32(block->instructions[1] * 8 / 24);
        return reinterpret_cast<SCRIPT_VALUE*>(block->instructions + 2);
    }

    ctx->registerCount = 0;
    ctx->valueTop = 0;
    ctx->highWater = 0;
    ctx->registerBase = ctx->indexStack;
    ctx->jump = 0;

    SYMBOL* run = Vm_RunSymbol();
    run->flags = SYMBOL_FUNCTION;
    run->code.instructions = block->instructions;
    run->code.opcodes = block->opcodes;
    run->code.dispatch = block->dispatch;
    run->arity = n;

    // Operands of the call: the reference node, then argument registers 0 to n - 1.
    u64 ops[4 + PARSER_INDEX_STACK];
    bool fits = n <= VM_REGISTER_LIMIT / 2 - 1;
    const SCRIPT_VALUE* next = args;
    for (u32 i = 0; fits && i < n; i++) {
        u32 c = counts ? counts[i] : 0;
        if (c == 0 || !next) {
            Vm_PushInt(ctx, 0);
        } else if (SCRIPT_VALUE* v = Vm_NewRun(ctx, c)) {
            for (u32 k = 0; k < c; k++) Parser_CopyValue(&v[k], &next[k]);
            next += c;
        }
        fits = ctx->jump != VM_ABORT;
        ops[4 + i] = i;
    }
    if (fits) {
        SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
        node->owner = nullptr;
        node->prev = node->next = nullptr;
        node->block = nullptr;
        List_Append<SYMBOL_REFS, SYMBOL_REF>(&run->references, node);
        Vm_Call(ctx, ops, 4 + n);
        List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
        fits = ctx->jump != VM_ABORT && ctx->registerCount == n + 1;
    }
    if (!fits || ctx->meter.exceeded) {
        // Arguments that do not fit, or too much work: the run yields the integer 0.
        ctx->jump = 0;
        Vm_RaiseHighWater(ctx);
        ctx->registerCount = 0;
        ctx->valueTop = 0;
        Vm_PushInt(ctx, 0);
    }
    run->code.instructions = nullptr;
    run->code.opcodes = nullptr;
    run->code.dispatch = nullptr;

    Parser_SetValueMeter(outerMeter);
    // Values left above the result by calls and blocks are released now.
    Vm_RaiseHighWater(ctx);
    for (u32 k = ctx->highWater; k-- > ctx->valueTop;) Parser_ResetValue(&ctx->values[k]);
    ctx->highWater = ctx->valueTop;

    // The result is the last register: register 0 without arguments, the
    // register after the arguments otherwise.
    u64 e = ctx->indexStack[ctx->registerCount - 1];
    *outCount = Vm_EntryLength(e);
    return &ctx->values[Vm_EntryFirst(e)];
}

// ---- Blocks and jumps ------------------------------------------------------------------

void Vm_Enter(PARSER* ctx, u64*, u64)
{
    if (ctx->blockDepth >= PARSER_BLOCK_STATES) {
        Vm_Abort(ctx);
        return;
    }
    ctx->blockStates[ctx->blockDepth++] = (u64(ctx->registerCount) << 32) | ctx->valueTop;
}

void Vm_Restore(PARSER* ctx, u64*, u64)
{
    if (!ctx->blockDepth) return;
    Vm_RaiseHighWater(ctx);
    u64 s = ctx->blockStates[ctx->blockDepth - 1];
    ctx->registerCount = u32(s >> 32);
    ctx->valueTop = u32(s);
}

void Vm_Leave(PARSER* ctx, u64* ops, u64 n)
{
    if (!ctx->blockDepth) return;
    Vm_Restore(ctx, ops, n);
    ctx->blockDepth--;
}

static i64 Vm_Offset(u64 word) { return i64(i32(u32(word))); }

void Vm_Jump(PARSER* ctx, u64* ops, u64) { ctx->jump = Vm_Offset(ops[0]); }

void Vm_JumpIfZero(PARSER* ctx, u64* ops, u64)
{
    u32 length;
    SCRIPT_VALUE* v = Vm_Register(ctx, ops[0], &length);
    for (u32 k = 0; k < length; k++)
        if (u32(v[k].payload)) {
            ctx->jump = 0;
            return;
        }
    ctx->jump = Vm_Offset(ops[1]);
}

void Vm_JumpIfAllSet(PARSER* ctx, u64* ops, u64)
{
    u32 length;
    SCRIPT_VALUE* v = Vm_Register(ctx, ops[0], &length);
    for (u32 k = 0; k < length; k++)
        if (!u32(v[k].payload)) {
            ctx->jump = 0;
            return;
        }
    ctx->jump = Vm_Offset(ops[1]);
}
