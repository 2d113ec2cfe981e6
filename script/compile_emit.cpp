// The compile entry points, the emission buffer, constants and folding, token
// checks and the frames of local names.
#include <cstring>
#include <vector>

#include "foundation/mem.h"
#include "foundation/error.h"
#include "script/compile_local.h"

// Code is written into the context's emission buffer first, then copied into
// a block of exactly its size. Past the buffer's end lies the sink: where
// instructions go once the buffer is full (the compile fails then).
constexpr u32 COMPILE_SINK_WORDS = 1024;

static u8* Compile_Buffer(PARSER* ctx) { return ctx->codeBuffer; }
static u64* Compile_Sink(PARSER* ctx) { return reinterpret_cast<u64*>(ctx->codeBuffer + COMPILE_BUFFER_BYTES); }

static bool Compile_AllocBuffer(PARSER* ctx)
{
    if (!ctx->codeBuffer)
        ctx->codeBuffer = static_cast<u8*>(Mem_Alloc(i32(COMPILE_BUFFER_BYTES + COMPILE_SINK_WORDS * 8), 0));
    return ctx->codeBuffer != nullptr;
}

void Compile_FreeBuffer(PARSER* ctx)
{
    if (ctx->codeBuffer) Mem_Free(ctx->codeBuffer, 0);
    ctx->codeBuffer = nullptr;
}

static const char* const COMPILE_TOO_LONG = "Script code is too long";
static const char* const COMPILE_TOO_MANY_VALUES = "Script has too many values";

void Compile_Fail(PARSER* ctx, const char* message)
{
    if (ctx->compile->fatal) return;
    ctx->compile->fatal = true;
    ctx->compile->fatalMessage = message;
    ctx->compile->expectPending = false;
    ctx->error.Assign(message);
}

static bool Compile_Room(PARSER* ctx, u64 bytes)
{
    if (ctx->compile->fatal) return false;
    if (u64(Compile_Buffer(ctx) + COMPILE_BUFFER_BYTES - ctx->emit) < bytes) {
        Compile_Fail(ctx, COMPILE_TOO_LONG);
        return false;
    }
    return true;
}

u64* Compile_Emit(PARSER* ctx, VM_HANDLER handler, u64 n)
{
    if (n + 2 > COMPILE_SINK_WORDS || !Compile_Room(ctx, (n + 2) * 8)) return Compile_Sink(ctx) + 2;
    u64* w = reinterpret_cast<u64*>(ctx->emit);
    w[0] = u64(reinterpret_cast<uintptr_t>(handler));
    w[1] = n;
    ctx->emit += (n + 2) * 8;
    return w + 2;
}

u32 Compile_NewRegister(PARSER* ctx)
{
    if (!Vm_HasRoom(ctx, 1, 0)) {
        Compile_Fail(ctx, COMPILE_TOO_MANY_VALUES);
        return ctx->registerCount;
    }
    return ctx->registerCount++;
}

SCRIPT_VALUE* Compile_NewConstant(PARSER* ctx, u32* reg)
{
    if (ctx->compile->fatal || !Vm_HasRoom(ctx, 1, 1)) {
        Compile_Fail(ctx, COMPILE_TOO_MANY_VALUES);
        *reg = ctx->registerCount;
        return nullptr;
    }
    u32 slot = ctx->valueTop++;
    *reg = ctx->registerCount++;
    ctx->indexStack[*reg] = Vm_MakeEntry(slot, 1);
    return &ctx->values[slot];
}

bool Compile_Fold(PARSER* ctx, VM_HANDLER handler, const u64* ops, u64 n, u32 first, u8* emit)
{
    if (ctx->compile->fatal) return false;
    u64 words[COMPILE_MAX_LIST + 8];
    std::memcpy(words, ops, n * 8);
    ctx->registerCount = first;
    ctx->jump = 0;
    VALUE_METER* outer = Parser_SetValueMeter(&ctx->meter);
    handler(ctx, words, n);
    Parser_SetValueMeter(outer);
    bool ok = ctx->jump != VM_ABORT && ctx->registerCount == first + 1 && !ctx->meter.exceeded;
    ctx->jump = 0;
    if (!ok) {
        ctx->registerCount = first + 1;
        Compile_Fail(ctx, COMPILE_TOO_MANY_VALUES);
        return false;
    }
    ctx->emit = emit;
    return true;
}

void Compile_EmitConstants(PARSER* ctx, const u32* regs, u32 n)
{
    u64 bytes = 0;
    for (u32 i = 0; i < n; i++) bytes += 16 + 24 * u64(Vm_EntryLength(ctx->indexStack[regs[i]]));
    if (!Compile_Room(ctx, bytes)) return;
    u64* w = reinterpret_cast<u64*>(ctx->emit);
    for (u32 i = 0; i < n; i++) {
        u64 entry = ctx->indexStack[regs[i]];
        Parser_EmitConstants(ctx, &w, 1, &entry);
    }
    ctx->emit = reinterpret_cast<u8*>(w);
}

void Parser_EmitConstant(PARSER* ctx, u32 reg) { Compile_EmitConstants(ctx, &reg, 1); }

// ---- Token checks ----------------------------------------------------------------------

PARSER_TOKEN* Compile_Check(PARSER* ctx, u32 kind, i32 index)
{
    PARSER_TOKEN* t = ctx->compile->token;
    if (t && t->kind == kind && (index < 0 || t->value == u32(index))) return t;
    ctx->compile->expectPending = true;
    ctx->compile->expectKind = kind;
    ctx->compile->expectIndex = t && t->kind == kind ? index : -1;
    ctx->compile->expectFound = t ? i32(t->kind) : -1;
    return nullptr;
}

void Compile_FlushExpect(PARSER* ctx)
{
    if (!ctx->compile->expectPending) return;
    ctx->compile->expectPending = false;
    if (ctx->compile->expectIndex >= 0)
        ctx->error.Format("Expected token of id : %d", ctx->compile->expectIndex);
    else if (ctx->compile->expectFound >= 0)
        ctx->error.Format("Expected token of type : %s\tFound : %s", Parser_TokenKindNames[ctx->compile->expectKind],
                          Parser_TokenKindNames[ctx->compile->expectFound]);
    else
        ctx->error.Format("Expected token of type : %s", Parser_TokenKindNames[ctx->compile->expectKind]);
}

PARSER_TOKEN* Parser_Expect(PARSER* ctx, u32 kind, i32 index)
{
    PARSER_TOKEN* t = Compile_Check(ctx, kind, index);
    if (t) ctx->compile->token = t->next;
    return t;
}

// ---- Names -----------------------------------------------------------------------------

PARSER_FRAME* Compile_PushFrame(PARSER* ctx)
{
    if (ctx->compile) ctx->compile->names++;
    PARSER_FRAME* f = new PARSER_FRAME;
    List_Append<PARSER_FRAME_LIST, PARSER_FRAME>(&ctx->frames, f);
    return f;
}

void Compile_PopFrame(PARSER* ctx)
{
    if (ctx->compile) ctx->compile->names++;
    if (PARSER_FRAME* f = ctx->frames.last) {
        List_UnlinkNode<PARSER_FRAME_LIST, PARSER_FRAME>(f);
        delete f;
    }
}

void Compile_DeleteFrames(PARSER* ctx)
{
    while (ctx->frames.last) Compile_PopFrame(ctx);
}

bool Compile_FindLocal(PARSER* ctx, const char* name, u32* reg)
{
    for (PARSER_FRAME* f = ctx->frames.last; f; f = f->prev)
        for (u32 i = 0; i < f->count; i++)
            if (!std::strcmp(f->names[i].name.text, name)) {
                *reg = f->names[i].reg;
                return true;
            }
    return false;
}

SYMBOL* Compile_FindSymbol(PARSER* ctx, const char* name)
{
    SYMBOL* s = ctx->compileScope ? Scope_FindSymbolPath(ctx->compileScope, name, nullptr) : nullptr;
    if (!s) s = Scope_FindSymbolPath(&ctx->global, name, nullptr);
    return s;
}

// ---- Parsing a token list --------------------------------------------------------------

// Pairs every opening square bracket whose contents can be a target's index
// with its closing one, so that the parser can look past a target. The
// closing bracket a target ends at is always the one that matches by square
// brackets alone; the contents can be an index only when round and curly
// brackets balance inside and no comma stands at their own level, nor an
// assignment operator without a question mark before it (a single ternary
// expression takes neither).
static void Compile_MatchBrackets(PARSER_TOKEN* first)
{
    enum : u8 { HAS_COMMA = 1, HAS_ASSIGN = 2, HAS_QUESTION = 4, UNBALANCED = 8 };
    struct OPEN {
        PARSER_TOKEN* token;
        u8 flags;
    };
    static thread_local std::vector<OPEN> open;
    open.clear();
    for (PARSER_TOKEN* t = first; t; t = t->next) {
        t->match = nullptr;
        t->targetFailed = 0;
        if (t->kind == T_ASSIGNMENT) {
            if (!open.empty() && !(open.back().flags & HAS_QUESTION)) open.back().flags |= HAS_ASSIGN;
            continue;
        }
        if (t->kind != T_PONCTUATION) continue;
        switch (t->value) {
        case P_OPEN:
        case P_BRACE_OPEN:
        case P_BRACKET_OPEN: open.push_back({t, 0}); break;
        case P_COMMA:
            if (!open.empty()) open.back().flags |= HAS_COMMA;
            break;
        case P_QUESTION:
            if (!open.empty()) open.back().flags |= HAS_QUESTION;
            break;
        case P_CLOSE:
        case P_BRACE_CLOSE:
            if (!open.empty()) {
                if (open.back().token->value == (t->value == P_CLOSE ? u32(P_OPEN) : u32(P_BRACE_OPEN)))
                    open.pop_back();
                else
                    open.back().flags |= UNBALANCED;
            }
            break;
        case P_BRACKET_CLOSE: {
            size_t k = open.size();
            while (k > 0 && open[k - 1].token->value != P_BRACKET_OPEN) k--;
            if (k == 0) break;
            OPEN o = open[k - 1];
            if (k != open.size()) o.flags |= UNBALANCED; // a round or curly bracket left open inside
            open.resize(k - 1);
            if (!(o.flags & (HAS_COMMA | HAS_ASSIGN | UNBALANCED))) o.token->match = t;
            if (!open.empty() && (o.flags & UNBALANCED)) open.back().flags |= UNBALANCED;
            break;
        }
        }
    }
}

static i32 Compile_ParseTokens(PARSER* ctx, PARSER_TOKEN* first, u32* outConstant, u32 mode)
{
    Compile_MatchBrackets(first);
    ctx->compile->token = first;
    ctx->loop = nullptr;
    if (outConstant) *outConstant = 0;

    // The parameters of the owner's header are the first locals.
    PARSER_FRAME* frame = Compile_PushFrame(ctx);
    for (u32 i = 0; i < ctx->paramCount && i < PARSER_MAX_PARAMS; i++) {
        frame->names[i].name.AssignString(&ctx->params[i]);
        frame->names[i].reg = Compile_NewRegister(ctx);
        frame->count++;
    }

    i32 ok;
    if (mode == COMPILE_SCRIPT) {
        while (ctx->compile->token && Parser_ParseStatement(ctx)) {}
        ok = !ctx->compile->token;
    } else {
        u32 before = ctx->registerCount, reg = 0, constant = 0;
        ok = Parser_ParseTernary(ctx, &reg, &constant) && !ctx->compile->token;
        if (ok && constant) {
            // The whole expression is one push of its values.
            ctx->registerCount = before;
            Parser_EmitConstant(ctx, reg);
            ctx->registerCount = before + 1;
            if (outConstant) *outConstant = 1;
        }
    }
    Compile_PopFrame(ctx);
    ctx->loop = nullptr;
    Compile_FlushExpect(ctx);
    if (ctx->compile->fatal) {
        ctx->error.Assign(ctx->compile->fatalMessage);
        return 0;
    }
    return ok;
}

// A compile state of its own for the calls within, unless the context is
// compiling already (the entry points' state holds across the parse and the
// copy into the block).
struct COMPILE_SESSION {
    PARSER* ctx;
    COMPILE_STATE state;
    bool own;
    explicit COMPILE_SESSION(PARSER* c) : ctx(c), own(!c->compile)
    {
        if (own) ctx->compile = &state;
    }
    // The parameter names of the last prototype belong to this compile only:
    // a later, unrelated compile must not take them as its first locals.
    ~COMPILE_SESSION()
    {
        if (!own) return;
        ctx->compile = nullptr;
        ctx->paramCount = 0;
    }
    COMPILE_SESSION(const COMPILE_SESSION&) = delete;
    COMPILE_SESSION& operator=(const COMPILE_SESSION&) = delete;
};

i32 Parser_Parse(PARSER* ctx, PARSER_TOKEN* first, u32* outConstant, u32 mode)
{
    COMPILE_SESSION session(ctx);
    return Compile_ParseTokens(ctx, first, outConstant, mode);
}

// ---- Entry points ----------------------------------------------------------------------

static void Compile_Begin(PARSER* ctx, SCOPE* scope, SYMBOL* owner)
{
    ctx->emit = Compile_Buffer(ctx);
    ctx->registerBase = ctx->indexStack;
    ctx->registerCount = 0;
    ctx->valueTop = 0;
    ctx->jump = 0;
    ctx->compileOwner = owner;
    ctx->compileScope = scope;
    ctx->meter = VALUE_METER();
    *ctx->compile = COMPILE_STATE();
}

// Copies the emitted code into the block. 1 when compiled, 0 when nothing was
// emitted (state 2) or the block could not be allocated (state 1).
static i32 Compile_Finish(PARSER* ctx, CODE_BLOCK* block, u32 constant)
{
    ctx->errorPosition = 0;
    if (ctx->emit == Compile_Buffer(ctx)) {
        block->state = CODE_EMPTY;
        ctx->error.Clear();
        return 0;
    }
    Compile_Emit(ctx, nullptr, 0); // the end marker: a zero handler word
    if (ctx->compile->fatal) {
        ctx->error.Assign(ctx->compile->fatalMessage);
        block->state = CODE_ERROR;
        return 0;
    }
    ctx->emit -= 8; // the marker is one word, not a whole instruction
    u64 bytes = u64(ctx->emit - Compile_Buffer(ctx));
    void* code = Mem_Alloc(i32(bytes), 0);
    if (!code) {
        const char* e = Sys_GetLastError();
        ctx->error.Assign(e ? e : "Out of memory");
        block->state = CODE_ERROR;
        return 0;
    }
    std::memcpy(code, Compile_Buffer(ctx), bytes);
    block->instructions = static_cast<u64*>(code);
    block->constant = constant;
    Parser_LinkCode(block);
    block->state = CODE_COMPILED;
    ctx->error.Clear();
    return 1;
}

// The steps both compilers share: clear the block, reset the compile state and
// tokenize. 1 with the first token; 0 with the block's state set when there is
// no text, a lexical error (the lexer's message stays) or no token at all.
static i32 Compile_Start(PARSER* ctx, SCOPE* scope, CODE_BLOCK* block, const char* text, SYMBOL* owner,
                         PARSER_TOKEN** first)
{
    Parser_ClearCode(block);
    *first = nullptr;
    if (!Compile_AllocBuffer(ctx)) {
        const char* e = Sys_GetLastError();
        ctx->error.Assign(e && *e ? e : "Out of memory");
        block->state = CODE_ERROR;
        return 0;
    }
    Compile_Begin(ctx, scope, owner);
    if (!text || !Parser_Tokenize(ctx, text, first)) {
        block->state = CODE_ERROR;
        return 0;
    }
    if (!*first) {
        block->state = CODE_EMPTY;
        return 0;
    }
    return 1;
}

i32 Parser_CompileExpression(PARSER* ctx, SCOPE* scope, CODE_BLOCK* block, const char* text, SYMBOL* owner)
{
    if (!block) return 0;
    COMPILE_SESSION session(ctx);
    PARSER_TOKEN* first;
    if (!Compile_Start(ctx, scope, block, text, owner, &first)) return 0;
    u32 constant = 0;
    if (!Parser_Parse(ctx, first, &constant, COMPILE_EXPRESSION)) {
        // The parser's own message stays: it says what is wrong with this text.
        ctx->errorPosition = 0;
        block->state = CODE_ERROR;
        return 0;
    }
    return Compile_Finish(ctx, block, constant);
}

i32 Parser_CompileScript(PARSER* ctx, SCOPE* scope, CODE_BLOCK* block, const char* text, SYMBOL* owner,
                         PARSER_TOKEN_CALLBACK callback, void* argument)
{
    if (!block) return 0;
    COMPILE_SESSION session(ctx);
    PARSER_TOKEN* first;
    if (!Compile_Start(ctx, scope, block, text, owner, &first)) return 0;
    if (callback)
        for (PARSER_TOKEN* t = first; t; t = t->next) callback(t->position, t->kind, argument);
    // Comments take no part in parsing.
    for (PARSER_TOKEN* t = first; t; t = t->next) {
        if (t->kind != T_COMMENT) continue;
        if (t->prev)
            t->prev->next = t->next;
        else
            first = t->next;
        if (t->next) t->next->prev = t->prev;
    }
    if (!Parser_Parse(ctx, first, nullptr, COMPILE_SCRIPT)) {
        ctx->errorPosition = 0;
        block->state = CODE_ERROR;
        return 0;
    }
    return Compile_Finish(ctx, block, 0);
}
