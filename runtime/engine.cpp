// The engine record: construction and destruction.
#include "foundation/socket.h"
#include "runtime/engine.h"

#include <cstdlib>
#include <new>

#include "runtime/budget.h"
#include "runtime/object.h"
#include "script/vm.h"

// Placement-new over raw memory, such as the malloc block from Engine_Global, runs the member
// initializers. Every script value is initialized before any Parser_Set call gives it its starting
// number. The OSC targets, synchro target and MIDI pairs then get a back pointer to this engine.
void Engine_Construct(ENGINE* engine)
{
    if (!engine) return;
    new (engine) ENGINE();
    Parser_Construct(&engine->vm);
    SCRIPT_VALUE* builtins[] = {&engine->timeValue, &engine->frameValue, &engine->currentInterfaceValue,
                                &engine->batteryValue};
    for (SCRIPT_VALUE* v : builtins) Parser_InitValue(v);
    for (SCRIPT_VALUE& v : engine->accelerometerValues) Parser_InitValue(&v);
    for (SCRIPT_VALUE& v : engine->midiClockValues) Parser_InitValue(&v);
    for (SCRIPT_VALUE& v : engine->oscArgs) Parser_InitValue(&v);
    TavikResourceSource_Construct(&engine->resourceSource);
    for (CLOCK& c : engine->clocks) Clock_Construct(&c);
    Parser_SetFloat(&engine->timeValue, 0.0f);
    Parser_SetFloat(&engine->frameValue, 0.0f);
    for (SCRIPT_VALUE& v : engine->accelerometerValues) Parser_SetFloat(&v, 0.0f);
    Parser_SetFloat(&engine->batteryValue, 0.0f);
    Parser_SetInt(&engine->currentInterfaceValue, 0);
    for (SCRIPT_VALUE& v : engine->midiClockValues) Parser_SetInt(&v, 0);
    engine->synchroTarget.engine = engine;
    for (OSC_TARGET& t : engine->oscTargets) t.engine = engine;
    for (MIDI_PORT_PAIR& p : engine->midiPorts) p.engine = engine;
    SkinManager_Construct(&engine->linkState.skins);
    Object_StaticInit();
}

// Runs in the reverse order of construction. Ends with an explicit destructor call that pairs with
// the placement new; the memory itself is freed by the caller, as Engine_AtExit does with
// std::free.
void Engine_Destruct(ENGINE* engine)
{
    if (!engine) return;
    if (OBJECT* root = engine->rootObject) {
        // The field is nulled before the tree is deleted, so nothing reached during the deletion
        // can find the old root through the engine.
        engine->rootObject = nullptr;
        delete root;
    }
    Engine_DestructLink(engine);
    // A host-name lookup still running would call back into a freed target.
    for (OSC_TARGET& t : engine->oscTargets) {
        // Only targets with a lookup running are cancelled; clearing the pointer keeps a second
        // destruct from cancelling it again.
        if (!t.lookup) continue;
        Net_CancelResolve(Net_Context, t.lookup);
        t.lookup = nullptr;
    }
    Skin_ClearPathList(&engine->linkState.skins.folders);
    TavikResourceSource_Destruct(&engine->resourceSource);
    for (SCRIPT_VALUE& v : engine->oscArgs) Parser_ResetValue(&v);
    Parser_Destroy(&engine->vm);
    // Keeps the current-engine pointer from outliving the record.
    if (Engine_GetCurrent() == engine) Engine_SetCurrent(nullptr);
    engine->~ENGINE();
}

static ENGINE* Engine_Instance = nullptr;

static void Engine_AtExit()
{
    if (!Engine_Instance) return;
    Engine_Destruct(Engine_Instance);
    std::free(Engine_Instance);
    Engine_Instance = nullptr;
}

void Engine_StaticInit(ENGINE* engine)
{
    if (!engine) return;
    Engine_Construct(engine);
}

// Creates the engine lazily. A failed malloc returns null and leaves Engine_Instance null, so the
// next call tries again. The atexit handler is registered only after a successful creation, so it
// is registered once.
ENGINE* Engine_Global()
{
    if (!Engine_Instance) {
        // The record holds the script context's value stack: it lives on the heap.
        void* block = std::malloc(sizeof(ENGINE));
        if (!block) return nullptr;
        Engine_Instance = static_cast<ENGINE*>(block);
        Engine_StaticInit(Engine_Instance);
        std::atexit(Engine_AtExit);
    }
    return Engine_Instance;
}
