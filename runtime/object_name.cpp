// Objects enter the tree under a unique name, and are renamed.
#include <climits>

#include "foundation/error.h"
#include "foundation/text.h"
#include "render/resources/resource_manager.h"
#include "runtime/edit_refresh.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/runtime_local.h"
#include "runtime/script.h"
#include "runtime/variable.h"

// A null name is ignored, and any nonzero blank is passed on to IncrementNumber as true.
void Object_IncrementNameSuffix(string* name, int blank)
{
    if (name) name->IncrementNumber(blank != 0);
}

// The 67 is the number of characters a cstring<68> holds, which is the buffer object names are
// built in. The rules ask for an identifier and no blank before the number.
const OBJECT_NAME_RULES OBJECT_NAME_RULES_OBJECT = {67, false, true};

// Splits the name into a stem and its trailing digits, increments the digits, then puts stem,
// optional blank and number back together within the length limit. For example, "Knob12" gives the
// stem "Knob" (length 4) and the number text "12" before the increment.
void Object_NextFreeName(string* name, const OBJECT_NAME_RULES* rules)
{
    // A fixed buffer with capacity below 2 cannot hold even one character and its terminator.
    if (!name || !rules || (!name->CanGrow() && name->capacity < 2)) return;
    u32 digits = 0;
    while (digits < name->length && Str_IsDigit(name->text[name->length - 1 - digits])) digits++;
    u32 stemLength = name->length - digits;
    // The three extra characters leave room for a carry digit and the terminator.
    dstring number(digits + 3);
    number.AssignN(name->text + stemLength, i32(digits));
    number.IncrementNumber(false);
    // The extra room is for the '_' or the blank appended below.
    dstring stem(stemLength + 3);
    stem.AssignN(name->text, i32(stemLength));
    // The reader drops leading blanks: the empty name's successor is "2".
    bool blank = !digits && rules->blank && stem.length;
    // A name without a letter or digit is the empty name; "2" would be read
    // back as "_2" and push an object already named so along.
    if (rules->identifier && !stem.length) stem.AppendChar('_');
    u32 most = rules->maximum;
    // A fixed buffer caps the limit at its own capacity less the terminator. With capacity 68 and
    // a rules maximum of 0, the limit becomes 67.
    if (!name->CanGrow() && (!most || most > name->capacity - 1)) most = name->capacity - 1;
    if (most && stem.length + blank + number.length > most) {
        // The reader would cut the number's end: the stem gives way instead,
        // then its blank, keeping its first character (a name must not start
        // with a digit or a blank it did not start with); only then the
        // number is cut.
        if (number.length + 2 > most) blank = false;
        // The stem gets whatever room the number and blank leave, and never less than one
        // character. For example, with a limit of 5, the stem "Abcdef" and the number "10", keep
        // is 3 and the result is "Abc10".
        u32 keep = number.length + blank < most ? most - number.length - blank : 0;
        if (keep < 1) keep = 1;
        if (stem.length > keep) {
            stem.SetLength(i32(keep));
            while (stem.length > 1 && stem.text[stem.length - 1] == ' ') stem.SetLength(i32(stem.length - 1));
        }
        // The number is cut only when even the shortened stem leaves it no room.
        if (stem.length + blank + number.length > most) number.SetLength(i32(most - stem.length - blank));
    }
    if (blank) stem.AppendChar(' ');
    name->AssignString(&stem);
    name->AppendString(&number);
}

// Variables and scripts: an identifier in the name string's own length.
static void Object_NextName(string* name)
{
    // A maximum of 0 means a fixed-size name uses its own capacity, and a growable one gets no
    // cap.
    static const OBJECT_NAME_RULES rules = {0, false, true};
    Object_NextFreeName(name, &rules);
}

// A null scope counts as free. Otherwise the name must match neither a symbol nor a child scope of
// that scope.
int Object_IsNameFree(const SCOPE* scope, const char* name)
{
    if (!scope) return 1;
    return !Scope_FindSymbol(scope, name) && !Scope_FindChild(scope, name) ? 1 : 0;
}

// Checks up to OBJECT_NAME_TRIES + 1 names, renaming between checks but not after the last one.
// The name is changed in place even when this fails and returns 0 with the last error set.
int Object_MakeNameFree(const SCOPE* scope, string* name)
{
    for (i32 i = 0; i <= OBJECT_NAME_TRIES; i++) {
        if (Object_IsNameFree(scope, name->text)) return 1;
        if (i < OBJECT_NAME_TRIES) Object_NextName(name);
    }
    Sys_SetLastError("Name already exist");
    return 0;
}

// The window that takes a new object whose window parent is parent.
static WINDOW* Object_FindHolder(ENGINE* engine, OBJECT* object, WINDOW* parent)
{
    WINDOW* holder = parent;
    // In a meta object, the first visible tab child takes the new object instead of the parent
    // itself.
    if (Object_IsMetaObject(parent))
        for (WINDOW* c = parent->first; c; c = c->next)
            if (Window_IsClass(c, TAB_TAG) && (c->flags & WINDOW_VISIBLE)) {
                holder = c;
                break;
            }
    // Climbs the owner chain to the first window that can hold children.
    for (WINDOW* w = holder; Window_IsWindow(w); w = w->owner)
        if (Object_CanHoldChildren(w)) return w;
    WINDOW* host = engine->hostWindow;
    if (!Window_IsWindow(host)) return nullptr;
    // Next comes the host's first child that can hold children, skipping the object itself.
    for (WINDOW* c = host->first; c; c = c->next)
        if (c != object && Object_CanHoldChildren(c)) return c;
    // As a last resort, a default interface window is created to cover the engine's full width and
    // height, with no size bounds.
    WINDOWLAYOUT layout = Window_MakeLayout(0, 0, i32(engine->width), i32(engine->height), 0);
    layout.minWidth = layout.minHeight = 0;
    layout.maxWidth = layout.maxHeight = INT_MAX;
    return Window_Create("VONDINTERFACE", "Default", host, 0, WINDOW_INIT(), layout);
}

// Returns 1 once the object is reparented, named uniquely in the nearest enclosing object's scope,
// entered as a symbol there, and given its engine, font and resolved targets. Any step that finds
// no engine, holder, owner or free name returns 0.
int Object_AttachToParent(OBJECT* object, const string* name)
{
    if (!Window_IsWindow(object)) return 0;
    WINDOW* parent = object->owner;
    ENGINE* engine = Window_IsWindow(parent) ? Object_FindEngine(parent) : nullptr;
    if (!engine) return 0;
    WINDOW* holder = Object_FindHolder(engine, object, parent);
    if (!holder || !Window_IsWindow(object)) return 0;
    OBJECT* owner = nullptr;
    // The owner is the nearest object at or above the holder, other than the object being
    // attached.
    for (WINDOW* w = holder; Window_IsWindow(w); w = w->owner)
        if (Window_IsClass(w, OBJECT_TAG) && w != object) {
            owner = static_cast<OBJECT*>(w);
            break;
        }
    if (!owner) owner = engine->rootObject;
    if (!owner) return 0;
    // The object is moved only when the holder differs from its current parent.
    if (holder != parent) Window_SetParent(object, holder);

    cstring<68> candidate;
    Parser_MakeIdentifier(&candidate, name ? name->text : nullptr);
    SCOPE* ownerScope = &owner->scope;
    bool placed = false;
    // A free name can still fail to insert into the tree. When it does, the next candidate is
    // tried, for OBJECT_NAME_TRIES + 1 attempts in all.
    for (i32 i = 0; i <= OBJECT_NAME_TRIES; i++) {
        if (Object_IsNameFree(ownerScope, candidate.text)) {
            object->scope.AssignString(&candidate);
            if (BsTree_Insert<SCOPE, SCOPE>(ownerScope, &object->scope, false)) {
                placed = true;
                break;
            }
        }
        Object_NextFreeName(&candidate, &OBJECT_NAME_RULES_OBJECT);
    }
    if (!placed) {
        // Clears the last candidate so the object does not carry a name it never got.
        object->scope.Clear();
        Sys_SetLastError("Name already exist");
        return 0;
    }
    // The object is entered both as a child scope and as a symbol of the owner, which are the two
    // things Object_IsNameFree checks.
    object->symbol.AssignString(&candidate);
    Scope_MakeReferenceValue(Tavik_ScopeParserType(), &object->selfValue, &object->scope);
    BsTree_Insert<SYMBOL_LIST, SYMBOL>(&ownerScope->symbols, &object->symbol, false);
    object->text.AssignString(&candidate);
    object->engine = engine;
    Engine_NoteName(engine, candidate.text);
    // Built-in variables were defined before the object had a name or place.
    for (VARIABLE* v = object->variables.first; v; v = v->next)
        if (!(v->flags & VARIABLE_CUSTOM_OSC) && !(v->symbol.flags & SYMBOL_FUNCTION)) Variable_UpdateOscAddress(v);
    // The reference from Resource_GetFont is released after the font is set on the window.
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 10, 0);
    Window_SetFont(object, font);
    if (font) Resource_Release(&Resource_Manager, font);
    // Target resolution walks up parent scopes, so it can only run once the object sits in its
    // owner's scope.
    object->oscTargetResolved = Object_GetOscTarget(object);
    object->midiTargetResolved = Object_GetMidiTarget(object);
    object->kbMouseTargetResolved = Object_GetKbMouseTarget(object);
    return 1;
}

// Adapts Object_RebuildOscAddresses to the callback shape Object_ForEachInTree takes.
static void Object_RebuildOne(OBJECT* object, void*) { Object_RebuildOscAddresses(object); }

// Returns 1 when there is no engine or after a rename. Returns 0 when the name is unchanged or
// refused, and in that case resets the displayed text to the current name.
int Object_SetName(OBJECT* object, const char* text)
{
    ENGINE* engine = Object_Engine(object);
    if (!engine) return 1;
    cstring<68> candidate;
    Parser_MakeIdentifier(&candidate, text);
    // An empty identifier, or the current name, leaves everything as it is.
    if (!candidate.length || candidate.CompareString(&object->scope) == 0) {
        object->text.AssignString(&object->scope);
        return 0;
    }
    SCOPE* parent = Scope_Parent(&object->scope);
    i32 i = 0;
    // Searches for a free name among the siblings in the parent scope. A null parent makes every
    // candidate free.
    for (; i <= OBJECT_NAME_TRIES; i++) {
        if (Object_IsNameFree(parent, candidate.text)) break;
        Object_NextFreeName(&candidate, &OBJECT_NAME_RULES_OBJECT);
    }
    if (i > OBJECT_NAME_TRIES) {
        object->text.AssignString(&object->scope);
        return 0;
    }
    bool inTree = parent != nullptr;
    Engine_NoteName(engine, object->scope.text);
    Engine_NoteName(engine, candidate.text);
    // The scope is removed and reinserted around the assignment because its tree position depends
    // on the name.
    if (inTree) BsTree_Remove<SCOPE, SCOPE>(&object->scope);
    object->scope.AssignString(&candidate);
    if (inTree) BsTree_Insert<SCOPE, SCOPE>(parent, &object->scope, false);
    object->text.AssignString(&candidate);
    Window_Invalidate(object);
    // The symbol list is found through the symbol's own element link. When it is null, the symbol
    // is only renamed.
    SYMBOL_LIST* symbols = object->symbol.element<SYMBOL_LIST, SYMBOL>::owner;
    if (symbols) BsTree_Remove<SYMBOL_LIST, SYMBOL>(&object->symbol);
    object->symbol.AssignString(&candidate);
    if (symbols) BsTree_Insert<SYMBOL_LIST, SYMBOL>(symbols, &object->symbol, false);
    // Walks the whole tree from the root, not just the renamed object, rebuilding OSC addresses.
    if (engine->rootObject) Object_ForEachInTree(engine->rootObject, Object_RebuildOne, nullptr);
    if (engine->onObjectChanged) engine->onObjectChanged(object, engine->context, 0, 0, 0);
    return 1;
}

// Tries to define the header as a user function in the object's scope, using a stack symbol. It
// returns 1 when the parser accepts the header. The engine comes from the window tree first, then
// from the object's stored engine.
int Object_CanDefineName(OBJECT* object, const char* header)
{
    if (!object || !header || !*header) return 0;
    ENGINE* engine = Object_FindEngine(object);
    if (!engine) engine = object->engine;
    if (!engine) return 0;
    SYMBOL probe;
    int ok = Parser_DefineUserFunction(&engine->vm, &object->scope, &probe, header, 0);
    // The probe leaves the scope with its destructor.
    return ok ? 1 : 0;
}

// Records with a custom OSC address keep it, but the change callbacks fire for every variable and
// script.
void Object_RebuildOscAddresses(OBJECT* object)
{
    if (!object) return;
    ENGINE* engine = object->engine;
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        if (!(v->flags & VARIABLE_CUSTOM_OSC)) Variable_UpdateOscAddress(v);
        if (engine && engine->onVariableChanged) engine->onVariableChanged(v, engine->context, 0);
    }
    for (SCRIPT* s = object->scripts.first; s; s = s->next) {
        if (!(s->flag & SCRIPT_CUSTOM_OSC)) Script_UpdateOscAddress(s);
        if (engine && engine->onScriptChanged) engine->onScriptChanged(s, engine->context, 0);
    }
}
