// Expressions: assignments, the ternary, the binary levels, unary operators,
// primaries (literals, names, calls, array literals, indexing) and lists.
#include <cstring>

#include "script/compile_local.h"
#include "script/operators.h"

static u64 Compile_FloatWord(float f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The index register of a whole-target assignment: the float -1.0.
static u32 Compile_PushFloat(PARSER* ctx, float f)
{
    u64* w = Compile_Emit(ctx, Vm_PushFloats, 1);
    w[0] = Compile_FloatWord(f);
    return Compile_NewRegister(ctx);
}

// Emits the assignment of value to the target with an operator index (0 to
// 12) and gives its result register.
static u32 Compile_EmitAssign(PARSER* ctx, const PARSER_TARGET* t, u32 value, u32 op)
{
    if (!t->symbol) {
        u64* w = Compile_Emit(ctx, Vm_AssignLocal, 4);
        w[0] = t->local;
        w[1] = t->index;
        w[2] = value;
        w[3] = op;
    } else {
        u64* w = Compile_Emit(ctx, Vm_AssignSymbol, 7);
        w[0] = u64(reinterpret_cast<uintptr_t>(t->symbol));
        w[1] = w[2] = w[3] = 0; // the rest of the reference node, filled when the code is linked
        w[4] = t->index;
        w[5] = value;
        w[6] = op;
    }
    return Compile_NewRegister(ctx);
}

// A unary operator on a register: folded when the operand is constant.
static i32 Compile_Unary(PARSER* ctx, VM_HANDLER handler, u32 r, u32 rc, u32* reg, u32* constant)
{
    if (rc) {
        u64 ops[1] = {r};
        if (!Compile_Fold(ctx, handler, ops, 1, r, ctx->emit)) return 0;
        *reg = r;
        *constant = 1;
        return 1;
    }
    u64* w = Compile_Emit(ctx, handler, 1);
    w[0] = r;
    *reg = Compile_NewRegister(ctx);
    *constant = 0;
    return 1;
}

// ---- Targets and assignments -----------------------------------------------------------

// The token after the target that would start at t (a name and at most one
// bracketed index), or null when no target can start there. A target the
// parser accepts always ends at the square bracket matching its opening one,
// so this tells, without parsing the target, whether an assignment operator
// or an increment follows it: the target is tried only then, and every text
// is parsed once.
static const PARSER_TOKEN* Compile_AfterTarget(const PARSER_TOKEN* t)
{
    if (!t || t->kind != T_IDENTIFIER) return nullptr;
    const PARSER_TOKEN* n = t->next;
    if (n && n->kind == T_PONCTUATION && n->value == P_BRACKET_OPEN) n = n->match ? n->match->next : nullptr;
    return n;
}
static bool Compile_TargetThen(const PARSER_TOKEN* t, u32 kind)
{
    const PARSER_TOKEN* after = Compile_AfterTarget(t);
    return after && after->kind == kind;
}

// Parser_ParseTarget, remembering a failure at its first token: a target
// whose index is no single expression ("a[i, j] = 1") is then parsed as an
// expression instead, and nested ones would otherwise be tried again at every
// level. Skipping a repeat loses no message: every caller goes on with an
// alternative that checks the same token first.
static i32 Compile_TryTarget(PARSER* ctx, PARSER_TARGET* target)
{
    PARSER_TOKEN* at = ctx->compile->token;
    if (at && at->targetFailed == ctx->compile->names) return 0;
    if (Parser_ParseTarget(ctx, target)) return 1;
    if (at && !ctx->compile->fatal) at->targetFailed = ctx->compile->names;
    return 0;
}

i32 Parser_ParseTarget(PARSER* ctx, PARSER_TARGET* target)
{
    PARSER_TOKEN* name = Parser_Expect(ctx, T_IDENTIFIER, -1);
    if (!name) return 0;
    target->symbol = nullptr;
    if (!Compile_FindLocal(ctx, name->text.text, &target->local)) {
        SYMBOL* s = Compile_FindSymbol(ctx, name->text.text);
        if (!s || (s->flags & (SYMBOL_FUNCTION | SYMBOL_READONLY))) return 0;
        target->symbol = s;
    }
    if (Parser_Expect(ctx, T_PONCTUATION, P_BRACKET_OPEN)) {
        u32 r, rc;
        if (!Parser_ParseTernary(ctx, &r, &rc)) return 0;
        if (!Parser_Expect(ctx, T_PONCTUATION, P_BRACKET_CLOSE)) return 0;
        if (rc) Parser_EmitConstant(ctx, r);
        target->index = r;
    } else {
        target->index = Compile_PushFloat(ctx, -1.0f);
    }
    return !ctx->compile->fatal;
}

i32 Parser_ParseAssignment(PARSER* ctx, u32* reg, u32* constant)
{
    if (ctx->compile->fatal) return 0;
    COMPILE_MARK m = Compile_Mark(ctx);
    PARSER_TARGET t;
    if (Compile_TargetThen(ctx->compile->token, T_ASSIGNMENT) && Compile_TryTarget(ctx, &t))
        if (PARSER_TOKEN* op = Parser_Expect(ctx, T_ASSIGNMENT, -1)) {
            u32 v, vc;
            if (Parser_ParseTernary(ctx, &v, &vc)) {
                if (vc) Parser_EmitConstant(ctx, v);
                *reg = Compile_EmitAssign(ctx, &t, v, op->value);
                *constant = 0;
                return !ctx->compile->fatal;
            }
        }
    Compile_Restore(ctx, m);
    return Parser_ParseTernary(ctx, reg, constant);
}

// ---- Ternary and binary operators ------------------------------------------------------

i32 Parser_ParseTernary(PARSER* ctx, u32* reg, u32* constant)
{
    u32 c, cc;
    if (!Parser_ParseBinary(ctx, T_OR, &c, &cc)) return 0;
    PARSER_TOKEN* q = Compile_Check(ctx, T_PONCTUATION, P_QUESTION);
    if (!q) {
        *reg = c;
        *constant = cc;
        return 1;
    }
    ctx->compile->token = q->next;
    u8* start = ctx->emit;
    // Constants are written out as soon as run-time code may follow them, so
    // that run-time registers are numbered as they are here.
    if (cc) Parser_EmitConstant(ctx, c);
    u32 a, ac, b, bc;
    if (!Parser_ParseAssignment(ctx, &a, &ac)) return 0;
    if (ac) Parser_EmitConstant(ctx, a);
    if (!Parser_Expect(ctx, T_PONCTUATION, P_COLON)) return 0;
    if (!Parser_ParseTernary(ctx, &b, &bc)) return 0;
    if (cc && ac && bc) {
        u64 ops[3] = {c, a, b};
        if (!Compile_Fold(ctx, Vm_Select, ops, 3, c, start)) return 0;
        *reg = c;
        *constant = 1;
        return 1;
    }
    if (bc) Parser_EmitConstant(ctx, b);
    u64* w = Compile_Emit(ctx, Vm_Select, 3);
    w[0] = c;
    w[1] = a;
    w[2] = b;
    *reg = Compile_NewRegister(ctx);
    *constant = 0;
    return !ctx->compile->fatal;
}

// The operation code of an operator token of a binary level.
static u32 Compile_BinaryCode(u32 level, u32 index)
{
    switch (level) {
    case T_OR: return OP_OR;
    case T_AND: return OP_AND;
    case T_BOR: return OP_BOR;
    case T_XOR: return OP_XOR;
    case T_BAND: return OP_BAND;
    case T_EQUALITY: return index == 0 ? OP_EQ : OP_NE;
    case T_RELATIVE: {
        static const u32 codes[4] = {OP_LE, OP_GE, OP_LT, OP_GT};
        return codes[index & 3];
    }
    case T_SHIFT: return index == 0 ? OP_SHL : OP_SHR;
    case T_ADD: return index == 0 ? OP_ADD : OP_SUB;
    default: {
        static const u32 codes[4] = {OP_MUL, OP_DIV, OP_MOD, OP_POW};
        return codes[index & 3];
    }
    }
}

static i32 Compile_Operand(PARSER* ctx, u32 level, u32* reg, u32* constant)
{
    return level >= T_MUL ? Parser_ParseUnary(ctx, reg, constant) : Parser_ParseBinary(ctx, level + 1, reg, constant);
}

// Levels 9 (||) to 18 (* / % ^), all left-associative.
i32 Parser_ParseBinary(PARSER* ctx, u32 level, u32* reg, u32* constant)
{
    u32 a, ac;
    if (!Compile_Operand(ctx, level, &a, &ac)) return 0;
    for (;;) {
        PARSER_TOKEN* op = Compile_Check(ctx, level, -1);
        if (!op) break;
        ctx->compile->token = op->next;
        u32 code = Compile_BinaryCode(level, op->value);
        u8* start = ctx->emit;
        if (ac) Parser_EmitConstant(ctx, a);
        u32 b, bc;
        if (!Compile_Operand(ctx, level, &b, &bc)) return 0;
        if (ac && bc) {
            u64 ops[2] = {a, b};
            if (!Compile_Fold(ctx, Vm_BinaryHandlers[code], ops, 2, a, start)) return 0;
            continue;
        }
        if (bc) Parser_EmitConstant(ctx, b);
        u64* w = Compile_Emit(ctx, Vm_BinaryHandlers[code], 2);
        w[0] = a;
        w[1] = b;
        a = Compile_NewRegister(ctx);
        ac = 0;
    }
    *reg = a;
    *constant = ac;
    return !ctx->compile->fatal;
}

// ---- Unary operators -------------------------------------------------------------------

static i32 Compile_ParseUnary(PARSER* ctx, u32* reg, u32* constant)
{
    COMPILE_MARK m = Compile_Mark(ctx);
    if (PARSER_TOKEN* inc = Parser_Expect(ctx, T_INC, -1)) {
        // ++x adds the float 1.0, so an integer becomes a float.
        PARSER_TARGET t;
        if (Compile_TryTarget(ctx, &t)) {
            u32 one = Compile_PushFloat(ctx, 1.0f);
            *reg = Compile_EmitAssign(ctx, &t, one, inc->value == 0 ? 4 : 5);
            *constant = 0;
            return !ctx->compile->fatal;
        }
        Compile_Restore(ctx, m);
    }
    u32 r, rc;
    if (Parser_Expect(ctx, T_UNARY, -1)) {
        if (Parser_ParseUnary(ctx, &r, &rc)) return Compile_Unary(ctx, Vm_Not, r, rc, reg, constant);
        Compile_Restore(ctx, m);
    }
    if (Parser_Expect(ctx, T_ADD, 0)) {
        if (Parser_ParseUnary(ctx, reg, constant)) return 1;
        Compile_Restore(ctx, m);
    }
    if (Parser_Expect(ctx, T_ADD, 1)) {
        if (Parser_ParseUnary(ctx, &r, &rc)) return Compile_Unary(ctx, Vm_Negate, r, rc, reg, constant);
        Compile_Restore(ctx, m);
    }
    return Parser_ParsePrimary(ctx, reg, constant);
}

i32 Parser_ParseUnary(PARSER* ctx, u32* reg, u32* constant)
{
    if (ctx->compile->fatal) return 0;
    if (ctx->compile->depth >= COMPILE_MAX_NESTING) {
        Compile_Fail(ctx, "Script is nested too deeply");
        return 0;
    }
    ctx->compile->depth++;
    i32 ok = Compile_ParseUnary(ctx, reg, constant);
    ctx->compile->depth--;
    return ok;
}

// ---- Primaries -------------------------------------------------------------------------

// name "(" [list] ")": the call of a native built-in or a script function.
__attribute__((noinline)) static i32 Compile_Call(PARSER* ctx, SYMBOL* s, u32* reg, u32* constant)
{
    if (!s || !(s->flags & SYMBOL_FUNCTION)) return 0;
    u32 regs[COMPILE_MAX_LIST];
    u32 n = 0, allConstant = 1;
    u8* start = ctx->emit;
    u32 first = ctx->registerCount;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_CLOSE)) {
        if (!Parser_ParseList(ctx, regs, &n, &allConstant)) return 0;
        if (!Parser_Expect(ctx, T_PONCTUATION, P_CLOSE)) return 0;
    }
    if (n != s->arity) return 0;
    if (s->handler) {
        if (s->flags & SYMBOL_VOLATILE) Compile_MarkVolatile(ctx);
        if ((s->flags & SYMBOL_PURE) && allConstant) {
            u64 ops[COMPILE_MAX_LIST];
            for (u32 i = 0; i < n; i++) ops[i] = regs[i];
            if (!Compile_Fold(ctx, s->handler, ops, n, first, start)) return 0;
            *reg = first;
            *constant = 1;
            return 1;
        }
        if (allConstant) Compile_EmitConstants(ctx, regs, n);
        u64* w = Compile_Emit(ctx, s->handler, n);
        for (u32 i = 0; i < n; i++) w[i] = regs[i];
    } else {
        if (allConstant) Compile_EmitConstants(ctx, regs, n);
        u64* w = Compile_Emit(ctx, Vm_Call, 4 + n);
        w[0] = u64(reinterpret_cast<uintptr_t>(s));
        w[1] = w[2] = w[3] = 0; // the rest of the reference node, filled when the code is linked
        for (u32 i = 0; i < n; i++) w[4 + i] = regs[i];
    }
    *reg = Compile_NewRegister(ctx);
    *constant = 0;
    return !ctx->compile->fatal;
}

// A name as a value: a local, or a symbol that is not a function.
static i32 Compile_Name(PARSER* ctx, const char* name, u32* reg, u32* constant)
{
    u32 local;
    if (Compile_FindLocal(ctx, name, &local)) {
        u64* w = Compile_Emit(ctx, Vm_Copy, 1);
        w[0] = local;
    } else {
        SYMBOL* s = Compile_FindSymbol(ctx, name);
        if (!s || (s->flags & SYMBOL_FUNCTION)) return 0;
        u64* w = Compile_Emit(ctx, Vm_ReadSymbol, 4);
        w[0] = u64(reinterpret_cast<uintptr_t>(s));
        w[1] = w[2] = w[3] = 0;
        if (s->flags & SYMBOL_VOLATILE) Compile_MarkVolatile(ctx);
    }
    *reg = Compile_NewRegister(ctx);
    *constant = 0;
    return !ctx->compile->fatal;
}

// "{" list "}" after the brace: folded when every item is constant. Kept out
// of Parser_ParsePrimary so that its arrays are not on the stack of every
// nested expression.
__attribute__((noinline)) static i32 Compile_ArrayLiteral(PARSER* ctx, u32* reg, u32* constant)
{
    u32 regs[COMPILE_MAX_LIST], n, allConstant;
    u8* start = ctx->emit;
    if (!Parser_ParseList(ctx, regs, &n, &allConstant) || !Parser_Expect(ctx, T_PONCTUATION, P_BRACE_CLOSE)) return 0;
    u64 ops[COMPILE_MAX_LIST];
    for (u32 k = 0; k < n; k++) ops[k] = regs[k];
    if (allConstant) {
        if (!Compile_Fold(ctx, Vm_MakeArray, ops, n, regs[0], start)) return 0;
        *reg = regs[0];
        *constant = 1;
        return 1;
    }
    u64* w = Compile_Emit(ctx, Vm_MakeArray, n);
    for (u32 k = 0; k < n; k++) w[k] = ops[k];
    *reg = Compile_NewRegister(ctx);
    *constant = 0;
    return !ctx->compile->fatal;
}

// "[" list "]" after a primary (the bracket taken): folded when the base and
// every index are constant.
__attribute__((noinline)) static i32 Compile_IndexSuffix(PARSER* ctx, u32* reg, u32* constant)
{
    u32 r = *reg;
    u8* start = ctx->emit;
    if (*constant) Parser_EmitConstant(ctx, r);
    u32 regs[COMPILE_MAX_LIST], n, allConstant;
    if (!Parser_ParseList(ctx, regs, &n, &allConstant)) return 0;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_BRACKET_CLOSE)) return 0;
    u64 ops[COMPILE_MAX_LIST + 1];
    ops[0] = r;
    for (u32 k = 0; k < n; k++) ops[k + 1] = regs[k];
    if (*constant && allConstant) return Compile_Fold(ctx, Vm_Index, ops, n + 1, r, start);
    if (allConstant) Compile_EmitConstants(ctx, regs, n);
    u64* w = Compile_Emit(ctx, Vm_Index, n + 1);
    for (u32 k = 0; k <= n; k++) w[k] = ops[k];
    *reg = Compile_NewRegister(ctx);
    *constant = 0;
    return !ctx->compile->fatal;
}

i32 Parser_ParsePrimary(PARSER* ctx, u32* reg, u32* constant)
{
    if (ctx->compile->fatal) return 0;
    COMPILE_MARK m = Compile_Mark(ctx);

    // target "++" or "--": the old value; x++ adds the integer 1.
    PARSER_TARGET t;
    if (Compile_TargetThen(ctx->compile->token, T_INC) && Compile_TryTarget(ctx, &t))
        if (PARSER_TOKEN* inc = Parser_Expect(ctx, T_INC, -1)) {
            u64* w = Compile_Emit(ctx, Vm_PushValues, 3);
            SCRIPT_VALUE one;
            Parser_InitValue(&one);
            Parser_SetInt(&one, 1);
            std::memcpy(w, &one, sizeof one);
            u32 value = Compile_NewRegister(ctx);
            *reg = Compile_EmitAssign(ctx, &t, value, inc->value == 0 ? 11 : 12);
            *constant = 0;
            return !ctx->compile->fatal;
        }
    Compile_Restore(ctx, m);

    u32 r = 0, rc = 0;
    bool found = false;
    if (PARSER_TOKEN* f = Parser_Expect(ctx, T_FLOATCONSTANT, -1)) {
        float value;
        std::memcpy(&value, &f->value, 4);
        if (SCRIPT_VALUE* v = Compile_NewConstant(ctx, &r)) Parser_SetFloat(v, value);
        rc = 1;
        found = true;
    } else if (PARSER_TOKEN* i = Parser_Expect(ctx, T_INTCONSTANT, -1)) {
        if (SCRIPT_VALUE* v = Compile_NewConstant(ctx, &r)) Parser_SetInt(v, i32(i->value));
        rc = 1;
        found = true;
    } else if (PARSER_TOKEN* s = Parser_Expect(ctx, T_STRING, -1)) {
        // The text in whole words with at least one zero byte after it.
        u32 length = s->text.length;
        u32 words = length / 8 + 1;
        u64* w = Compile_Emit(ctx, Vm_PushText, words);
        std::memset(w, 0, words * 8);
        std::memcpy(w, s->text.text, length);
        *reg = Compile_NewRegister(ctx);
        *constant = 0;
        return !ctx->compile->fatal;
    }
    if (!found && Parser_Expect(ctx, T_PONCTUATION, P_OPEN)) {
        if (Parser_ParseAssignment(ctx, &r, &rc) && Parser_Expect(ctx, T_PONCTUATION, P_CLOSE))
            found = true;
        else
            Compile_Restore(ctx, m);
    }
    if (!found && Parser_Expect(ctx, T_PONCTUATION, P_BRACE_OPEN)) {
        if (Compile_ArrayLiteral(ctx, &r, &rc))
            found = true;
        else if (ctx->compile->fatal)
            return 0;
        else
            Compile_Restore(ctx, m);
    }
    if (!found)
        if (PARSER_TOKEN* name = Parser_Expect(ctx, T_IDENTIFIER, -1)) {
            if (Parser_Expect(ctx, T_PONCTUATION, P_OPEN) &&
                Compile_Call(ctx, Compile_FindSymbol(ctx, name->text.text), &r, &rc))
                found = true;
            else
                Compile_Restore(ctx, m);
        }
    if (!found)
        if (PARSER_TOKEN* name = Parser_Expect(ctx, T_IDENTIFIER, -1)) {
            if (Compile_Name(ctx, name->text.text, &r, &rc))
                found = true;
            else
                Compile_Restore(ctx, m);
        }
    if (!found || ctx->compile->fatal) return 0;

    // One bracketed index list may follow.
    if (Parser_Expect(ctx, T_PONCTUATION, P_BRACKET_OPEN) && !Compile_IndexSuffix(ctx, &r, &rc)) return 0;
    *reg = r;
    *constant = rc;
    return !ctx->compile->fatal;
}

i32 Parser_ParseList(PARSER* ctx, u32* regs, u32* count, u32* allConstant)
{
    u8* start = ctx->emit;
    *count = 0;
    *allConstant = 1;
    for (;;) {
        if (*count == COMPILE_MAX_LIST) return 0;
        u32 r, rc;
        if (!Parser_ParseAssignment(ctx, &r, &rc)) return 0;
        if (rc)
            Parser_EmitConstant(ctx, r);
        else
            *allConstant = 0;
        regs[(*count)++] = r;
        if (!Parser_Expect(ctx, T_PONCTUATION, P_COMMA)) break;
    }
    if (*allConstant) ctx->emit = start;
    return !ctx->compile->fatal;
}
