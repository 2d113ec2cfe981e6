// Registration of built-ins, variables, script functions and custom types.
// Failures leave their message in the context's error text.
#include "script/symbol.h"

// Inserts symbol into scope; a refused name writes the duplicate message.
static bool Register_Insert(PARSER* ctx, SCOPE* scope, SYMBOL* symbol)
{
    // The final false argument to BsTree_Insert is passed unchanged; a false return is the only
    // failure this function reports.
    if (BsTree_Insert<SYMBOL_LIST, SYMBOL>(&scope->symbols, symbol, false)) return true;
    // A scope whose name is empty (length 0) gets the message without the "in" part.
    if (scope->length)
        ctx->error.Format("Symbol '%s' already exist in '%s'", symbol->text, scope->text);
    else
        ctx->error.Format("Symbol '%s' already exist", symbol->text);
    return false;
}

// Names and inserts a symbol (a new one when none is given); null when the
// name is taken, after deleting a symbol made here.
static SYMBOL* Register_Define(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* name)
{
    if (!ctx || !scope) return nullptr;
    // made stays null when the caller supplies the symbol, so only a symbol allocated here is
    // deleted on failure; a caller's symbol is renamed but left to its owner.
    SYMBOL* made = symbol ? nullptr : new SYMBOL();
    if (made) symbol = made;
    symbol->Assign(name);
    if (Register_Insert(ctx, scope, symbol)) return symbol;
    delete made;
    return nullptr;
}

SYMBOL* Parser_DefineFunction(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* name, u32 arity,
                              VM_HANDLER handler, u32 flags)
{
    symbol = Register_Define(ctx, scope, symbol, name);
    if (!symbol) return nullptr;
    // Earlier flags are replaced, not merged, and SYMBOL_FUNCTION is always added.
    symbol->flags = flags | SYMBOL_FUNCTION;
    symbol->arity = arity;
    symbol->handler = handler;
    return symbol;
}

SYMBOL* Parser_RegisterFunction(PARSER* ctx, const char* name, u32 arity, VM_HANDLER handler, u32 flags,
                                const char* prototype, const char* category)
{
    if (!ctx) return nullptr;
    // Registered functions always go into the global scope with a fresh symbol; prototype and
    // category are set only when the insert succeeded.
    SYMBOL* symbol = Parser_DefineFunction(ctx, &ctx->global, nullptr, name, arity, handler, flags);
    if (symbol) {
        symbol->prototype = prototype;
        symbol->category = category;
    }
    return symbol;
}

SYMBOL* Parser_DefineVariable(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* name, void* values, u32 count,
                              u32 flags, u32 valueKind)
{
    symbol = Register_Define(ctx, scope, symbol, name);
    if (!symbol) return nullptr;
    symbol->valueKind = valueKind;
    symbol->values = values;
    symbol->count = count;
    // capacity equals count, so the caller's buffer counts as exactly full.
    symbol->capacity = count;
    // Unlike Parser_DefineFunction, flags are OR-ed in, so a caller's symbol keeps its earlier
    // flags.
    symbol->flags |= flags;
    return symbol;
}

SYMBOL* Parser_RegisterVariable(PARSER* ctx, const char* name, void* values, u32 count, u32 flags, u32 valueKind,
                                const char* prototype, const char* category)
{
    if (!ctx) return nullptr;
    SYMBOL* symbol = Parser_DefineVariable(ctx, &ctx->global, nullptr, name, values, count, flags, valueKind);
    if (symbol) {
        symbol->prototype = prototype;
        symbol->category = category;
    }
    return symbol;
}

i32 Parser_DefineUserFunction(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* header, u32 flags)
{
    if (!ctx || !scope) return 0;
    SYMBOL* made = symbol ? nullptr : new SYMBOL();
    if (made) symbol = made;
    // The checks run in order: ParsePrototype first clears the symbol and sets its name, then an
    // empty name fails before insertion. arity comes from ctx->paramCount; for the header "f(a,
    // b)" that is 2.
    if (Parser_ParsePrototype(ctx, header, symbol) && symbol->length && Register_Insert(ctx, scope, symbol)) {
        symbol->flags |= flags;
        symbol->arity = ctx->paramCount;
        return 1;
    }
    // A caller's symbol that failed keeps whatever name parsing gave it but is not in any scope.
    delete made;
    return 0;
}

static i32 Prototype_Fail(PARSER* ctx, const char* message)
{
    ctx->error.Assign(message);
    return 0;
}

i32 Parser_ParsePrototype(PARSER* ctx, const char* header, SYMBOL* symbol)
{
    if (!ctx) return 0;
    if (symbol) {
        symbol->flags = 0;
        symbol->Clear();
    }
    // The error text is cleared here, so after a tokenizer failure any message comes from
    // Parser_Tokenize.
    ctx->error.Clear();
    ctx->paramCount = 0;

    PARSER_TOKEN* t;
    if (!Parser_Tokenize(ctx, header, &t) || !t) return 0;
    if (t->kind != T_IDENTIFIER) return Prototype_Fail(ctx, "Expected identifier");
    if (symbol) symbol->AssignString(&t->text);
    t = t->next;
    // A bare identifier is a name without a parameter list: arity 0 and no SYMBOL_FUNCTION flag.
    if (!t) {
        if (symbol) symbol->arity = 0;
        return 1;
    }
    if (t->kind != T_PONCTUATION || t->value != P_OPEN) return Prototype_Fail(ctx, "Expected '('");
    if (symbol) symbol->flags |= SYMBOL_FUNCTION;
    t = t->next;

    u32 n = 0;
    // Only "()" with nothing after it is an empty list; "()" followed by more tokens enters the
    // loop and fails with "Expected identifier".
    if (!(t && t->kind == T_PONCTUATION && t->value == P_CLOSE && !t->next)) {
        for (;;) {
            if (!t || t->kind != T_IDENTIFIER) return Prototype_Fail(ctx, "Expected identifier");
            // The check comes before storing, so at most PARSER_MAX_PARAMS names are written into
            // ctx->params.
            if (n == PARSER_MAX_PARAMS) return Prototype_Fail(ctx, "Too many arguments");
            ctx->params[n++].AssignString(&t->text);
            t = t->next;
            if (!t || t->kind != T_PONCTUATION) return Prototype_Fail(ctx, "Expected ')'");
            if (t->value == P_CLOSE) break;
            if (t->value != P_COMMA) return Prototype_Fail(ctx, "Expected ')'");
            t = t->next;
        }
        // t is the closing parenthesis here.
        if (t->next) return Prototype_Fail(ctx, "Expected end of string");
    }
    ctx->paramCount = n;
    if (symbol) symbol->arity = n;
    return 1;
}

void Parser_RegisterType(PARSER* ctx, Parser_DataCustomType* type)
{
    if (!ctx || !type) return;
    // Ids are given out consecutively: the first type gets VALUE_CUSTOM, the next VALUE_CUSTOM +
    // 1. Registering a type again gives it a new id.
    type->id = VALUE_CUSTOM + ctx->typeCount++;
}

void Parser_ClearBuiltins(PARSER* ctx)
{
    if (!ctx) return;
    while (SYMBOL* symbol = ctx->global.symbols.first) delete symbol;
}
