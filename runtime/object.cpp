// The object record, its life, its place among windows and the
// class-independent message procedure.
#include "runtime/object.h"

#include <new>

#include "foundation/error.h"
#include "render/resources/resource_manager.h"
#include "runtime/alias.h"
#include "runtime/attribute.h"
#include "runtime/budget.h"
#include "runtime/custom_midi.h"
#include "runtime/edit_refresh.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object_xml.h"
#include "runtime/runtime_local.h"
#include "runtime/script.h"
#include "runtime/variable.h"

OBJECT Object_Prototype;

// Wires the class procedures, points the scope and alias list back at this object, and makes
// symbol a read-only one-element value symbol whose value is selfValue.
OBJECT::OBJECT()
{
    New = Object_New;
    Delete = Object_Delete;
    Message = Object_Message;
    Redraw = Object_Redraw;
    tickProc = Object_Tick;
    text.Assign("TAVIK");
    scope.object = this;
    aliases.object = this;
    symbol.kind = SYMBOL_KIND_OBJECT;
    symbol.flags = SYMBOL_READONLY;
    symbol.count = 1;
    symbol.capacity = 1;
    symbol.valueKind = SYMBOL_VALUES;
    symbol.values = &selfValue;
    symbol.owner = this;
    Parser_InitValue(&selfValue);
}

// selfValue is released and reset before the symbol is detached. Each delete and free loop ends
// only because removing an item unlinks it from its list.
OBJECT::~OBJECT()
{
    Object_DestroyAttributeList(this);
    ScriptHookList_Destroy(&hooks);
    Parser_ReleaseValue(&selfValue);
    Parser_InitValue(&selfValue);
    Symbol_Detach(&symbol);
    while (ALIAS_LINK* link = aliases.first) {
        Alias_ForgetTarget(link->alias);
        List_UnlinkNode<ALIAS_LINK_LIST, ALIAS_LINK>(link);
    }
    while (SCRIPT* s = scripts.first) delete s;
    while (CUSTOMMIDI* m = midiOutputs.first) delete m;
    while (VARIABLE* v = variables.first) {
        if (v->flags & VARIABLE_RUNTIME)
            Variable_Free(v);
        else
            Variable_Destruct(v);
    }
}

// noexcept, so a budget refusal makes new yield null, and Object_New then returns null.
void* OBJECT::operator new(size_t size) noexcept { return Budget_AllocWindow(size); }
void OBJECT::operator delete(void* p) { Budget_FreeWindow(p); }

WINDOW* Object_New()
{
    OBJECT* object = new OBJECT();
    return object;
}

void Object_Delete(WINDOW* window)
{
    if (window) delete window;
}

int Object_Redraw(WINDOW* window, int width, int height)
{
    Window_FillRect(window, 0, 0, width, height, 0);
    return 1;
}

// The base class does nothing per tick.
void Object_Tick(OBJECT*) {}

// ---- Object references ------------------------------------------------------------------

namespace {
// A script value whose payload is a SCOPE_REF node held in a scope's reference list; the list's
// owner gives the scope.
class SCOPE_REFERENCE_TYPE final : public Parser_DataCustomType {
public:
    // Unlinks the node from its scope's list before freeing it.
    void Release(SCRIPT_VALUE* value) override
    {
        SCOPE_REF* node = reinterpret_cast<SCOPE_REF*>(uintptr_t(value->payload));
        if (!node) return;
        List_UnlinkNode<SCOPE_REFS, SCOPE_REF>(node);
        delete node;
    }
    // The scope's name, or "nil" when the node is detached or its scope is gone.
    void Format(string* text, const SCRIPT_VALUE* value) override
    {
        SCOPE_REF* node = reinterpret_cast<SCOPE_REF*>(uintptr_t(value->payload));
        if (node && node->owner && node->owner->scope)
            text->AppendString(node->owner->scope);
        else
            text->Append("nil");
    }
    // A destination that already refers to the same list is left as is. Otherwise a new node joins
    // the source's list; with no list it stays detached and formats as "nil".
    void Copy(SCRIPT_VALUE* dst, const SCRIPT_VALUE* src) override
    {
        SCOPE_REF* from = reinterpret_cast<SCOPE_REF*>(uintptr_t(src->payload));
        SCOPE_REFS* list = from ? from->owner : nullptr;
        if (dst->handler == this) {
            SCOPE_REF* to = reinterpret_cast<SCOPE_REF*>(uintptr_t(dst->payload));
            if (to && to->owner == list && list) return;
        }
        SCOPE_REF* node = new (std::nothrow) SCOPE_REF();
        if (node && list) List_Append<SCOPE_REFS, SCOPE_REF>(list, node);
        Parser_SetCustomValue(dst, u64(uintptr_t(node)), this);
        dst->type = src->type;
    }
};
SCOPE_REFERENCE_TYPE Object_ReferenceType;
} // namespace

Parser_DataCustomType* Tavik_ScopeParserType() { return &Object_ReferenceType; }

// A null scope gives a detached node. The value type is the custom type's id, or VALUE_CUSTOM when
// it has none.
void Scope_MakeReferenceValue(Parser_DataCustomType* type, SCRIPT_VALUE* value, SCOPE* scope)
{
    if (!value) return;
    SCOPE_REF* node = new (std::nothrow) SCOPE_REF();
    if (node && scope) List_Append<SCOPE_REFS, SCOPE_REF>(&scope->references, node);
    Parser_SetCustomValue(value, u64(uintptr_t(node)), type);
    value->type = type && type->id ? type->id : VALUE_CUSTOM;
}

// Null for values of any other handler and for detached nodes.
SCOPE* Object_ScopeFromValue(Parser_DataCustomType* type, const SCRIPT_VALUE* value)
{
    if (!value || !type || value->handler != type) return nullptr;
    SCOPE_REF* node = reinterpret_cast<SCOPE_REF*>(uintptr_t(value->payload));
    return node && node->owner ? node->owner->scope : nullptr;
}

// ---- Finding things ----------------------------------------------------------------------

static const string* Object_EngineProperty()
{
    // Built on the first call and reused after.
    static cstring<16> name;
    if (!name.length) name.Assign("TAVIK");
    return &name;
}

// The first window up the owner chain with a nonzero "TAVIK" property holds the engine pointer.
ENGINE* Object_FindEngine(WINDOW* window)
{
    for (WINDOW* w = window; Window_IsWindow(w); w = w->owner) {
        u64 value = PropertyList_Get(w, Object_EngineProperty());
        if (value) return reinterpret_cast<ENGINE*>(uintptr_t(value));
    }
    return nullptr;
}

OBJECT* Object_Cast(WINDOW* window)
{
    if (!Window_IsWindow(window)) return nullptr;
    // The root object can lack the object class tag; it is recognised as the engine's root object
    // instead.
    if (Window_IsClass(window, OBJECT_TAG)) return static_cast<OBJECT*>(window);
    ENGINE* engine = Object_FindEngine(window);
    if (engine && engine->rootObject == window) return engine->rootObject;
    return nullptr;
}

// Nearest object at or above window; without one, the engine's root object.
OBJECT* Object_FindOwner(WINDOW* window)
{
    for (WINDOW* w = window; Window_IsWindow(w); w = w->owner)
        if (Window_IsClass(w, OBJECT_TAG)) return static_cast<OBJECT*>(w);
    ENGINE* engine = Object_FindEngine(window);
    return engine ? engine->rootObject : nullptr;
}

int Object_IsMetaObject(WINDOW* window)
{
    return Window_IsClass(window, OBJECT_TAG) && (window->flags & WINDOW_AUTOID) && (window->flags & WINDOW_META) ? 1
                                                                                                                  : 0;
}

int Object_CanHoldChildren(WINDOW* window)
{
    if (Window_IsClass(window, INTERFACE_TAG) || Window_IsClass(window, TAB_TAG)) return 1;
    // Objects hold children only when auto-identified and not meta; interfaces and tabs always do.
    return Window_IsClass(window, OBJECT_TAG) && (window->flags & WINDOW_AUTOID) && !(window->flags & WINDOW_META) ? 1
                                                                                                                   : 0;
}

// ---- Tree walk ---------------------------------------------------------------------------

void Object_ForEachInTree(OBJECT* object, OBJECT_TREE_FN fn, void* argument)
{
    // Post-order without recursion: descend to the deepest first child, visit, then go to the next
    // sibling's deepest first child or up to the parent. Example: start A with children B (child
    // D) and C visits D, B, C, A.
    if (!object || !fn) return;
    SCOPE* start = &object->scope;
    SCOPE* s = start;
    while (s->first) s = s->first;
    for (;;) {
        SCOPE* parent = Scope_Parent(s);
        SCOPE* next = s->element<SCOPE, SCOPE>::next;
        // Read the neighbours first: the call may change the tree around s.
        if (s->object) fn(s->object, argument);
        if (s == start) return;
        if (next) {
            s = next;
            while (s->first) s = s->first;
        } else {
            s = parent;
            // Reaching the top of the tree ends the walk.
            if (!s) return;
        }
    }
}

// ---- Notifications -----------------------------------------------------------------------

long Object_NotifyChanged(OBJECT* object, int message, long a, long b, long c)
{
    // message and a are ignored. The object, then each variable, MIDI output and script is
    // reported with code 0. Returns 1 even without an engine.
    ENGINE* engine = Object_Engine(object);
    if (!engine) return 1;
    if (engine->onObjectChanged) engine->onObjectChanged(object, engine->context, 0, b, c);
    for (VARIABLE* v = object->variables.first; v; v = v->next)
        if (engine->onVariableChanged) engine->onVariableChanged(v, engine->context, 0);
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next)
        if (engine->onMidiOutputChanged) engine->onMidiOutputChanged(m, engine->context, 0);
    for (SCRIPT* s = object->scripts.first; s; s = s->next)
        if (engine->onScriptChanged) engine->onScriptChanged(s, engine->context, 0);
    return 1;
}

void Object_Invalidate(OBJECT* object)
{
    if (!Window_IsWindow(object)) return;
    Window_Invalidate(object);
    // Each alias window showing the object repaints with it.
    for (ALIAS_LINK* link = object->aliases.first; link; link = link->next) Window_Invalidate(link->alias);
}

// ---- The message procedure ---------------------------------------------------------------

static long Object_OnDestroy(OBJECT* object)
{
    // Only runtime variables are freed here; the rest are left for the destructor.
    for (VARIABLE* v = object->variables.first; v;) {
        VARIABLE* next = v->next;
        if (v->flags & VARIABLE_RUNTIME) Variable_Free(v);
        v = next;
    }
    while (CUSTOMMIDI* m = object->midiOutputs.first) delete m;
    while (SCRIPT* s = object->scripts.first) delete s;
    ENGINE* engine = object->engine;
    // Without an engine the aliases stay linked and the destructor unlinks them.
    if (!engine) return 1;
    Engine_NoteName(engine, object->scope.text);
    while (ALIAS_LINK* link = object->aliases.first) {
        WINDOW* alias = link->alias;
        Alias_ForgetTarget(alias);
        List_UnlinkNode<ALIAS_LINK_LIST, ALIAS_LINK>(link);
        Window_Invalidate(alias);
        if (engine->onAliasLinked) engine->onAliasLinked(alias, engine->context, 0, engine);
    }
    // Code 1 tells the callback the object is going away.
    if (engine->onObjectChanged) engine->onObjectChanged(object, engine->context, 1, 0, 0);
    return 1;
}

long Object_Message(WINDOW* window, int message, long a, long b, long c)
{
    // Messages outside 2..29 return 0 before the window is treated as an object.
    if (message < 2 || message > 29) return 0;
    OBJECT* object = static_cast<OBJECT*>(window);
    switch (message) {
    case MSG_DESTROY: return Object_OnDestroy(object);
    // Aliases follow the object's size.
    case MSG_SIZE:
        for (ALIAS_LINK* link = object->aliases.first; link; link = link->next)
            Window_SetSize(link->alias, object->rect.width, object->rect.height, 1);
        return 1;
    case MSG_SETTEXT: {
        // The window text already holds the new text; the name decides.
        const string* text = reinterpret_cast<const string*>(a);
        cstring<256> copy;
        copy.AssignString(text);
        return Object_SetName(object, copy.text);
    }
    case MSG_GETTEXT: {
        string* out = reinterpret_cast<string*>(a);
        if (out) out->AssignString(&object->scope);
        // The scope's name is returned as a pointer in the result as well as copied to out.
        return long(static_cast<string*>(&object->scope));
    }
    case MSG_XML_READ: {
        // After reading, the object repaints and the change callback runs with code 0.
        Object_Invalidate(object);
        ENGINE* engine = object->engine;
        if (engine && engine->onObjectChanged) engine->onObjectChanged(object, engine->context, 0, 0, 0);
        return 1;
    }
    case MSG_XML_READ_TAG:
        return Object_ReadXmlTag(object, reinterpret_cast<XML_TAG*>(a), u32(b), reinterpret_cast<string*>(c));
    case MSG_XML_WRITE_TAG: return Object_WriteXmlTags(object, reinterpret_cast<string*>(a));
    default: return 0;
    }
}

// ---- Prototypes --------------------------------------------------------------------------

void Object_StaticInit()
{
    // Later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    Interface_StaticInit();
    Alias_StaticInit();
}
