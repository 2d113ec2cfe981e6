// Symbols, scopes and code blocks: registration and its messages, headers,
// path look-ups and building, and code that loses a symbol it names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "script/symbol.h"

namespace {

// This does nothing. It serves as a handler address to register, and as a handler word inside
// built instruction streams.
void NativeHandler(PARSER*, u64*, u64) {}

// The parser lives on the heap. The destructor empties its global scope through
// Parser_ClearBuiltins before the unique_ptr frees it.
struct Context : ::testing::Test {
    std::unique_ptr<PARSER> ctx{new PARSER};
    ~Context() override { Parser_ClearBuiltins(ctx.get()); }
    std::string Error() const { return ctx->error.text; }
};

TEST_F(Context, RegisterFunctionAndDuplicates)
{
    SYMBOL* s = Parser_RegisterFunction(ctx.get(), "sqrt", 1, NativeHandler, SYMBOL_PURE, "sqrt(x)", "Math");
    ASSERT_NE(s, nullptr);
    // Registration adds SYMBOL_FUNCTION to the flags it is given.
    EXPECT_EQ(s->flags, SYMBOL_PURE | SYMBOL_FUNCTION);
    EXPECT_EQ(s->arity, 1u);
    EXPECT_EQ(s->handler, &NativeHandler);
    EXPECT_STREQ(s->prototype, "sqrt(x)");
    EXPECT_STREQ(s->category, "Math");
    EXPECT_EQ(Symbol_Scope(s), &ctx->global);
    EXPECT_EQ(Scope_FindSymbol(&ctx->global, "sqrt"), s);

    // A second registration under the same name is refused: it returns null, sets the message
    // (with no scope name for the global scope) and leaves the count at 1.
    EXPECT_EQ(Parser_RegisterFunction(ctx.get(), "sqrt", 1, NativeHandler, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(Error(), "Symbol 'sqrt' already exist");
    EXPECT_EQ(ctx->global.symbols.count, 1u);
}

TEST_F(Context, DefineVariableInANamedScope)
{
    SCOPE fader;
    fader.Assign("Fader1");
    float values[3] = {};
    // The symbol points at the caller's buffer; it does not take a copy. Count and capacity are
    // both 3, and only SYMBOL_FIXED shows in flags, because the last argument is kept apart from
    // them.
    SYMBOL* x = Parser_DefineVariable(ctx.get(), &fader, nullptr, "x", values, 3, SYMBOL_FIXED, SYMBOL_FLOATS);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->count, 3u);
    EXPECT_EQ(x->capacity, 3u);
    EXPECT_EQ(x->values, values);
    EXPECT_EQ(x->flags, SYMBOL_FIXED);

    // A given symbol keeps its name but stays outside the list when refused.
    SYMBOL given;
    EXPECT_EQ(Parser_DefineVariable(ctx.get(), &fader, &given, "x", values, 1, 0, SYMBOL_FLOATS), nullptr);
    EXPECT_EQ(Error(), "Symbol 'x' already exist in 'Fader1'");
    EXPECT_STREQ(given.text, "x");
    EXPECT_EQ(Symbol_Scope(&given), nullptr);
    // Functions and variables share one name list, so a function named like an existing variable
    // is refused too.
    EXPECT_EQ(Parser_DefineFunction(ctx.get(), &fader, nullptr, "x", 0, NativeHandler, 0), nullptr);
    EXPECT_EQ(Error(), "Symbol 'x' already exist in 'Fader1'");

    // Names are cut to 67 characters, and looked up the same way.
    std::string longName(80, 'v');
    SYMBOL* v = Parser_DefineVariable(ctx.get(), &fader, nullptr, longName.c_str(), values, 1, 0, SYMBOL_FLOATS);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->length, 67u);
    // A lookup with the full 80-character name finds the symbol, because the lookup cuts the name
    // in the same way.
    EXPECT_EQ(Scope_FindSymbol(&fader, longName.c_str()), v);

    // This symbol lands in the global scope, where Parser_ClearBuiltins in the fixture destructor
    // deals with it.
    SYMBOL* r = Parser_RegisterVariable(ctx.get(), "time", values, 1, SYMBOL_READONLY, SYMBOL_FLOATS, "time", "Clock");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->category, "Clock");
    // Symbols defined into fader belong to the test and must be deleted here, before fader goes
    // out of scope.
    delete x;
    delete v;
}

struct PrototypeCase {
    const char* header;
    i32 result;
    const char* error;
    u32 flags;
    u32 arity;
    const char* params; // joined by ","
};

TEST_F(Context, ParsePrototype)
{
    // The rows show up to eight parameters. A ninth gives "Too many arguments", and an empty
    // header fails with an empty error text. The flags column is what s.flags holds afterwards:
    // the seeded 0x80 is always replaced.
    const PrototypeCase cases[] = {
        {"f", 1, "", 0, 0, ""},
        {"f()", 1, "", 1, 0, ""},
        {"f(a, b)", 1, "", 1, 2, "a,b"},
        {"f(a,b,c,d,e,g,h,i)", 1, "", 1, 8, "a,b,c,d,e,g,h,i"},
        {"f(a b)", 0, "Expected ')'", 1, 0, nullptr},
        {"f(a;", 0, "Expected ')'", 1, 0, nullptr},
        {"f(a", 0, "Expected ')'", 1, 0, nullptr},
        {"f(a,)", 0, "Expected identifier", 1, 0, nullptr},
        {"f(", 0, "Expected identifier", 1, 0, nullptr},
        {"f() x", 0, "Expected identifier", 1, 0, nullptr},
        {"(a)", 0, "Expected identifier", 0, 0, nullptr},
        {"f a", 0, "Expected '('", 0, 0, nullptr},
        {"f(a) b", 0, "Expected end of string", 1, 0, nullptr},
        {"f(a,b,c,d,e,g,h,i,j)", 0, "Too many arguments", 1, 0, nullptr},
        {"", 0, "", 0, 0, nullptr},
        {"f(#)", 0, "Error: Unexpected character '#'", 0, 0, nullptr},
    };
    for (const PrototypeCase& c : cases) {
        SYMBOL s;
        // Stale flags, arity, name and error text are seeded so each case shows what parsing
        // overwrites. The error must end empty on success.
        s.flags = 0x80;
        s.arity = 5;
        s.Assign("old");
        ctx->error.Assign("stale");
        EXPECT_EQ(Parser_ParsePrototype(ctx.get(), c.header, &s), c.result) << c.header;
        EXPECT_EQ(Error(), c.error) << c.header;
        EXPECT_EQ(s.flags, c.flags) << c.header;
        if (c.result) {
            EXPECT_STREQ(s.text, "f") << c.header;
            EXPECT_EQ(s.arity, c.arity) << c.header;
            EXPECT_EQ(ctx->paramCount, c.arity) << c.header;
            std::string params;
            for (u32 i = 0; i < ctx->paramCount; i++) params += std::string(i ? "," : "") + ctx->params[i].text;
            EXPECT_EQ(params, c.params) << c.header;
        } else {
            // On failure no parameters are left behind in the context.
            EXPECT_EQ(ctx->paramCount, 0u) << c.header;
        }
    }
    // A null symbol is allowed; the parameters are still collected into the context.
    EXPECT_EQ(Parser_ParsePrototype(ctx.get(), "g(x)", nullptr), 1);
    EXPECT_EQ(ctx->paramCount, 1u);
}

TEST_F(Context, DefineUserFunction)
{
    SCOPE scope;
    scope.Assign("Page1");
    // The header gives the name and arity, and the given flags are added to SYMBOL_FUNCTION.
    EXPECT_EQ(Parser_DefineUserFunction(ctx.get(), &scope, nullptr, "f(a, b)", SYMBOL_VOLATILE), 1);
    SYMBOL* f = Scope_FindSymbol(&scope, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flags, SYMBOL_FUNCTION | SYMBOL_VOLATILE);
    EXPECT_EQ(f->arity, 2u);

    EXPECT_EQ(Parser_DefineUserFunction(ctx.get(), &scope, nullptr, "f", 0), 0);
    EXPECT_EQ(Error(), "Symbol 'f' already exist in 'Page1'");
    EXPECT_EQ(Parser_DefineUserFunction(ctx.get(), &scope, nullptr, "g(", 0), 0);
    EXPECT_EQ(Error(), "Expected identifier");
    // Neither refusal added a symbol to the scope.
    EXPECT_EQ(scope.symbols.count, 1u);

    // The global scope is a separate name space, so the same name succeeds there. The second
    // attempt is then a duplicate, and its message has no scope name.
    EXPECT_EQ(Parser_DefineUserFunction(ctx.get(), &ctx->global, nullptr, "f", 0), 1);
    EXPECT_EQ(Parser_DefineUserFunction(ctx.get(), &ctx->global, nullptr, "f()", 0), 0);
    EXPECT_EQ(Error(), "Symbol 'f' already exist");
    // The Page1 function belongs to the test; the global one is removed by Parser_ClearBuiltins.
    delete f;
}

TEST_F(Context, RegisterTypeAndClearBuiltins)
{
    struct T : Parser_DataCustomType {
        void Release(SCRIPT_VALUE*) override {}
        void Format(string*, const SCRIPT_VALUE*) override {}
        void Copy(SCRIPT_VALUE*, const SCRIPT_VALUE*) override {}
    } a, b, c;
    Parser_RegisterType(ctx.get(), &a);
    Parser_RegisterType(ctx.get(), &b);
    Parser_RegisterType(ctx.get(), &c);
    // Ids are handed out one after another in registration order, starting at 4.
    EXPECT_EQ(a.id, 4u);
    EXPECT_EQ(b.id, 5u);
    EXPECT_EQ(c.id, 6u);

    for (const char* name : {"c", "a", "b"})
        Parser_RegisterFunction(ctx.get(), name, 0, NativeHandler, 0, nullptr, nullptr);
    // Even with names inserted out of alphabetical order, clearing leaves both the count and the
    // tree root empty.
    Parser_ClearBuiltins(ctx.get());
    EXPECT_EQ(ctx->global.symbols.count, 0u);
    EXPECT_EQ(ctx->global.symbols.root, nullptr);
}

// root -> Page1 -> {Fader1, Fader2}, with symbols Fader1.x, Page1.p, root.g and
// a quoted-name scope "Pa.ge" under the root.
struct Tree : Context {
    // root is a local scope, not ctx->global, so lookups here never reach registered builtins.
    SCOPE root, page, fader1, fader2, dotted;
    SYMBOL *x, *p, *g, *y;
    float values[4] = {};

    Tree()
    {
        page.Assign("Page1");
        fader1.Assign("Fader1");
        fader2.Assign("Fader2");
        dotted.Assign("Pa.ge");
        BsTree_Insert<SCOPE, SCOPE>(&root, &page, false);
        BsTree_Insert<SCOPE, SCOPE>(&root, &dotted, false);
        BsTree_Insert<SCOPE, SCOPE>(&page, &fader1, false);
        BsTree_Insert<SCOPE, SCOPE>(&page, &fader2, false);
        x = Parser_DefineVariable(ctx.get(), &fader1, nullptr, "x", values, 1, 0, SYMBOL_FLOATS);
        p = Parser_DefineVariable(ctx.get(), &page, nullptr, "p", values, 1, 0, SYMBOL_FLOATS);
        g = Parser_DefineVariable(ctx.get(), &root, nullptr, "g", values, 1, 0, SYMBOL_FLOATS);
        y = Parser_DefineVariable(ctx.get(), &dotted, nullptr, "y", values, 1, 0, SYMBOL_FLOATS);
    }
    ~Tree() override
    {
        // x may already be null when a test deleted it; deleting a null pointer does nothing.
        for (SYMBOL* s : {x, p, g, y}) delete s;
    }
};

TEST_F(Tree, FindSymbolPath)
{
    struct {
        SCOPE* from;
        const char* path;
        SYMBOL* Tree::*found; // null member: nothing found
        SCOPE* out;
    } const cases[] = {
        {&fader1, "x", &Tree::x, nullptr},
        {&fader2, "x", nullptr, nullptr},
        {&fader2, "p", &Tree::p, nullptr},
        {&fader2, "g", &Tree::g, nullptr},
        {&fader2, "Page1.Fader1.x", &Tree::x, nullptr},
        {&root, "Page1.Fader1.x", &Tree::x, nullptr},
        {&fader2, "Fader1.x", &Tree::x, nullptr},
        {&fader2, "Page1/Fader1/x", &Tree::x, nullptr},
        {&fader2, "Page1.Fader1", nullptr, &page},
        {&fader1, "Fader2", nullptr, &page},
        {&fader2, "Page1.Nope.x", nullptr, nullptr},
        {&fader2, "Page1.Fader1.p", nullptr, nullptr},
        {&fader2, "/Page1/Fader1/x", nullptr, &fader2},
        {&fader2, "'Pa.ge'.y", &Tree::y, nullptr},
        {&fader2, "Page1.Fader1.x.", nullptr, nullptr},
    };
    // These rows show the first path component being searched in the starting scope and its
    // ancestors: x in sibling Fader1 is not seen from Fader2, while p and g are. Later components
    // only go down, '/' works like '.', and a quoted name keeps its dot. A leading separator or a
    // trailing dot fails, and out is filled only in some failures.
    for (const auto& c : cases) {
        SCOPE* out = nullptr;
        SYMBOL* found = Scope_FindSymbolPath(c.from, c.path, &out);
        EXPECT_EQ(found, c.found ? this->*c.found : nullptr) << c.path;
        EXPECT_EQ(out, c.out) << c.path;
    }
    // The out pointer may be null.
    EXPECT_EQ(Scope_FindSymbolPath(&fader1, "x", nullptr), x);
}

TEST_F(Tree, FindScopePath)
{
    EXPECT_EQ(Scope_FindScopePath(&fader2, "Page1.Fader1"), &fader1);
    EXPECT_EQ(Scope_FindScopePath(&fader2, "Fader1"), &fader1);
    // Page1 is reached by going up from Fader1. "x" names a symbol, not a scope, so the next
    // look-up gives null.
    EXPECT_EQ(Scope_FindScopePath(&fader1, "Page1"), &page);
    EXPECT_EQ(Scope_FindScopePath(&fader1, "x"), nullptr);
    EXPECT_EQ(Scope_FindScopePath(&fader1, "Page1.None"), nullptr);
    EXPECT_EQ(Scope_FindScopePath(&fader1, "Fader1.Page1"), nullptr) << "later components go strictly downward";
    EXPECT_EQ(Scope_FindScopePath(&fader1, ""), nullptr);
}

TEST_F(Tree, BuildPath)
{
    cstring<256> out;
    // The two characters are the separator and an optional leading character. The unnamed root
    // adds no component.
    Scope_BuildPath(&fader1, "x", &out, '/', '/');
    EXPECT_STREQ(out.text, "/Page1/Fader1/x");
    Scope_BuildPath(&fader1, nullptr, &out, '/', '/');
    EXPECT_STREQ(out.text, "/Page1/Fader1");
    // A zero leading character means the path starts directly with the first name.
    Scope_BuildPath(&fader1, "x", &out, '.', 0);
    EXPECT_STREQ(out.text, "Page1.Fader1.x");
    Scope_BuildPath(&root, "x", &out, '/', '/');
    EXPECT_STREQ(out.text, "/x");
    Scope_BuildPath(&root, nullptr, &out, '.', 0);
    EXPECT_STREQ(out.text, "");
    cstring<8> small;
    // The output stops at the buffer's capacity: seven characters plus the terminator.
    Scope_BuildPath(&fader1, "x", &small, '/', '/');
    EXPECT_STREQ(small.text, "/Page1/");
}

TEST_F(Tree, DestroyingAScopeLetsGoOfItsSymbolsAndChildren)
{
    auto scope = std::make_unique<SCOPE>();
    scope->Assign("Temp");
    BsTree_Insert<SCOPE, SCOPE>(&page, scope.get(), false);
    SCOPE child;
    child.Assign("Child");
    BsTree_Insert<SCOPE, SCOPE>(scope.get(), &child, false);
    SYMBOL* s = Parser_DefineVariable(ctx.get(), scope.get(), nullptr, "s", values, 1, 0, SYMBOL_FLOATS);
    SCOPE_REF ref;
    List_Append<SCOPE_REFS, SCOPE_REF>(&scope->references, &ref);

    // Destroying the scope takes it out of Page1's children, which drops the count back to 2. It
    // also orphans its child, detaches its symbol and clears the owner of every scope reference on
    // it.
    scope.reset();
    EXPECT_EQ(Scope_FindChild(&page, "Temp"), nullptr);
    EXPECT_EQ(page.count, 2u);
    EXPECT_EQ(Scope_Parent(&child), nullptr);
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(Symbol_Scope(s), nullptr);
    EXPECT_EQ(ref.owner, nullptr);
    delete s; // still alive: symbols belong to their definers
}

// ---- Code blocks ---------------------------------------------------------------------------

// Builds an instruction stream in a tracked block: each instruction is
// (handler, operand words).
struct Stream {
    std::vector<u64> words;
    Stream& Add(VM_HANDLER h, std::vector<u64> operands)
    {
        words.push_back(u64(reinterpret_cast<uintptr_t>(h)));
        words.push_back(operands.size());
        words.insert(words.end(), operands.begin(), operands.end());
        return *this;
    }
    Stream& Ref(VM_HANDLER h, SYMBOL* s, std::vector<u64> more = {})
    {
        // The symbol pointer is the first operand, followed by three zero words and then any extra
        // operands.
        std::vector<u64> ops = {u64(reinterpret_cast<uintptr_t>(s)), 0, 0, 0};
        ops.insert(ops.end(), more.begin(), more.end());
        return Add(h, ops);
    }
    void Into(CODE_BLOCK* block)
    {
        // A zero handler word ends the stream.
        words.push_back(0);
        // There are eight bytes per word, in tracked memory that the code functions later free.
        block->instructions = static_cast<u64*>(Mem_Alloc(i32(words.size() * 8), 0));
        std::memcpy(block->instructions, words.data(), words.size() * 8);
        block->state = CODE_COMPILED;
        // Linking records each symbol operand as a reference from this block; the counts checked
        // below come from this.
        Parser_LinkCode(block);
    }
};

TEST_F(Tree, LinkedCodeIsEmptiedWhenASymbolItNamesGoes)
{
    SYMBOL* f = nullptr;
    ASSERT_EQ(Parser_DefineUserFunction(ctx.get(), &page, nullptr, "f(a)", 0), 1);
    f = Scope_FindSymbol(&page, "f");
    SYMBOL* expr = Parser_DefineVariable(ctx.get(), &fader1, nullptr, "e", values, 1, 0, SYMBOL_FLOATS);

    // e's expression reads x, calls f and assigns p; a free block reads x too.
    Stream()
        .Ref(Vm_ReadSymbol, x)
        .Add(NativeHandler, {0, 1})
        .Ref(Vm_Call, f, {0})
        .Ref(Vm_AssignSymbol, p, {0, 1, 0})
        .Into(&expr->code);
    CODE_BLOCK other;
    Stream().Ref(Vm_ReadSymbol, x).Into(&other);

    // Both blocks read x, so x has two references, and the first one listed is from the
    // expression's block.
    EXPECT_EQ(x->references.count, 2u);
    EXPECT_EQ(f->references.count, 1u);
    EXPECT_EQ(p->references.count, 1u);
    EXPECT_EQ(x->references.first->block, &expr->code);
    EXPECT_TRUE(Parser_CodeHasReferences(&expr->code));
    // Calling f, whose code is not constant, marks the owner of the calling block volatile.
    EXPECT_TRUE(expr->flags & SYMBOL_VOLATILE) << "f's code is not constant";

    // Deleting x empties every block that names it. Each of those blocks also drops its references
    // to f and p.
    delete x;
    // x is set to null so the fixture destructor does not delete it a second time.
    x = nullptr;
    for (CODE_BLOCK* b : {&expr->code, &other}) {
        EXPECT_EQ(b->state, CODE_NONE);
        EXPECT_EQ(b->instructions, nullptr);
        EXPECT_FALSE(Parser_CodeHasReferences(b));
    }
    EXPECT_EQ(f->references.count, 0u) << "every node of the emptied code is unlinked";
    EXPECT_EQ(p->references.count, 0u);
    EXPECT_EQ(Scope_FindSymbol(&fader1, "x"), nullptr);
    delete expr;
    delete f;
}

TEST_F(Tree, DeletingACodeOwnerUnlinksItsReferences)
{
    SYMBOL* expr = Parser_DefineVariable(ctx.get(), &fader1, nullptr, "e", values, 1, 0, SYMBOL_FLOATS);
    Stream().Ref(Vm_ReadSymbol, x).Ref(Vm_ReadSymbol, x).Into(&expr->code);
    EXPECT_EQ(x->references.count, 2u);
    // Deleting the owner of the code unlinks both reads, even though they name the same symbol.
    delete expr;
    EXPECT_EQ(x->references.count, 0u);
    EXPECT_EQ(x->references.first, nullptr);
}

TEST_F(Tree, CallingConstantCodeKeepsTheCallerSteady)
{
    // A variable with SYMBOL_FUNCTION serves as the call target. Its code is marked constant
    // before the caller is linked.
    SYMBOL* f = Parser_DefineVariable(ctx.get(), &page, nullptr, "k", values, 1, SYMBOL_FUNCTION, SYMBOL_FLOATS);
    f->code.constant = 1;
    SYMBOL* expr = Parser_DefineVariable(ctx.get(), &fader1, nullptr, "e", values, 1, 0, SYMBOL_FLOATS);
    Stream().Ref(Vm_Call, f).Into(&expr->code);
    EXPECT_FALSE(expr->flags & SYMBOL_VOLATILE);

    // A free-standing block has no owner to mark.
    CODE_BLOCK loose;
    f->code.constant = 0;
    Stream().Ref(Vm_Call, f).Into(&loose);
    EXPECT_EQ(f->references.count, 2u);
    // Freeing the loose block drops only its own reference; the expression's block still holds
    // one.
    Parser_FreeCode(&loose);
    EXPECT_EQ(f->references.count, 1u);
    delete expr;
    delete f;
}

TEST_F(Tree, ClearCodeReleasesConstantsTheCodeOwns)
{
    CODE_BLOCK block;
    SCRIPT_VALUE v[2];
    Parser_InitValue(&v[0]);
    Parser_InitValue(&v[1]);
    Parser_SetCString(&v[0], "owned by the code");
    Parser_SetInt(&v[1], 3);
    std::vector<u64> images(6);
    // The two values are copied bit for bit into operand words, so the text now belongs to the
    // instruction stream.
    std::memcpy(images.data(), v, sizeof v);
    Stream().Add(Vm_PushValues, images).Into(&block);
    // The block holds no symbol operands, so it has no references.
    EXPECT_FALSE(Parser_CodeHasReferences(&block));
    block.constant = 1;
    EXPECT_TRUE(Parser_IsConstant(&block));
    Parser_ClearCode(&block); // the leak checker sees the text if it is not released
    EXPECT_FALSE(Parser_IsConstant(&block));
    // Clearing drops the constant mark but keeps the block valid; only the error state makes it
    // invalid.
    EXPECT_TRUE(Parser_CodeIsValid(&block));
    block.state = CODE_ERROR;
    EXPECT_FALSE(Parser_CodeIsValid(&block));
}

TEST(Symbol, DeletingAnUnreferencedSymbolOnlyLeavesItsScope)
{
    SCOPE scope;
    SYMBOL* s = new SYMBOL();
    s->Assign("lonely");
    // The extra parentheses keep the comma between template arguments from splitting the macro's
    // arguments.
    ASSERT_EQ((BsTree_Insert<SYMBOL_LIST, SYMBOL>(&scope.symbols, s, false)), 1);
    EXPECT_EQ(Symbol_Scope(s), &scope);
    MEMSTATS before;
    Mem_GetStats(&before);
    delete s;
    MEMSTATS after;
    Mem_GetStats(&after);
    EXPECT_EQ(after.blocks + 1, before.blocks) << "symbols are tracked blocks";
    // Deleting the symbol took it out of the scope's tree, which is now empty.
    EXPECT_EQ(scope.symbols.count, 0u);
    EXPECT_EQ(scope.symbols.root, nullptr);
}

} // namespace
