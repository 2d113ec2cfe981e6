// The project reset that rebuilds the script library: the previous project
// leaves the engine (interfaces, root variables, MIDI outputs, scripts,
// resources), then the math library, the host catalogue, the object-reference
// type, the state and sensor variables and the canvas library are registered.
#include "foundation/clock.h"
#include "foundation/platform.h"
#include "runtime/builtins.h"
#include "runtime/custom_midi.h"
#include "runtime/engine.h"
#include "runtime/script.h"
#include "script/mathlib.h"
#include "script/vm.h"

// The one process-wide value of pi (single precision).
static SCRIPT_VALUE Engine_PiValue;

void Engine_RegisterBuiltins(ENGINE* engine)
{
    if (!engine) return;
    PARSER* vm = &engine->vm;
    // 1.
    engine->schemaVersion = ENGINE_DEFAULT_SCHEMA;
    engine->midiMappingTriggerRule = 0;
    // 2.
    if (engine->hostWindow) Window_DestroyChildren(engine->hostWindow);
    engine->currentInterface = nullptr;
    // 3, 4.
    Engine_ClearRootObject(engine);
    if (OBJECT* root = engine->rootObject) {
        root->midiTarget = 0;
        root->midiTargetResolved = 0;
        // The root has no parent to inherit from, and a project header stores
        // only -1 to 7 there: a new project starts with no OSC and no
        // keyboard/mouse target, so that its saved file reads back as written.
        root->oscTarget = root->oscTargetResolved = TARGET_NONE;
        root->kbMouseTarget = root->kbMouseTargetResolved = TARGET_NONE;
    }
    // 5, 6, 7.
    Parser_ClearBuiltins(vm);
    Parser_RegisterMathBuiltins(vm);
    Parser_RegisterType(vm, Tavik_ScopeParserType());
    // 8.
    Engine_RegisterCatalogue(engine);
    // 9 to 13.
    const u32 state = 0x208;
    Parser_SetFloat(&engine->timeValue, Mac_GetSeconds());
    engine->builtinSymbols[1] =
        Parser_RegisterVariable(vm, "time", &engine->timeValue, 1, state, SYMBOL_VALUES, "time", "State");
    Parser_SetFloat(&Engine_PiValue, 3.14159274f);
    engine->builtinSymbols[0] =
        Parser_RegisterVariable(vm, "pi", &Engine_PiValue, 1, SYMBOL_READONLY, SYMBOL_VALUES, "pi", "Math");
    engine->builtinSymbols[2] = Parser_RegisterVariable(vm, "current_interface", &engine->currentInterfaceValue, 1,
                                                        state, SYMBOL_VALUES, "current_interface", "State");
    engine->builtinSymbols[3] =
        Parser_RegisterVariable(vm, "frame", &engine->frameValue, 1, state, SYMBOL_VALUES, "frame", "State");
    float x, y, z;
    if (Sys_ReadAccelerometer(&x, &y, &z)) {
        Parser_SetFloat(&engine->accelerometerValues[0], x);
        Parser_SetFloat(&engine->accelerometerValues[1], y);
        Parser_SetFloat(&engine->accelerometerValues[2], z);
    }
    engine->builtinSymbols[4] = Parser_RegisterVariable(vm, "accelerometer", engine->accelerometerValues, 3, state,
                                                        SYMBOL_VALUES, "accelerometer", "Sensors");
    Parser_SetFloat(&engine->batteryValue, Sys_GetBatteryLevel());
    engine->builtinSymbols[5] =
        Parser_RegisterVariable(vm, "battery", &engine->batteryValue, 1, state, SYMBOL_VALUES, "battery", "Sensors");
    // 14.
    if (const ENGINE_CLASSES* classes = Engine_GetClasses())
        if (classes->registerCanvasBuiltins) classes->registerCanvasBuiltins(engine);
    // 15.
    engine->builtinSymbols[6] = Parser_DefineVariable(vm, &vm->global, nullptr, "midi_clocks", engine->midiClockValues,
                                                      8, state, SYMBOL_VALUES);
    // 16.
    TavikResourceSource* source = &engine->resourceSource;
    while (ProjectResource* resource = ProjectResource_First(source)) {
        if (engine->onResourceLoaded) engine->onResourceLoaded(resource, engine->context, 1);
        ProjectResource_Delete(source, resource);
    }
    // 17.
    Resource_RemoveSource(&Resource_Manager, source);
    Resource_AddSource(&Resource_Manager, source);
}
