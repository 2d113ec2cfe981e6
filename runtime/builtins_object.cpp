// The object built-ins: finding objects, walking the tree, attributes,
// geometry, visibility, script variables, tabs, interfaces and calls of
// functions defined in other objects. Failed checks give the int 0 in the
// place the catalogue names; nothing reports an error.
#include <cstring>
#include <new>

#include "runtime/afterload.h"
#include "runtime/attribute.h"
#include "runtime/builtins_local.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "windows/window_msg.h"

// ---- Arguments ----------------------------------------------------------------------------

static SCOPE* Builtin_ObjectScope(const SCRIPT_VALUE* v) { return Object_ScopeFromValue(Tavik_ScopeParserType(), v); }

// The owner object of an object argument, or null.
static OBJECT* Builtin_ObjectArg(PARSER* ctx, const u64* ops, u32 i)
{
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, i));
    return scope ? scope->object : nullptr;
}

// A name argument: a text holding a text object, else null.
static const char* Builtin_NameArg(PARSER* ctx, const u64* ops, u32 i)
{
    const SCRIPT_VALUE* v = Builtin_Arg(ctx, ops, i);
    return Builtin_IsText(v) ? Parser_ValueText(v) : nullptr;
}

// A symbol by path from scope, as compiled code finds names: the path, then
// a plain name in the global scope (so "pi" is found and refused as read-only).
static SYMBOL* Builtin_FindSymbol(PARSER* ctx, SCOPE* scope, const char* path)
{
    if (!scope || !path || !*path) return nullptr;
    if (std::strpbrk(path, "./ \t")) return Scope_FindSymbolPath(scope, path, nullptr);
    // A plain name, the common case, without taking the path apart: the
    // scope or the nearest ancestor that has it, unless a child scope of that
    // name comes first.
    for (SCOPE* s = scope; s; s = Scope_Parent(s)) {
        if (SYMBOL* symbol = Scope_FindSymbol(s, path)) return symbol;
        if (Scope_FindChild(s, path)) return nullptr;
    }
    return Scope_FindSymbol(&ctx->global, path);
}

// The symbol named by argument i in scope (Builtin_FindSymbol). A text
// constant lent by the run loop remembers what it named in scope, so a loop
// looks the name up once; renames and deletions are seen because the cache
// holds only while the symbol still exists in scope under that name.
static inline SYMBOL* Builtin_FindNamed(PARSER* ctx, SCOPE* scope, const u64* ops, u32 i)
{
    VM_TEXT_CONSTANT* c = Vm_BorrowedText(ctx, ops, i);
    if (c)
        if (SYMBOL* s = Vm_CachedSymbol(c, scope)) return s;
    SYMBOL* s = Builtin_FindSymbol(ctx, scope, Builtin_NameArg(ctx, ops, i));
    if (c && s && Symbol_Scope(s) == scope) Vm_CacheSymbol(c, scope, s);
    return s;
}

// The scope of the running code; the root object's when none is set.
static SCOPE* Builtin_CurrentScope(PARSER* ctx)
{
    if (ctx->currentScope) return ctx->currentScope;
    OBJECT* root = Builtin_Engine(ctx)->rootObject;
    return root ? &root->scope : nullptr;
}

// ---- Results ------------------------------------------------------------------------------

// In place: a reference to scope, or 0 when there is none.
static void Builtin_ReferenceInPlace(PARSER* ctx, const u64* ops, SCOPE* scope)
{
    if (!scope) return Builtin_ResultInPlace(ctx, ops, 0);
    u64 e = ctx->registerBase[ops[0]];
    if (!Vm_AddRegister(ctx, Vm_EntryFirst(e), Vm_EntryLength(e))) return;
    Scope_MakeReferenceValue(Tavik_ScopeParserType(), &ctx->values[Vm_EntryFirst(e)], scope);
}

// ---- Finding objects ----------------------------------------------------------------------

void Builtin_FindObject(PARSER* ctx, u64* ops, u64)
{
    const char* name = Builtin_NameArg(ctx, ops, 0);
    SCOPE* scope = name ? Scope_FindScopePath(Builtin_CurrentScope(ctx), name) : nullptr;
    Builtin_ReferenceInPlace(ctx, ops, scope && scope->object ? scope : nullptr);
}

void Builtin_FindChild(PARSER* ctx, u64* ops, u64)
{
    SCOPE* parent = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    const char* name = Builtin_NameArg(ctx, ops, 1);
    SCOPE* child = nullptr;
    // Stored names hold at most 67 characters: a longer text names no child.
    if (parent && name && std::strlen(name) < 68) child = Scope_FindChild(parent, name);
    Builtin_ReferenceInPlace(ctx, ops, child && child->object ? child : nullptr);
}

void Builtin_GetObject(PARSER* ctx, u64*, u64)
{
    SCOPE* scope = ctx->currentScope;
    OBJECT* owner = scope ? scope->object : nullptr;
    if (!owner || owner == Builtin_Engine(ctx)->rootObject) return Builtin_ResultNew(ctx, 0);
    if (SCRIPT_VALUE* v = Vm_NewRun(ctx, 1)) Scope_MakeReferenceValue(Tavik_ScopeParserType(), v, scope);
}

void Builtin_GetFirst(PARSER* ctx, u64* ops, u64)
{
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    Builtin_ReferenceInPlace(ctx, ops, scope ? scope->first : nullptr);
}

void Builtin_GetNext(PARSER* ctx, u64* ops, u64)
{
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    Builtin_ReferenceInPlace(ctx, ops, scope ? scope->element<SCOPE, SCOPE>::next : nullptr);
}

void Builtin_GetParent(PARSER* ctx, u64* ops, u64)
{
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    Builtin_ReferenceInPlace(ctx, ops, scope ? Scope_Parent(scope) : nullptr);
}

// ---- Attributes and geometry --------------------------------------------------------------

void Builtin_GetAttribute(PARSER* ctx, u64* ops, u64)
{
    OBJECT* object = Builtin_ObjectArg(ctx, ops, 0);
    const char* name = Builtin_NameArg(ctx, ops, 1);
    // The values are read into the free slots at the value top: without room
    // for all 256 the call gives 0 rather than writing past the stack.
    if (!object || !name || !Vm_HasRoom(ctx, 1, VM_MAX_ARRAY)) return Builtin_ResultInPlace(ctx, ops, 0);
    i32 count = i32(VM_MAX_ARRAY);
    SCRIPT_VALUE* top = &ctx->values[ctx->valueTop];
    if (!Object_GetAttributeValue(object, name, top, &count) || count < 1) return Builtin_ResultInPlace(ctx, ops, 0);
    if (count > i32(VM_MAX_ARRAY)) count = i32(VM_MAX_ARRAY);
    Vm_NewRun(ctx, u32(count));
}

void Builtin_SetAttribute(PARSER* ctx, u64* ops, u64)
{
    OBJECT* object = Builtin_ObjectArg(ctx, ops, 0);
    const char* name = Builtin_NameArg(ctx, ops, 1);
    u32 n;
    SCRIPT_VALUE* values = Builtin_Arg(ctx, ops, 2, &n);
    if (object && name) Object_SetAttributeValue(object, name, values, i32(n));
    Builtin_ResultPass(ctx, ops, 2);
}

void Builtin_GetAttributeList(PARSER* ctx, u64* ops, u64)
{
    OBJECT* object = Builtin_ObjectArg(ctx, ops, 0);
    ATTRIBUTE_LIST* list = object ? Object_GetAttributes(object) : nullptr;
    if (!list || !list->count) return Builtin_ResultInPlace(ctx, ops, 0);
    SCRIPT_VALUE* out = Vm_NewRun(ctx, list->count);
    if (!out) return;
    u32 k = 0;
    for (ATTRIBUTE* a = list->first; a && k < list->count; a = a->next) Parser_SetString(&out[k++], a);
}

void Builtin_GetObjectRect(PARSER* ctx, u64* ops, u64)
{
    OBJECT* object = Builtin_ObjectArg(ctx, ops, 0);
    if (!object) return Builtin_ResultInPlace(ctx, ops, 0);
    WINDOWRECT r;
    Window_GetRect(object, &r);
    SCRIPT_VALUE* out = Vm_NewRun(ctx, 4);
    if (!out) return;
    Vm_SetInt(&out[0], r.x);
    Vm_SetInt(&out[1], r.y);
    Vm_SetInt(&out[2], r.width);
    Vm_SetInt(&out[3], r.height);
}

void Builtin_SetObjectRect(PARSER* ctx, u64* ops, u64)
{
    OBJECT* object = Builtin_ObjectArg(ctx, ops, 0);
    u32 n;
    const SCRIPT_VALUE* r = Builtin_Arg(ctx, ops, 1, &n);
    if (object && n >= 4 && Builtin_IsNumber(&r[0]) && Builtin_IsNumber(&r[1]) && Builtin_IsNumber(&r[2]) &&
        Builtin_IsNumber(&r[3])) {
        Object_SetRectValues(object, r);
    }
    Builtin_ResultPass(ctx, ops, 1);
}

// ---- Visibility, tabs and interfaces ------------------------------------------------------

void Builtin_Show(PARSER* ctx, u64* ops, u64)
{
    const SCRIPT_VALUE* visible = Builtin_Arg(ctx, ops, 1);
    if (!Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0)) || !Builtin_IsNumber(visible))
        return Builtin_ResultInPlace(ctx, ops, 0);
    if (OBJECT* object = Builtin_ObjectArg(ctx, ops, 0)) {
        bool shown = Builtin_Flag(visible);
        Window_Show(object, shown ? 1 : 0, 0);
        if (shown) Window_Enable(object, 1);
    }
    Builtin_ResultInPlace(ctx, ops, 1);
}

void Builtin_SelectTab(PARSER* ctx, u64* ops, u64)
{
    OBJECT* object = Builtin_ObjectArg(ctx, ops, 0);
    const SCRIPT_VALUE* index = Builtin_Arg(ctx, ops, 1);
    if (!object || !Builtin_IsNumber(index)) return Builtin_ResultInPlace(ctx, ops, 0);
    i32 n = Parser_ToInt(index);
    WINDOW* child = nullptr;
    if (n >= 0)
        for (child = object->first; child && n > 0; child = child->next) n--;
    if (!child) return Builtin_ResultInPlace(ctx, ops, 0);
    // A container refuses (below 0) a child that is not one of its pages.
    long selected = Window_SendMessage(object, MSG_ITEM_SELECTED, long(child), 0, 0);
    Builtin_ResultInPlace(ctx, ops, selected < 0 ? 0 : 1);
}

void Builtin_SelectInterface(PARSER* ctx, u64* ops, u64)
{
    ENGINE* engine = Builtin_Engine(ctx);
    WINDOW* host = engine->hostWindow;
    const SCRIPT_VALUE* arg = Builtin_Arg(ctx, ops, 0);
    WINDOW* found = nullptr;
    if (Builtin_IsText(arg)) {
        found = Engine_FindInterface(engine, host, Parser_ValueText(arg), nullptr);
    } else if (Builtin_IsNumber(arg) && Window_IsWindow(host)) {
        // A host without children has no position to wrap to.
        i32 children = i32(host->count);
        if (children > 0) found = Engine_GetInterfaceAt(engine, host, Parser_ToInt(arg) % children);
    }
    if (!found) return Builtin_ResultInPlace(ctx, ops, 0);
    if (engine->editorMode == 1 && engine->onInterfaceSelected)
        engine->onInterfaceSelected(found);
    else
        Engine_SelectInterface(engine, found, 1);
    Builtin_ResultInPlace(ctx, ops, 1);
}

// ---- Script variables -----------------------------------------------------------------------

void Builtin_GetExpression(PARSER* ctx, u64* ops, u64)
{
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    SYMBOL* s = Builtin_FindNamed(ctx, scope, ops, 1);
    u32 count = s ? (s->count < s->capacity ? s->count : s->capacity) : 0;
    if (!s || (s->flags & SYMBOL_FUNCTION) || !count || !s->values) return Builtin_LentResultInPlace(ctx, ops, 0);
    SCRIPT_VALUE* out = Vm_NewRun(ctx, count);
    if (!out) return;
    if (s->valueKind == SYMBOL_VALUES) {
        const SCRIPT_VALUE* v = static_cast<const SCRIPT_VALUE*>(s->values);
        for (u32 i = 0; i < count; i++) Vm_CopyValue(&out[i], &v[i]);
    } else {
        const float* f = static_cast<const float*>(s->values);
        for (u32 i = 0; i < count; i++) Parser_SetFloat(&out[i], f[i]);
    }
}

void Builtin_SetExpression(PARSER* ctx, u64* ops, u64)
{
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    SYMBOL* s = Builtin_FindNamed(ctx, scope, ops, 1);
    if (!s || (s->flags & (SYMBOL_FUNCTION | SYMBOL_READONLY))) return Builtin_LentResultInPlace(ctx, ops, 0);
    u32 n;
    const SCRIPT_VALUE* value = Builtin_Arg(ctx, ops, 2, &n);
    u32 written = (s->flags & SYMBOL_FIXED) ? s->count : (s->capacity < n ? s->capacity : n);
    if (written > s->capacity) written = s->capacity;
    // A symbol without values is left as it is.
    if (written && s->values) {
        if (s->valueKind == SYMBOL_VALUES) {
            SCRIPT_VALUE* v = static_cast<SCRIPT_VALUE*>(s->values);
            for (u32 i = 0, k = 0; i < written; i++, k = k + 1 == n ? 0 : k + 1) Parser_CopyValue(&v[i], &value[k]);
        } else {
            float* f = static_cast<float*>(s->values);
            for (u32 i = 0, k = 0; i < written; i++, k = k + 1 == n ? 0 : k + 1) f[i] = Parser_ToFloat(&value[k]);
        }
        if (s->evaluator) s->evaluator(s, -1, i32(written));
    }
    Builtin_ResultPass(ctx, ops, 2);
}

// ---- Calls ----------------------------------------------------------------------------------

// Calls the function name of the object with the n argument registers after
// the name, through the VM's own call instruction so its depth, recursion and
// step limits hold; the result is the function's, or a new 0.
static void Builtin_Invoke(PARSER* ctx, const u64* ops, u64 count, u32 n)
{
    if (count != n + 2) return Builtin_ResultNew(ctx, 0);
    SCOPE* scope = Builtin_ObjectScope(Builtin_Arg(ctx, ops, 0));
    SYMBOL* s = Builtin_FindNamed(ctx, scope, ops, 1);
    if (!s || !(s->flags & SYMBOL_FUNCTION) || s->arity != n) return Builtin_ResultNew(ctx, 0);
    // A call instruction: a reference node in its first four words, then the
    // argument registers. The node joins the symbol's list for the call, so a
    // symbol deleted meanwhile takes it out again.
    u64 call[4 + PARSER_MAX_PARAMS];
    SYMBOL_REF* node = new (call) SYMBOL_REF();
    node->block = nullptr;
    List_Append<SYMBOL_REFS, SYMBOL_REF>(&s->references, node);
    for (u32 i = 0; i < n; i++) call[4 + i] = ops[2 + i];
    Vm_Call(ctx, call, 4 + n);
    if (node->owner) List_UnlinkNode<SYMBOL_REFS, SYMBOL_REF>(node);
}

void Builtin_Invoke0(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 0); }
void Builtin_Invoke1(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 1); }
void Builtin_Invoke2(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 2); }
void Builtin_Invoke3(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 3); }
void Builtin_Invoke4(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 4); }
void Builtin_Invoke5(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 5); }
void Builtin_Invoke6(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 6); }
void Builtin_Invoke7(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 7); }
void Builtin_Invoke8(PARSER* ctx, u64* ops, u64 n) { Builtin_Invoke(ctx, ops, n, 8); }

// These read the object and the name and write into neither but through
// Builtin_LentResultInPlace; their other arguments are copied as before (they
// are passed on or stored).
void Builtin_AllowBorrowing()
{
    const u32 objectAndName = 0x3;
    for (VM_HANDLER h :
         {Builtin_GetExpression, Builtin_SetExpression, Builtin_Invoke0, Builtin_Invoke1, Builtin_Invoke2,
          Builtin_Invoke3, Builtin_Invoke4, Builtin_Invoke5, Builtin_Invoke6, Builtin_Invoke7, Builtin_Invoke8})
        Parser_AllowBorrowing(h, objectAndName);
}
