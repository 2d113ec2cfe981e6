// The run loop: calls of script functions, Parser_Run, and the block and jump
// instructions that the compiler brackets branches and loops with.
#include "script/vm.h"
#include "script/vm_local.h"

static void Vm_RaiseHighWater(PARSER* ctx)
{
    if (ctx->valueTop > ctx->highWater) ctx->highWater = ctx->valueTop;
}

// ---- The run loop ----------------------------------------------------------------------

// Dispatch of the instructions the loop runs in place: a table of labels
// indexed by a multiplicative hash of the handler word. Each label checks
// that the handler is its own and otherwise takes the general path, so a
// handler word that shares a slot, or the zero that ends a stream, is still
// run right. Every in-place instruction ends with its own jump through the
// table; those jumps predict well, since the handler chain of a loop body
// repeats.
constexpr u32 VM_SLOT_BITS = 8;

struct VM_DISPATCH {
    u64 factor;
    void* labels[1u << VM_SLOT_BITS];
};

static inline u32 Vm_Slot(u64 factor, VM_HANDLER h) { return u32((uintptr_t(h) * factor) >> (64 - VM_SLOT_BITS)); }

// Finds a factor under which the handlers fall into distinct slots (a clash
// would only send one of them down the general path).
static VM_DISPATCH Vm_BuildDispatch(const VM_HANDLER* handlers, void* const* labels, u32 count, void* general)
{
    VM_DISPATCH d;
    for (u32 attempt = 0; attempt < 256; attempt++) {
        d.factor = 0x9E3779B97F4A7C15ull + 2ull * attempt * 0x632BE59BD9B4E019ull;
        for (void*& l : d.labels) l = general;
        bool clash = false;
        for (u32 i = 0; i < count && !clash; i++) {
            void*& l = d.labels[Vm_Slot(d.factor, handlers[i])];
            clash = l != general;
            l = labels[i];
        }
        if (!clash) return d;
    }
    for (void*& l : d.labels) l = general;
    return d;
}

// The value operation of a comparison handler.
static inline bool Vm_CompareCode(VM_HANDLER h, u32* code)
{
    if (h == Vm_Less)
        *code = OP_LT;
    else if (h == Vm_LessEqual)
        *code = OP_LE;
    else if (h == Vm_Greater)
        *code = OP_GT;
    else if (h == Vm_GreaterEqual)
        *code = OP_GE;
    else if (h == Vm_Equal)
        *code = OP_EQ;
    else if (h == Vm_NotEqual)
        *code = OP_NE;
    else
        return false;
    return true;
}

// Runs a stream from ip until its end or a return (false) or an abort
// (true). The most frequent small instructions run here without a call, in
// their common case, doing exactly what their handlers do; the registers and
// the value top stay in locals meanwhile and are stored back before any
// handler is called. Every instruction, in place or not, counts one step.
static bool Vm_RunCode(PARSER* ctx, u64* ip)
{
    static const VM_HANDLER handlers[] = {
        Vm_Copy,  Vm_PushValues, Vm_PushFloats, Vm_AssignLocal,  Vm_JumpIfZero, Vm_JumpIfAllSet, Vm_Jump,
        Vm_Enter, Vm_Leave,      Vm_Restore,    Vm_Add,          Vm_Sub,        Vm_Mul,          Vm_Div,
        Vm_Less,  Vm_LessEqual,  Vm_Greater,    Vm_GreaterEqual, Vm_Equal,      Vm_NotEqual,
    };
    static void* const labels[] = {
        &&copy,  &&pushValues, &&pushFloats, &&assignLocal,  &&jumpIfZero, &&jumpIfAllSet, &&jump,
        &&enter, &&leave,      &&restore,    &&add,          &&sub,        &&mul,          &&div,
        &&less,  &&lessEqual,  &&greater,    &&greaterEqual, &&equal,      &&notEqual,
    };
    static_assert(sizeof(handlers) / sizeof(*handlers) == sizeof(labels) / sizeof(*labels));
    static const VM_DISPATCH dispatch =
        Vm_BuildDispatch(handlers, labels, sizeof(handlers) / sizeof(*handlers), &&general);

    VM_FAST f = Vm_Fast(ctx);
    i32 steps = ctx->steps;
    bool aborted = false;
    VM_HANDLER h;

#define VM_DISPATCH_NEXT()                                                                                             \
    do {                                                                                                               \
        h = Parser_Handler(ip);                                                                                        \
        goto* dispatch.labels[Vm_Slot(dispatch.factor, h)];                                                            \
    } while (0)
// Moves on by words after an instruction has run; the instruction that
// finds fewer than 2 steps left is the last.
#define VM_NEXT(words)                                                                                                 \
    do {                                                                                                               \
        ip += (words);                                                                                                 \
        if (__builtin_expect(--steps < 1, 0)) goto exhausted;                                                          \
        VM_DISPATCH_NEXT();                                                                                            \
    } while (0)
// The in-place forms take the usual operand count only: the step to the next
// instruction is then a constant, which keeps it off the chain of loads.
#define VM_BINARY_CASE(label, handler, code)                                                                           \
    label:                                                                                                             \
    if (h != handler || ip[1] != 2 || !Vm_QuickBinary(f, ip + 2, code)) goto general;                                  \
    VM_NEXT(4);

    VM_DISPATCH_NEXT();

copy : {
    if (h != Vm_Copy || ip[1] != 1) goto general;
    u64 e = f.base[ip[2]];
    if (u32(e) != 0) goto general;
    // A loop condition: this copy, a push of one constant, their
    // comparison and a jump if zero, run as one when all four would take
    // their in-place paths. Every slot and register is written as the
    // four would write it, and the budget covers all four.
    u32 code;
    // Each word is read only once the words before it show it is there.
    if (steps > 4 && f.room >= 3 && ip[3] == u64(uintptr_t(Vm_PushValues)) && ip[4] == 3 &&
        Vm_CompareCode(Parser_Handler(ip + 8), &code) && ip[9] == 2 && ip[10] == f.count && ip[11] == f.count + 1 &&
        ip[12] == u64(uintptr_t(Vm_JumpIfZero)) && ip[13] == 2 && ip[14] == f.count + 2) {
        u32 first = Vm_EntryFirst(e);
        const SCRIPT_VALUE* a = &f.values[first];
        const SCRIPT_VALUE* b = reinterpret_cast<const SCRIPT_VALUE*>(ip + 5);
        SCRIPT_VALUE* out = &f.values[f.top];
        if (first < f.top && a->type == b->type && (a->type == VALUE_INT || a->type == VALUE_FLOAT) &&
            !(uintptr_t(a->handler) | uintptr_t(b->handler)) && Vm_OwnsNothing(out) && Vm_OwnsNothing(out + 1)) {
            u32 r = Vm_Compare(a, b, code);
            out[1] = *b;
            *out = *a;
            out->type = VALUE_INT;
            out->payload = r;
            u64 entry = Vm_MakeEntry(f.top, 1);
            f.base[f.count] = entry;
            f.base[f.count + 1] = Vm_MakeEntry(f.top + 1, 1);
            f.base[f.count + 2] = entry;
            f.count += 3;
            f.top += 2;
            f.room -= 3;
            steps -= 3;
            if (r) VM_NEXT(16);
            VM_NEXT(16 + i64(i32(u32(ip[15]))));
        }
    }
    if (!Vm_QuickPush(f, &f.values[Vm_EntryFirst(e)])) goto general;
    VM_NEXT(3);
}
pushValues:
    if (h != Vm_PushValues || ip[1] != 3 || !Vm_QuickPush(f, reinterpret_cast<const SCRIPT_VALUE*>(ip + 2)))
        goto general;
    VM_NEXT(5);
pushFloats : {
    if (h != Vm_PushFloats || ip[1] != 1 || !Vm_FastRoom(f)) goto general;
    SCRIPT_VALUE* v = &f.values[f.top];
    if (!Vm_OwnsNothing(v)) goto general;
    // A whole assignment to a local: this push of the index -1.0, a copy
    // of a register or a push of one constant, and the assignment of the
    // two, run as one when the pushes would take their in-place paths;
    // the assignment itself may still need its handler.
    if (steps > 3 && f.room >= 3 && u32(ip[2]) == 0xBF800000u) {
        const SCRIPT_VALUE* src = nullptr;
        const u64* as = nullptr;
        if (ip[3] == u64(uintptr_t(Vm_Copy)) && ip[4] == 1 && ip[5] < f.count) {
            u64 e = f.base[ip[5]];
            if (u32(e) == 0 && Vm_EntryFirst(e) < f.top) src = &f.values[Vm_EntryFirst(e)];
            as = ip + 6;
        } else if (ip[3] == u64(uintptr_t(Vm_PushValues)) && ip[4] == 3) {
            src = reinterpret_cast<const SCRIPT_VALUE*>(ip + 5);
            as = ip + 8;
        }
        if (src && as[0] == u64(uintptr_t(Vm_AssignLocal)) && as[1] == 4 && Vm_BothOwnNothing(v + 1, src)) {
            v->type = VALUE_FLOAT;
            v->payload = 0xBF800000u;
            v[1] = *src;
            f.base[f.count] = Vm_MakeEntry(f.top, 1);
            f.base[f.count + 1] = Vm_MakeEntry(f.top + 1, 1);
            f.count += 2;
            f.top += 2;
            f.room -= 2;
            steps -= 2;
            ip = const_cast<u64*>(as);
            if (!Vm_QuickAssignLocal(f, as + 2)) {
                h = Vm_AssignLocal;
                goto general;
            }
            VM_NEXT(6);
        }
    }
    v->type = VALUE_FLOAT;
    v->payload = u32(ip[2]);
    Vm_FastAdd(f, Vm_MakeEntry(f.top++, 1));
    VM_NEXT(3);
}
assignLocal:
    if (h != Vm_AssignLocal || ip[1] != 4 || !Vm_QuickAssignLocal(f, ip + 2)) goto general;
    VM_NEXT(6);
jumpIfZero : {
    if (h != Vm_JumpIfZero || ip[1] != 2) goto general;
    u64 e = f.base[ip[2]];
    if (u32(e) != 0) goto general;
    if (u32(f.values[Vm_EntryFirst(e)].payload)) VM_NEXT(4);
    VM_NEXT(4 + i64(i32(u32(ip[3]))));
}
jumpIfAllSet : {
    if (h != Vm_JumpIfAllSet || ip[1] != 2) goto general;
    u64 e = f.base[ip[2]];
    if (u32(e) != 0) goto general;
    if (!u32(f.values[Vm_EntryFirst(e)].payload)) VM_NEXT(4);
    VM_NEXT(4 + i64(i32(u32(ip[3]))));
}
jump:
    if (h != Vm_Jump || ip[1] != 1) goto general;
    VM_NEXT(3 + i64(i32(u32(ip[2]))));
enter:
    if (h != Vm_Enter || ip[1] != 0 || ctx->blockDepth >= PARSER_BLOCK_STATES) goto general;
    ctx->blockStates[ctx->blockDepth++] = (u64(f.count) << 32) | f.top;
    VM_NEXT(2);
restore:
    if (h != Vm_Restore || ip[1] != 0) goto general;
    if (u32 depth = ctx->blockDepth) {
        if (f.top > ctx->highWater) ctx->highWater = f.top;
        u64 state = ctx->blockStates[depth - 1];
        f.count = u32(state >> 32);
        f.top = u32(state);
        Vm_FastMeasure(f);
    }
    VM_NEXT(2);
leave:
    if (h != Vm_Leave || ip[1] != 0) goto general;
    if (u32 depth = ctx->blockDepth) {
        if (f.top > ctx->highWater) ctx->highWater = f.top;
        u64 state = ctx->blockStates[depth - 1];
        f.count = u32(state >> 32);
        f.top = u32(state);
        Vm_FastMeasure(f);
        ctx->blockDepth = depth - 1;
    }
    VM_NEXT(2);
    VM_BINARY_CASE(add, Vm_Add, OP_ADD)
    VM_BINARY_CASE(sub, Vm_Sub, OP_SUB)
    VM_BINARY_CASE(mul, Vm_Mul, OP_MUL)
    VM_BINARY_CASE(div, Vm_Div, OP_DIV)
    VM_BINARY_CASE(less, Vm_Less, OP_LT)
    VM_BINARY_CASE(lessEqual, Vm_LessEqual, OP_LE)
    VM_BINARY_CASE(greater, Vm_Greater, OP_GT)
    VM_BINARY_CASE(greaterEqual, Vm_GreaterEqual, OP_GE)
    VM_BINARY_CASE(equal, Vm_Equal, OP_EQ)
    VM_BINARY_CASE(notEqual, Vm_NotEqual, OP_NE)

general : {
    // The zero handler word ends the stream.
    if (!h) goto done;
    u64 n = ip[1];
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    h(ctx, ip + 2, n);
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
        if (jump == VM_ABORT) {
            aborted = true;
            goto done;
        }
    }
    if (--steps < 1) goto exhausted;
    if (h == Vm_Return) goto done;
    // Offsets may be negative: step in signed arithmetic.
    ip += i64(n) + 2 + jump;
    VM_DISPATCH_NEXT();
}
#undef VM_BINARY_CASE
#undef VM_NEXT
#undef VM_DISPATCH_NEXT

exhausted:
    aborted = true;
done:
    Vm_FastStore(ctx, f);
    ctx->steps = steps;
    return aborted;
}

// ---- Calls ---------------------------------------------------------------------------

void Vm_Call(PARSER* ctx, u64* ops, u64 n)
{
    SYMBOL_REF* node = reinterpret_cast<SYMBOL_REF*>(ops);
    SYMBOL* symbol = node->owner ? node->owner->symbol : nullptr;
    u32 args = n >= 4 ? u32(n - 4) : 0;
    u64* argRegs = ops + 4;

    u32 savedCount = ctx->registerCount;
    u32 savedTop = ctx->valueTop;
    u32 savedDepth = ctx->blockDepth;
    u64* savedBase = ctx->registerBase;
    SCOPE* savedScope = ctx->currentScope;

    // The caller needs room for the argument entries and, afterwards, for the
    // result register with at least one value.
    if (!Vm_HasRoom(ctx, args + 1, 1)) {
        Vm_Abort(ctx);
        return;
    }
    CODE_BLOCK* code = symbol ? &symbol->code : nullptr;
    u64* ip = code ? code->instructions : nullptr;
    if (!symbol || !(symbol->flags & SYMBOL_FUNCTION) || !ip || !ip[0] || code->activeCalls >= VM_MAX_ACTIVE_CALLS ||
        ctx->callDepth >= VM_MAX_CALL_DEPTH) {
        Vm_PushInt(ctx, 0);
        return;
    }

    // The run pseudo-symbol belongs to no scope: a top-level run keeps the
    // scope Parser_Run chose.
    if (SCOPE* scope = Symbol_Scope(symbol)) ctx->currentScope = scope;
    code->activeCalls++;
    ctx->callDepth++;

    // The callee's register i is argument i: the entries (not the values) are
    // copied above the caller's registers and the window moves up.
    for (u32 i = 0; i < args; i++) savedBase[savedCount + i] = savedBase[argRegs[i]];
    ctx->registerBase = savedBase + savedCount;
    ctx->registerCount = args;

    ctx->jump = 0;
    bool aborted = Vm_RunCode(ctx, ip);
    ctx->jump = 0;

    if (!aborted && ctx->registerCount == 0) Vm_PushInt(ctx, 0);
    if (!aborted && ctx->jump == VM_ABORT) aborted = true;
    Vm_RaiseHighWater(ctx);
    if (!aborted) {
        u64 e = ctx->registerBase[ctx->registerCount - 1];
        u32 first = Vm_EntryFirst(e), length = Vm_EntryLength(e);
        if (u64(savedTop) + length > VM_VALUE_LIMIT) {
            aborted = true;
        } else {
            // Moving up from the bottom is safe for overlapping runs: every
            // destination lies below its source or was already moved from.
            if (first != savedTop)
                for (u32 k = 0; k < length; k++) Parser_MoveValue(&ctx->values[savedTop + k], &ctx->values[first + k]);
            ctx->registerBase = savedBase;
            savedBase[savedCount] = Vm_MakeEntry(savedTop, length);
            ctx->registerCount = savedCount + 1;
            ctx->valueTop = savedTop + length;
        }
    }
    if (aborted) {
        ctx->jump = 0;
        ctx->registerBase = savedBase;
        ctx->registerCount = savedCount;
        ctx->valueTop = savedTop;
        Vm_PushInt(ctx, 0); // room was checked before the call
    }
    ctx->blockDepth = savedDepth;
    ctx->currentScope = savedScope;
    code->activeCalls--;
    ctx->callDepth--;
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
