// Symbols, scopes, code blocks and the script context.
//
// Names live in a tree of scopes: every layout object owns a SCOPE named after
// it, and the context owns the global scope with the built-ins. A SYMBOL is a
// name, a holder of values owned by whoever defined it, and possibly a
// function (a native handler or compiled code). Compiled code that names a
// symbol links a reference node into that symbol's list, so deleting the
// symbol empties every code block that used it.
//
// Compiling and registration report through the context's error text (never
// through the last-error text).
#pragma once

#include <atomic>

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "script/lexer.h"
#include "script/value.h"

struct PARSER;
struct SYMBOL;
struct SCOPE;
struct CODE_BLOCK;
struct OBJECT;

// An instruction handler (and every native built-in): called with the context,
// the address of its first operand word and the operand count.
typedef void (*VM_HANDLER)(PARSER* ctx, u64* operands, u64 count);
// A symbol's on-write callback, after a script assignment to its values
// (first -1 for a whole assignment).
typedef void (*SYMBOL_EVALUATOR)(SYMBOL* symbol, i32 first, i32 count);

// The handlers the code bookkeeping recognises (defined with the VM):
// call, read-symbol and assign-symbol carry a reference node in their first
// four operand words; push-values carries value images that the code owns.
void Vm_Call(PARSER* ctx, u64* operands, u64 count);
void Vm_ReadSymbol(PARSER* ctx, u64* operands, u64 count);
void Vm_AssignSymbol(PARSER* ctx, u64* operands, u64 count);
void Vm_PushValues(PARSER* ctx, u64* operands, u64 count);

// Symbol flags the script engine interprets (other bits belong to variables
// and the engine).
enum : u32 {
    SYMBOL_FUNCTION = 0x1,   // may be called with "(...)"
    SYMBOL_PURE = 0x4,       // constant arguments fold at compile time
    SYMBOL_VOLATILE = 0x8,   // result may change between calls; re-evaluate every frame
    SYMBOL_READONLY = 0x200, // never an assignment target
    SYMBOL_FIXED = 0x400,    // assignments never change the number of values
};

// Symbol kinds (four-character codes).
constexpr u32 SYMBOL_KIND_OBJECT = FOURCC("obsy");
constexpr u32 SYMBOL_KIND_VARIABLE = FOURCC("vasy");
constexpr u32 SYMBOL_KIND_SCRIPT = FOURCC("scsy");

// Value kinds of a symbol's value array.
enum : u32 {
    SYMBOL_FLOATS = 0, // 32-bit floats
    SYMBOL_VALUES = 1, // SCRIPT_VALUEs
};

// Code block states.
enum : u32 {
    CODE_NONE = 0,  // never compiled, or emptied because a symbol it used went away
    CODE_ERROR = 1, // the last compile failed
    CODE_EMPTY = 2, // the text holds no code
    CODE_COMPILED = 3,
};

// ---- Reference nodes ---------------------------------------------------------------------

struct SYMBOL_REF;
struct SYMBOL_REFS : list<SYMBOL_REFS, SYMBOL_REF> {
    SYMBOL* symbol = nullptr; // the symbol whose list this is
};

// One node per instruction that names a symbol. It lives inside the
// instruction's first four operand words, so it costs no allocation.
struct SYMBOL_REF : element<SYMBOL_REFS, SYMBOL_REF> {
    CODE_BLOCK* block; // the code holding the instruction
};
static_assert(sizeof(SYMBOL_REF) == 32, "a reference node fills four operand words");

struct SCOPE_REF;
struct SCOPE_REFS : list<SCOPE_REFS, SCOPE_REF> {
    SCOPE* scope = nullptr;
};

// One node per script value that refers to a scope (object references).
struct SCOPE_REF : element<SCOPE_REFS, SCOPE_REF> {};
static_assert(sizeof(SCOPE_REF) == 24, "object reference nodes are three words");

// ---- Code blocks --------------------------------------------------------------------------

// Compiled code of one text. The instruction stream is a handler word, an
// operand count n and n operand words per instruction, ending with a zero
// handler word; it is a Mem_Alloc block (tag 0).
struct CODE_BLOCK {
    u32 state = CODE_NONE;
    u64* instructions = nullptr;
    // Decoded by Parser_LinkCode: one byte per code word, the opcode of the
    // instruction starting there (VM_OPCODE); a Mem_Alloc block, or null.
    u8* opcodes = nullptr;
    // Decoded with them, for the run loop: one entry per code word, the
    // label of the instruction starting there (and, in the word after, what
    // a group needs); a Mem_Alloc block, or null.
    void** dispatch = nullptr;
    u32 constant = 0;        // 1: the code is one push of constant values
    u32 activeCalls = 0;     // calls of this code running as a function
    SYMBOL* owner = nullptr; // the symbol whose code this is; null for free-standing blocks
};

void Parser_InitCode(CODE_BLOCK* block);
// Unlinks the block's reference nodes, frees the stream; state 0.
void Parser_ClearCode(CODE_BLOCK* block);
void Parser_FreeCode(CODE_BLOCK* block);
// Links every reference node of a freshly compiled block (operand 0 of call,
// read and assign instructions holds the symbol named); marks the owner
// volatile when it calls a script function whose code is not constant; and
// decodes the stream into the block's opcodes, so that the run loop checks
// nothing at run time that is fixed in the code.
void Parser_LinkCode(CODE_BLOCK* block);
bool Parser_CodeIsValid(const CODE_BLOCK* block); // true unless the last compile failed
bool Parser_IsConstant(const CODE_BLOCK* block);
// Compiled to code that is not a constant (what an expression field colours).
bool Parser_HasCode(const CODE_BLOCK* block);
bool Parser_CodeHasReferences(const CODE_BLOCK* block);
// The handler of an instruction word (null for the end marker).
inline VM_HANDLER Parser_Handler(const u64* instruction)
{
    return reinterpret_cast<VM_HANDLER>(static_cast<uintptr_t>(instruction[0]));
}

// ---- Symbols ------------------------------------------------------------------------------

struct SYMBOL_LIST : bs_list<SYMBOL_LIST, SYMBOL> {
    SCOPE* scope = nullptr; // the scope whose symbols these are
};

struct SYMBOL : bs_cstring<68, SYMBOL_LIST, SYMBOL> {
    SYMBOL_REFS references; // nodes of the instructions that name this symbol
    u32 flags = 0;
    u32 count = 0;                // values held now
    u32 capacity = 0;             // value slots
    u32 arity = 0;                // functions: parameters
    VM_HANDLER handler = nullptr; // native functions
    CODE_BLOCK code;              // function body, expression or script text
    SYMBOL_EVALUATOR evaluator = nullptr;
    u32 kind = 0;          // SYMBOL_KIND_*; 0 for built-ins and script functions
    void* owner = nullptr; // the object or variable record; null for built-ins
    u32 valueKind = SYMBOL_FLOATS;
    void* values = nullptr;          // capacity elements, owned by the defining record
    const char* prototype = nullptr; // help text of a built-in, e.g. "clamp(x, min, max)"
    const char* category = nullptr;  // "Math", "Vector", "Text" ...

    SYMBOL();
    // Empties every code block that names this symbol and frees its own code,
    // then leaves its scope.
    ~SYMBOL() override;

    // Tracked blocks, tag 0.
    static void* operator new(size_t size);
    static void operator delete(void* p);
};

// The scope whose list holds the symbol, or null (inline: every call asks).
inline SCOPE* Symbol_Scope(const SYMBOL* symbol)
{
    SYMBOL_LIST* list = symbol ? symbol->element<SYMBOL_LIST, SYMBOL>::owner : nullptr;
    return list ? list->scope : nullptr;
}

// ---- Scopes -------------------------------------------------------------------------------

// A scope is an element of its parent's child list and is itself the list of
// its children.
struct SCOPE : bs_cstring<68, SCOPE, SCOPE>, bs_stringlist<SCOPE, SCOPE> {
    SYMBOL_LIST symbols;
    OBJECT* object = nullptr; // the layout object whose scope this is; null for the global scope
    SCOPE_REFS references;    // script values referring to this scope

    SCOPE();
    // Leaves its parent; lets go of its symbols, children and referring
    // values without deleting any of them.
    ~SCOPE() override;
};

inline SCOPE* Scope_Parent(const SCOPE* scope) { return scope->element<SCOPE, SCOPE>::owner; }
// Look-ups in this scope only (names cut to 67 characters like stored ones).
SYMBOL* Scope_FindSymbol(const SCOPE* scope, const char* name);
SCOPE* Scope_FindChild(const SCOPE* scope, const char* name);

// Resolves a dotted or "/"-separated path to a symbol: the first component in
// the scope or the nearest ancestor that has it, the rest strictly downward.
// A path that ends at a scope gives null with the containing scope in *outScope.
SYMBOL* Scope_FindSymbolPath(SCOPE* scope, const char* path, SCOPE** outScope);
SCOPE* Scope_FindScopePath(SCOPE* scope, const char* path);
// leading, the scope names below the root each followed by separator, then
// name (the last separator dropped when name is null). The root is never named.
void Scope_BuildPath(const SCOPE* scope, const char* name, string* out, char separator, char leading);

// Symbols destroyed so far, in every context: a symbol remembered while this
// stays the same still exists.
extern std::atomic<u32> Symbol_DeathCount;
inline u32 Symbol_Deaths() { return Symbol_DeathCount.load(std::memory_order_relaxed); }

// ---- Borrowed arguments -----------------------------------------------------------------

// A text constant of decoded code, lent to built-ins instead of being pushed
// as a new text on every turn, with the symbol it last named in a scope.
struct VM_TEXT_CONSTANT {
    SCRIPT_VALUE value; // the text, owned here
    u32 length;         // its characters: what a push of it charges
    SCOPE* scope;       // where it was last looked up as a name, or null
    SYMBOL* symbol;     // what it named there
    u32 deaths;         // Symbol_Deaths() at that look-up
};

// Built-in arguments that may be borrowed: the first four.
constexpr u32 PARSER_BORROW_ARGS = 4;

// The borrowed arguments of the built-in being called: value slot first + i
// holds an image of a value owned elsewhere for each bit i of marked (the
// run loop empties those slots after the call); texts, when set, holds
// PARSER_BORROW_ARGS entries, the constant lent as argument i or null.
struct PARSER_BORROW {
    u32 first = 0;
    u32 marked = 0;
    VM_TEXT_CONSTANT** texts = nullptr;
};

// ---- The script context ----------------------------------------------------------------

constexpr u32 PARSER_BLOCK_STATES = 128;
constexpr u32 PARSER_INDEX_STACK = 1024;
constexpr u32 PARSER_VALUE_STACK = 16384;
constexpr u32 PARSER_MAX_PARAMS = 8;
constexpr u32 PARSER_CALL_FRAMES = 256;

// A running script call: what its caller had, restored when it ends, and
// where the caller goes on when the run loop made the call itself.
struct PARSER_CALL {
    u64* base;         // the caller's first register
    SCOPE* scope;      // the caller's scope
    CODE_BLOCK* code;  // the code being run
    u64* ip;           // the call instruction (calls the run loop made)
    intptr_t dispatch; // its block's distance from code words to their labels
    u32 count;         // the caller's register count
    u32 top;           // the caller's value top
    u32 blockDepth;    // the caller's open blocks
};

struct PARSER_FRAME; // compile-time frame of local names (the compiler's)
struct PARSER_FRAME_LIST : list<PARSER_FRAME_LIST, PARSER_FRAME> {};
struct PARSER_LOOP;   // loop being compiled (the compiler's)
struct COMPILE_STATE; // state of a compile under way (the compiler's)

// One per engine (the first member of the engine record). Large: allocate it
// on the heap. Parser_Construct prepares a constructed context for use.
struct PARSER {
    u32 typeCount = 0;             // custom data types registered
    SCOPE* currentScope = nullptr; // scope of the running code
    i32 steps = 0;                 // instructions left in the current run
    u32 blockDepth = 0;
    u64 blockStates[PARSER_BLOCK_STATES] = {}; // saved register count and value top of open blocks
    SCOPE* compileScope = nullptr;             // where the code being compiled resolves names
    SYMBOL* compileOwner = nullptr;            // receives the volatile bit
    u8* emit = nullptr;                        // next free byte of the emission buffer
    i64 jump = 0;                              // words to skip after the current instruction
    PARSER_LOOP* loop = nullptr;               // innermost loop being compiled
    COMPILE_STATE* compile = nullptr;          // the compile under way, or null
    PARSER_FRAME_LIST frames;                  // compile-time frames of local names
    // The lexer's token array and the compiler's emission buffer: the
    // context's own, so that compiles in two contexts never share them.
    // Allocated by the first tokenize or compile, freed by Parser_Destroy.
    PARSER_TOKEN* tokens = nullptr;
    u8* codeBuffer = nullptr;
    SCOPE global;                            // built-ins; empty name, no parent
    u64* registerBase = nullptr;             // first index-stack entry of the running function
    u64 indexStack[PARSER_INDEX_STACK] = {}; // registers: low 32 bits length - 1, high 32 bits first slot
    SCRIPT_VALUE values[PARSER_VALUE_STACK] = {};
    u32 registerCount = 0;
    u32 valueTop = 0;   // next free value-stack slot
    u32 highWater = 0;  // highest value top since the run began
    u32 paramCount = 0; // set by Parser_ParsePrototype, taken (and reset) by the next compile
    cstring<68> params[PARSER_MAX_PARAMS];
    u32 errorPosition = 0;                      // offset of the last lexical error
    cstring<256> error;                         // last compile or registration message
    u32 seed = 0;                               // state of rand
    u32 callDepth = 0;                          // nested script calls of all symbols together
    PARSER_CALL calls[PARSER_CALL_FRAMES] = {}; // one per call level, the run itself the first
    VALUE_METER meter;                          // work on texts and new values in the current run or compile
    PARSER_BORROW borrow;                       // the running built-in's borrowed arguments

    PARSER() = default;
    ~PARSER(); // releases the token array and the emission buffer
    PARSER(const PARSER&) = delete;
    PARSER& operator=(const PARSER&) = delete;
};

// ---- Registration --------------------------------------------------------------------------

// Defines a native function in scope (a new symbol when symbol is null).
// Null on a duplicate name, with "Symbol '%s' already exist[ in '%s']".
SYMBOL* Parser_DefineFunction(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* name, u32 arity,
                              VM_HANDLER handler, u32 flags);
// Parser_DefineFunction in the global scope, with help texts kept by pointer.
SYMBOL* Parser_RegisterFunction(PARSER* ctx, const char* name, u32 arity, VM_HANDLER handler, u32 flags,
                                const char* prototype, const char* category);
// Defines a value symbol over count values the caller owns.
SYMBOL* Parser_DefineVariable(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* name, void* values, u32 count,
                              u32 flags, u32 valueKind);
SYMBOL* Parser_RegisterVariable(PARSER* ctx, const char* name, void* values, u32 count, u32 flags, u32 valueKind,
                                const char* prototype, const char* category);
// Names a symbol from a header ("name" or "name(a, b)") and inserts it. 1 or 0.
i32 Parser_DefineUserFunction(PARSER* ctx, SCOPE* scope, SYMBOL* symbol, const char* header, u32 flags);
// Parses a header into the context's parameter names and, when given, the
// symbol's name, function flag and arity. 1 or 0 with a message.
i32 Parser_ParsePrototype(PARSER* ctx, const char* header, SYMBOL* symbol);
// Gives a custom data type its id: 4 + the number registered before.
void Parser_RegisterType(PARSER* ctx, Parser_DataCustomType* type);
// Deletes every symbol of the global scope, first to last.
void Parser_ClearBuiltins(PARSER* ctx);
