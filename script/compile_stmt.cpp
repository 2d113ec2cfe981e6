// Statements: blocks, expression statements, if/else, while, do-while, for,
// decl, break, continue and return. Branches and loops are bracketed with
// enter/leave instructions so that their registers and values are given back
// at run time; the register counter here follows them exactly.
#include <cstring>

#include "script/compile_local.h"

// The offset operand of a jump counts 8-byte words from the end of the jump.
static void Compile_SetJump(u64* operand, const u8* after, const u8* target)
{
    *operand = u64(i64(target - after) / 8);
}

// Emits a jump instruction (condition register first when there is one) and
// gives the address of its offset operand.
static u64* Compile_EmitJump(PARSER* ctx, VM_HANDLER handler, const u32* condition)
{
    // With a condition the register word comes first and the offset second, so the caller gets w +
    // 1. The offset stays 0 until it is patched, and an offset of 0 lands on the word right after
    // the jump.
    u64* w = Compile_Emit(ctx, handler, condition ? 2 : 1);
    if (condition) {
        w[0] = *condition;
        w[1] = 0;
        return w + 1;
    }
    w[0] = 0;
    return w;
}

static void Compile_Emit0(PARSER* ctx, VM_HANDLER handler) { Compile_Emit(ctx, handler, 0); }

// Records a jump whose target is not known yet. after is the end of the jump, because the offset
// counts from there. The patch belongs to the loop's list and ~COMPILE_LOOP deletes it.
static void Compile_AddPatch(PARSER_LOOP* loop, u32 kind, u64* operand, u8* after)
{
    PARSER_PATCH* p = new PARSER_PATCH;
    p->kind = kind;
    p->operand = operand;
    p->after = after;
    List_Append<PARSER_PATCH_LIST, PARSER_PATCH>(&loop->patches, p);
}

// Opens a loop context around the compile of one loop.
struct COMPILE_LOOP {
    PARSER* ctx;
    PARSER_LOOP loop;

    // The object's address is stored in ctx->loop, so it has to stay in place until its destructor
    // puts the outer loop back.
    explicit COMPILE_LOOP(PARSER* c) : ctx(c)
    {
        loop.outer = ctx->loop;
        ctx->loop = &loop;
    }
    // Patches breaks to the exit and continues to the continue point.
    void Patch(const u8* exit, const u8* next)
    {
        // Kind 0 (a break or the test's exit jump) goes to exit and any other kind goes to next.
        // Nested loops keep and patch their own lists.
        for (PARSER_PATCH* p = loop.patches.first; p; p = p->next)
            Compile_SetJump(p->operand, p->after, p->kind == 0 ? exit : next);
    }
    ~COMPILE_LOOP()
    {
        // This runs on every return, failures included, so ctx->loop never points at a loop that
        // has ended.
        while (PARSER_PATCH* p = loop.patches.first) {
            List_UnlinkNode<PARSER_PATCH_LIST, PARSER_PATCH>(p);
            delete p;
        }
        ctx->loop = loop.outer;
    }
};

// "(" assignment ")" of a condition; a constant is written out.
static bool Compile_Condition(PARSER* ctx, u32* reg)
{
    u32 rc;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_OPEN)) return false;
    if (!Parser_ParseAssignment(ctx, reg, &rc)) return false;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_CLOSE)) return false;
    // A constant condition exists only at compile time; writing it out gives the jump a run-time
    // register to test.
    if (rc) Parser_EmitConstant(ctx, *reg);
    return true;
}

// Writes a message only when no more specific one is there.
static void Compile_Message(PARSER* ctx, const char* message)
{
    // A pending failed check or an earlier message is more precise than this generic one, so it is
    // kept.
    if (!ctx->compile->expectPending && !ctx->error.length) ctx->error.Assign(message);
}

// The then or else part of an if: its enter instruction is open meanwhile.
static bool Compile_Branch(PARSER* ctx)
{
    // Counting the open enter lets a break or continue inside this branch write one leave for it
    // before jumping out.
    if (ctx->loop) ctx->loop->blocks++;
    Compile_Emit0(ctx, Vm_Enter);
    bool ok = Parser_ParseStatement(ctx);
    if (ok) Compile_Emit0(ctx, Vm_Leave);
    if (ctx->loop) ctx->loop->blocks--;
    return ok;
}

static i32 Compile_If(PARSER* ctx)
{
    if (!Parser_Expect(ctx, T_KEYWORD, KW_IF)) return 0;
    u32 c;
    if (!Compile_Condition(ctx, &c)) {
        Compile_Message(ctx, "Expected condition after if");
        return 0;
    }
    // The leave instructions give the branches' registers back at run time, so the counter returns
    // here after each branch.
    u32 afterCondition = ctx->registerCount;
    // The code is laid out as the condition, a jump-if-zero to the else part, then enter, the then
    // part, leave and a jump to the end, then the else part with its own enter and leave.
    u64* toElse = Compile_EmitJump(ctx, Vm_JumpIfZero, &c);
    u8* afterTest = ctx->emit;
    if (!Compile_Branch(ctx)) {
        Compile_Message(ctx, "Expected statement after if");
        return 0;
    }
    ctx->registerCount = afterCondition;
    // Without an else this jump keeps offset 0 and simply falls through.
    u64* toEnd = Compile_EmitJump(ctx, Vm_Jump, nullptr);
    u8* afterJump = ctx->emit;
    // The else part starts right after the jump to the end, so a zero condition skips both the
    // then part and that jump.
    Compile_SetJump(toElse, afterTest, ctx->emit);

    // A missing statement after else leaves the else to the next statement.
    COMPILE_MARK m = Compile_Mark(ctx);
    if (Parser_Expect(ctx, T_KEYWORD, KW_ELSE)) {
        if (Compile_Branch(ctx))
            Compile_SetJump(toEnd, afterJump, ctx->emit);
        else
            Compile_Restore(ctx, m);
    }
    ctx->registerCount = afterCondition;
    // A statement that parsed still fails if a limit was hit inside it, for example a full buffer.
    return !ctx->compile->fatal;
}

static i32 Compile_While(PARSER* ctx)
{
    if (!Parser_Expect(ctx, T_KEYWORD, KW_WHILE)) return 0;
    // The loop's own enter is not counted in blocks, because a break goes to the leave at exit,
    // which closes it.
    COMPILE_LOOP loop(ctx);
    u32 start = ctx->registerCount;
    // The enter comes before top, so the back jump and continue rerun the restore at top but never
    // the enter.
    Compile_Emit0(ctx, Vm_Enter);
    u8* top = ctx->emit;
    Compile_Emit0(ctx, Vm_Restore);
    u32 c;
    if (!Compile_Condition(ctx, &c)) {
        Compile_Message(ctx, "Expected condition after while");
        return 0;
    }
    u64* toExit = Compile_EmitJump(ctx, Vm_JumpIfZero, &c);
    Compile_AddPatch(&loop.loop, 0, toExit, ctx->emit);
    if (!Parser_ParseStatement(ctx)) {
        Compile_Message(ctx, "Expected statement after while");
        return 0;
    }
    u64* back = Compile_EmitJump(ctx, Vm_Jump, nullptr);
    // The offset is negative: if top is 48 bytes before the end of the jump, it is -48 / 8 = -6
    // words.
    Compile_SetJump(back, ctx->emit, top);
    u8* exit = ctx->emit;
    Compile_Emit0(ctx, Vm_Leave);
    loop.Patch(exit, top);
    ctx->registerCount = start;
    return !ctx->compile->fatal;
}

static i32 Compile_Do(PARSER* ctx)
{
    if (!Parser_Expect(ctx, T_KEYWORD, KW_DO)) return 0;
    COMPILE_LOOP loop(ctx);
    u32 start = ctx->registerCount;
    Compile_Emit0(ctx, Vm_Enter);
    u8* top = ctx->emit;
    Compile_Emit0(ctx, Vm_Restore);
    if (!Parser_ParseStatement(ctx)) {
        Compile_Message(ctx, "Expected statement after do");
        return 0;
    }
    // Continue lands here, so it still runs the test.
    u8* next = ctx->emit;
    Compile_Emit0(ctx, Vm_Restore);
    ctx->registerCount = start;
    if (!Parser_Expect(ctx, T_KEYWORD, KW_WHILE)) {
        Compile_Message(ctx, "Expected while after do statement");
        return 0;
    }
    u32 c;
    if (!Compile_Condition(ctx, &c)) return 0;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) return 0;
    // The jump goes back to top when Vm_JumpIfAllSet's test passes; otherwise it falls through to
    // the leave.
    u64* back = Compile_EmitJump(ctx, Vm_JumpIfAllSet, &c);
    Compile_SetJump(back, ctx->emit, top);
    u8* exit = ctx->emit;
    Compile_Emit0(ctx, Vm_Leave);
    loop.Patch(exit, next);
    ctx->registerCount = start;
    return !ctx->compile->fatal;
}

static i32 Compile_For(PARSER* ctx)
{
    if (!Parser_Expect(ctx, T_KEYWORD, KW_FOR)) return 0;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_OPEN)) return 0;
    u32 r, rc;
    // The first expression runs once, outside the loop, and keeps its register.
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) {
        if (!Parser_ParseAssignment(ctx, &r, &rc)) return 0;
        if (rc) Parser_EmitConstant(ctx, r);
        if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) return 0;
    }
    COMPILE_LOOP loop(ctx);
    // start is taken after the first expression, so that expression's registers stay counted for
    // the whole loop.
    u32 start = ctx->registerCount;
    Compile_Emit0(ctx, Vm_Enter);
    u8* top = ctx->emit;
    Compile_Emit0(ctx, Vm_Restore);
    // With no condition no exit jump is written, and the loop ends only by break or return.
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) {
        if (!Parser_ParseAssignment(ctx, &r, &rc)) return 0;
        if (rc) Parser_EmitConstant(ctx, r);
        u64* toExit = Compile_EmitJump(ctx, Vm_JumpIfZero, &r);
        Compile_AddPatch(&loop.loop, 0, toExit, ctx->emit);
        if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) return 0;
    }
    // The third expression is checked here; its code goes after the body.
    PARSER_TOKEN* third = nullptr;
    // This parse only checks the syntax and finds the body. Restoring the mark throws away its
    // code and registers.
    if (!Parser_Expect(ctx, T_PONCTUATION, P_CLOSE)) {
        third = ctx->compile->token;
        COMPILE_MARK m = Compile_Mark(ctx);
        if (!Parser_ParseAssignment(ctx, &r, &rc)) return 0;
        if (!Parser_Expect(ctx, T_PONCTUATION, P_CLOSE)) return 0;
        PARSER_TOKEN* body = ctx->compile->token;
        Compile_Restore(ctx, m);
        ctx->compile->token = body;
    }
    if (!Parser_ParseStatement(ctx)) return 0;
    u8* next = ctx->emit;
    // The final layout is restore, test, body, then at next a restore, the third expression and
    // the jump back to top. So continue runs the third expression before the test.
    if (third) {
        PARSER_TOKEN* after = ctx->compile->token;
        Compile_Emit0(ctx, Vm_Restore);
        ctx->registerCount = start;
        ctx->compile->token = third;
        if (!Parser_ParseAssignment(ctx, &r, &rc)) return 0;
        ctx->compile->token = after;
    }
    u64* back = Compile_EmitJump(ctx, Vm_Jump, nullptr);
    Compile_SetJump(back, ctx->emit, top);
    u8* exit = ctx->emit;
    Compile_Emit0(ctx, Vm_Leave);
    loop.Patch(exit, next);
    ctx->registerCount = start;
    return !ctx->compile->fatal;
}

static i32 Compile_DeclNames(PARSER* ctx);

// A decl statement changes the names in scope, whether it succeeds or not.
static i32 Compile_Decl(PARSER* ctx)
{
    // Bumping the counter on both sides keeps a failed check cached inside the decl from being
    // reused after it.
    ctx->compile->names++;
    i32 ok = Compile_DeclNames(ctx);
    ctx->compile->names++;
    return ok;
}

static i32 Compile_DeclNames(PARSER* ctx)
{
    if (!Parser_Expect(ctx, T_KEYWORD, KW_DECL)) return 0;
    // Names go into the innermost frame. With no frame open, the decl fails.
    PARSER_FRAME* frame = ctx->frames.last;
    if (!frame) return 0;
    // The frame's count is reset on every failure, so a partly parsed decl leaves no names behind.
    // The caller's restore drops its code.
    u32 names = frame->count;
    for (;;) {
        PARSER_TOKEN* name = Parser_Expect(ctx, T_IDENTIFIER, -1);
        // The decl fails past COMPILE_FRAME_NAMES or on a name already in this frame. Outer frames
        // are not searched, so their names can be declared again.
        bool ok = name && frame->count < COMPILE_FRAME_NAMES;
        for (u32 i = 0; ok && i < frame->count; i++)
            if (!std::strcmp(frame->names[i].name.text, name->text.text)) ok = false;
        if (!ok) {
            frame->count = names;
            return 0;
        }
        PARSER_FRAME::NAME& local = frame->names[frame->count++];
        local.name.AssignString(&name->text);
        Compile_Emit0(ctx, Vm_Declare);
        local.reg = Compile_NewRegister(ctx);
        if (Parser_Expect(ctx, T_ASSIGNMENT, 0)) {
            u32 v, vc;
            // A ternary is parsed rather than an assignment, so a comma after the value starts the
            // next name.
            if (!Parser_ParseTernary(ctx, &v, &vc)) {
                frame->count = names;
                return 0;
            }
            if (vc) Parser_EmitConstant(ctx, v);
            // The float -1.0 (named whole) goes, with its bits in the low 32 of the word, into a
            // new register that serves as the assignment's index operand.
            u64* w = Compile_Emit(ctx, Vm_PushFloats, 1);
            float whole = -1.0f;
            u32 bits;
            std::memcpy(&bits, &whole, 4);
            w[0] = bits;
            u32 index = Compile_NewRegister(ctx);
            w = Compile_Emit(ctx, Vm_AssignLocal, 4);
            w[0] = local.reg;
            w[1] = index;
            w[2] = v;
            w[3] = 0;
            // One more register is counted for the assignment so the counter keeps following the
            // run-time registers.
            Compile_NewRegister(ctx);
        }
        if (!Parser_Expect(ctx, T_PONCTUATION, P_COMMA)) break;
    }
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) {
        frame->count = names;
        return 0;
    }
    return !ctx->compile->fatal;
}

// break (kind 0) and continue (kind 1): the open blocks of the loop are left,
// then a jump that the loop patches.
static i32 Compile_LoopJump(PARSER* ctx, u32 keyword, u32 kind)
{
    if (!Parser_Expect(ctx, T_KEYWORD, i32(keyword))) return 0;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) return 0;
    PARSER_LOOP* loop = ctx->loop;
    if (!loop) return 0;
    // One leave is written per open branch. For example, a break in an if inside a while writes
    // one leave, then the jump to the while's exit, whose own leave closes the loop.
    for (u32 i = 0; i < loop->blocks; i++) Compile_Emit0(ctx, Vm_Leave);
    u64* operand = Compile_EmitJump(ctx, Vm_Jump, nullptr);
    Compile_AddPatch(loop, kind, operand, ctx->emit);
    return !ctx->compile->fatal;
}

static i32 Compile_Return(PARSER* ctx)
{
    if (!Parser_Expect(ctx, T_KEYWORD, KW_RETURN)) return 0;
    COMPILE_MARK m = Compile_Mark(ctx);
    u32 r, rc;
    // The value is optional: a non-fatal failure goes back to just after return, so "return;"
    // compiles.
    if (Parser_ParseAssignment(ctx, &r, &rc)) {
        if (rc) Parser_EmitConstant(ctx, r);
    } else {
        if (ctx->compile->fatal) return 0;
        Compile_Restore(ctx, m);
    }
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) return 0;
    Compile_Emit0(ctx, Vm_Return);
    return !ctx->compile->fatal;
}

static i32 Compile_ExpressionStatement(PARSER* ctx)
{
    u32 r, rc;
    if (!Parser_ParseAssignment(ctx, &r, &rc)) return 0;
    if (!Parser_Expect(ctx, T_PONCTUATION, P_SEMICOLON)) return 0;
    // A constant does nothing: it emits nothing and gives its register back.
    if (rc) ctx->registerCount = r;
    return !ctx->compile->fatal;
}

i32 Parser_ParseBlock(PARSER* ctx)
{
    // A block writes no enter or leave. It only opens a frame, so its decl names end with it.
    if (!Parser_Expect(ctx, T_PONCTUATION, P_BRACE_OPEN)) return 0;
    Compile_PushFrame(ctx);
    // Statements are parsed until the text ends or one fails, and the token they stopped at is
    // then expected to be the closing brace.
    while (ctx->compile->token && Parser_ParseStatement(ctx)) {}
    i32 ok = !ctx->compile->fatal && Parser_Expect(ctx, T_PONCTUATION, P_BRACE_CLOSE) != nullptr;
    Compile_PopFrame(ctx);
    return ok;
}

static i32 Compile_Statement(PARSER* ctx)
{
    typedef i32 (*ALTERNATIVE)(PARSER*);
    // The first alternative that succeeds wins, so the order of this list matters.
    static const ALTERNATIVE alternatives[] = {
        Parser_ParseBlock,
        Compile_ExpressionStatement,
        [](PARSER* c) -> i32 { return Parser_Expect(c, T_PONCTUATION, P_SEMICOLON) != nullptr; },
        Compile_If,
        Compile_While,
        Compile_Do,
        Compile_For,
        Compile_Decl,
        [](PARSER* c) { return Compile_LoopJump(c, KW_BREAK, 0); },
        [](PARSER* c) { return Compile_LoopJump(c, KW_CONTINUE, 1); },
        Compile_Return,
    };
    // Every alternative starts from the same token, register count and emission point. A fatal
    // failure ends the search.
    COMPILE_MARK m = Compile_Mark(ctx);
    for (ALTERNATIVE a : alternatives) {
        if (a(ctx)) return 1;
        if (ctx->compile->fatal) return 0;
        Compile_Restore(ctx, m);
    }
    return 0;
}

i32 Parser_ParseStatement(PARSER* ctx)
{
    // Once the compile is fatal, each statement fails at once so the enclosing parses unwind.
    if (ctx->compile->fatal) return 0;
    if (ctx->compile->depth >= COMPILE_MAX_NESTING) {
        Compile_Fail(ctx, "Script is nested too deeply");
        return 0;
    }
    ctx->compile->depth++;
    i32 ok = Compile_Statement(ctx);
    ctx->compile->depth--;
    return ok;
}
