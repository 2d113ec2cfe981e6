// Routing targets: stored codes resolved through the scope tree, and the
// update that passes a resolved target on to the records of an object.
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "runtime/variable.h"

enum TARGET_KIND { TARGET_OSC, TARGET_MIDI, TARGET_KBMOUSE };

static i32 Object_Stored(const OBJECT* object, TARGET_KIND kind)
{
    return kind == TARGET_OSC ? object->oscTarget : kind == TARGET_MIDI ? object->midiTarget : object->kbMouseTarget;
}

static i32 Object_Resolved(const OBJECT* object, TARGET_KIND kind)
{
    return kind == TARGET_OSC    ? object->oscTargetResolved
           : kind == TARGET_MIDI ? object->midiTargetResolved
                                 : object->kbMouseTargetResolved;
}

static OBJECT* Object_Root(OBJECT* object)
{
    ENGINE* engine = object->engine ? object->engine : Object_FindEngine(object);
    return engine ? engine->rootObject : nullptr;
}

static i32 Object_Resolve(OBJECT* object, TARGET_KIND kind)
{
    if (!object) return TARGET_NONE;
    i32 v = Object_Stored(object, kind);
    SCOPE* scope = &object->scope;
    // Each step goes one scope up, so the walk ends at the top of the tree.
    while (v == TARGET_INHERIT) {
        scope = Scope_Parent(scope);
        if (!scope || !scope->object) return TARGET_NONE;
        v = Object_Stored(scope->object, kind);
    }
    if (v == TARGET_DEFAULT) {
        // The project default is taken as stored; a root storing a code
        // itself (-2, -3) gives no target.
        OBJECT* root = Object_Root(object);
        i32 r = root ? Object_Stored(root, kind) : TARGET_NONE;
        return r < 0 ? TARGET_NONE : r;
    }
    return v;
}

i32 Object_GetOscTarget(OBJECT* object) { return Object_Resolve(object, TARGET_OSC); }
i32 Object_GetMidiTarget(OBJECT* object) { return Object_Resolve(object, TARGET_MIDI); }
i32 Object_GetKbMouseTarget(OBJECT* object) { return Object_Resolve(object, TARGET_KBMOUSE); }

// The resolution of a record's stored value under object: -2 the object's
// resolved target, -3 the root object's resolved target.
static i32 Record_Resolve(OBJECT* object, i32 stored, TARGET_KIND kind)
{
    if (stored == TARGET_INHERIT) {
        i32 r = Object_Resolved(object, kind);
        return r == TARGET_INHERIT ? TARGET_NONE : r;
    }
    if (stored == TARGET_DEFAULT) {
        OBJECT* root = Object_Root(object);
        return root ? Object_Resolved(root, kind) : TARGET_NONE;
    }
    return stored;
}

// A route whose resolution changes: the mapping is freed at -1 and built
// again when it leaves -1.
static void Route_Follow(ENGINE* engine, MIDI_ROUTE* route, i32 resolved)
{
    if (resolved < 0) {
        Variable_FreeMidiMapping(route);
        route->targetResolved = TARGET_NONE;
        return;
    }
    if (route->targetResolved == TARGET_NONE) Variable_RebuildMidiMapping(engine, route, 1);
    route->targetResolved = resolved;
}

void Object_UpdateOscTarget(OBJECT* object)
{
    if (!object) return;
    object->oscTargetResolved = Object_Resolve(object, TARGET_OSC);
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        i32 r = Record_Resolve(object, v->oscTarget, TARGET_OSC);
        if (r == v->oscTargetResolved) continue;
        bool custom = v->flags & VARIABLE_CUSTOM_OSC;
        if (custom) Variable_RegisterOscAddress(v, 0);
        v->oscTargetResolved = r;
        if (custom) Variable_RegisterOscAddress(v, 1);
    }
}

void Object_UpdateMidiTarget(OBJECT* object)
{
    if (!object) return;
    object->midiTargetResolved = Object_Resolve(object, TARGET_MIDI);
    ENGINE* engine = object->engine;
    for (VARIABLE* v = object->variables.first; v; v = v->next)
        Route_Follow(engine, &v->midi, Record_Resolve(object, v->midi.target, TARGET_MIDI));
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next)
        m->targetResolved = Record_Resolve(object, m->target, TARGET_MIDI);
    for (SCRIPT* s = object->scripts.first; s; s = s->next)
        if (s->triggerType == TRIGGER_MIDI)
            Route_Follow(engine, &s->midi, Record_Resolve(object, s->midi.target, TARGET_MIDI));
}

void Object_UpdateKbMouseTarget(OBJECT* object)
{
    if (!object) return;
    object->kbMouseTargetResolved = Object_Resolve(object, TARGET_KBMOUSE);
    for (VARIABLE* v = object->variables.first; v; v = v->next)
        v->kbMouseTargetResolved = Record_Resolve(object, v->kbMouseTarget, TARGET_KBMOUSE);
}

i32 Object_ResolveRecordTarget(OBJECT* object, i32 stored, int midi)
{
    // Readers resolve -3 to the root's stored value (the element carries the
    // project default as stored).
    if (stored == TARGET_DEFAULT) {
        OBJECT* root = object ? Object_Root(object) : nullptr;
        stored = root ? (midi == 1   ? root->midiTarget
                         : midi == 0 ? root->oscTarget
                                     : root->kbMouseTarget)
                      : TARGET_NONE;
    } else if (stored == TARGET_INHERIT) {
        stored = !object     ? TARGET_NONE
                 : midi == 1 ? object->midiTargetResolved
                 : midi == 0 ? object->oscTargetResolved
                             : object->kbMouseTargetResolved;
    }
    return stored < 0 ? TARGET_NONE : stored;
}
