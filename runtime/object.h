// OBJECT: a layout object. A window that also carries a script scope with its
// name, expression variables, custom MIDI outputs, scripts and hooks, the
// links of the aliases that show it and three routing targets. Every object
// class derives from it and falls back to Object_Message.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "script/symbol.h"
#include "script/value.h"
#include "windows/window.h"

struct ENGINE;
struct OBJECT;
struct VARIABLE;
struct CUSTOMMIDI;
struct SCRIPT;
struct SCRIPT_HOOK;
struct ATTRIBUTE;
struct ALIAS_LINK;

constexpr u32 OBJECT_TAG = FOURCC("vdo ");
constexpr u32 INTERFACE_TAG = FOURCC("vdi ");
constexpr u32 TAB_TAG = FOURCC("vdt ");
constexpr u32 ALIAS_TAG = FOURCC("vda ");

// Object flags.
enum : u32 {
    OBJECT_SEND = 0x01,
    OBJECT_LOCKED = 0x80,
    OBJECT_IGNORE_PARAM_VALUES = 0x1000,
    OBJECT_PARAM_FROM_OUTSIDE = 0x2000,
};

// Target codes: 0..7 a target, and these.
enum : i32 {
    TARGET_NONE = -1,
    TARGET_INHERIT = -2,
    TARGET_DEFAULT = -3,
};

// Unique names: the first candidate and this many successors are tried.
constexpr i32 OBJECT_NAME_TRIES = 1000;

struct VARIABLE_LIST : list<VARIABLE_LIST, VARIABLE> {};
struct CUSTOMMIDI_LIST : bs_list<CUSTOMMIDI_LIST, CUSTOMMIDI> {};
// Scripts are kept in creation order only; their names are unique as symbols.
struct SCRIPT_LIST : bs_list<SCRIPT_LIST, SCRIPT> {};
struct SCRIPT_HOOK_LIST : list<SCRIPT_HOOK_LIST, SCRIPT_HOOK> {};
struct ATTRIBUTE_LIST : bs_list<ATTRIBUTE_LIST, ATTRIBUTE> {};
struct ALIAS_LINK_LIST : list<ALIAS_LINK_LIST, ALIAS_LINK> {
    OBJECT* object = nullptr; // the object the aliases show
};

// One per alias window that shows an object.
struct ALIAS_LINK : element<ALIAS_LINK_LIST, ALIAS_LINK> {
    WINDOW* alias = nullptr;
};

typedef void (*OBJECT_TICKPROC)(OBJECT* object);

struct OBJECT : WINDOW {
    ENGINE* engine = nullptr;
    u32 objectFlags = OBJECT_SEND;
    SCOPE scope;
    VARIABLE_LIST variables;
    CUSTOMMIDI_LIST midiOutputs;
    SCRIPT_LIST scripts;
    OBJECT_TICKPROC tickProc;
    ATTRIBUTE_LIST* attributes = nullptr; // class prototypes only
    ALIAS_LINK_LIST aliases;
    SYMBOL symbol; // the object's entry in its owner's scope
    SCRIPT_VALUE selfValue;
    SCRIPT_HOOK_LIST hooks;
    i32 oscTarget = TARGET_INHERIT, oscTargetResolved = TARGET_NONE;
    i32 midiTarget = TARGET_INHERIT, midiTargetResolved = TARGET_NONE;
    i32 kbMouseTarget = TARGET_INHERIT, kbMouseTargetResolved = TARGET_NONE;

    OBJECT();
    ~OBJECT() override;

    // '_WND' blocks charged to the budget (null when refused).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// The plain object class "TAVIK" and its procedures.
extern OBJECT Object_Prototype;
// Builds the prototypes of this module (object, interface, alias) and the
// object-reference type once; later calls do nothing.
void Object_StaticInit();

WINDOW* Object_New();
void Object_Delete(WINDOW* window);
int Object_Redraw(WINDOW* window, int width, int height);
long Object_Message(WINDOW* window, int message, long a, long b, long c);
void Object_Tick(OBJECT* object);

// The object of a window when it is one (class tag 'vdo ', or the root
// object of an engine), else null.
OBJECT* Object_Cast(WINDOW* window);
// The owner object of a scope.
inline OBJECT* Object_FromScope(SCOPE* scope) { return scope ? scope->object : nullptr; }

ENGINE* Object_FindEngine(WINDOW* window);
OBJECT* Object_FindOwner(WINDOW* window);
int Object_IsMetaObject(WINDOW* window);
int Object_CanHoldChildren(WINDOW* window);

// Targets.
i32 Object_GetOscTarget(OBJECT* object);
i32 Object_GetMidiTarget(OBJECT* object);
i32 Object_GetKbMouseTarget(OBJECT* object);
void Object_UpdateOscTarget(OBJECT* object);
void Object_UpdateMidiTarget(OBJECT* object);
void Object_UpdateKbMouseTarget(OBJECT* object);
inline void Object_InitTargetPair(i32* stored, i32* resolved)
{
    *stored = TARGET_INHERIT;
    *resolved = TARGET_NONE;
}

// Names.
int Object_AttachToParent(OBJECT* object, const string* name);
int Object_SetName(OBJECT* object, const char* text);
void Object_IncrementNameSuffix(string* name, int blank);
// What a kind's reader does to a name: the characters it keeps, whether a new
// suffix goes after a blank, whether it puts "_" before a leading digit.
struct OBJECT_NAME_RULES {
    u32 maximum; // 0: as many as the string holds
    bool blank;
    bool identifier;
};
// Objects: an identifier in 67 characters (the scope's cstring<68>).
extern const OBJECT_NAME_RULES OBJECT_NAME_RULES_OBJECT;
// The next candidate for a free name that the kind's reader gives back as it
// is made: the number suffix counted on (Object_IncrementNameSuffix), no blank
// before the suffix of the empty name, "_" before a leading digit of an
// identifier, and past the maximum the stem cut from its end, down to its first
// character, so that neither the letter nor the number's end is lost.
void Object_NextFreeName(string* name, const OBJECT_NAME_RULES* rules);
// 1 when name names neither a symbol nor a child scope of scope.
int Object_IsNameFree(const SCOPE* scope, const char* name);
// Makes name free in scope with Object_NextFreeName (an identifier in the
// string's own length): the name and up to 1000 successors. 0 with "Name
// already exist" when none is.
int Object_MakeNameFree(const SCOPE* scope, string* name);
int Object_CanDefineName(OBJECT* object, const char* header);
void Object_RebuildOscAddresses(OBJECT* object);

// Walks the subtree of object's scope, children before parents, object last.
typedef void (*OBJECT_TREE_FN)(OBJECT* object, void* argument);
void Object_ForEachInTree(OBJECT* object, OBJECT_TREE_FN fn, void* argument);

long Object_NotifyChanged(OBJECT* object, int message, long a, long b, long c);
void Object_Invalidate(OBJECT* object);

// Object references as script values.
Parser_DataCustomType* Tavik_ScopeParserType();
void Scope_MakeReferenceValue(Parser_DataCustomType* type, SCRIPT_VALUE* value, SCOPE* scope);
SCOPE* Object_ScopeFromValue(Parser_DataCustomType* type, const SCRIPT_VALUE* value);
