// One frame of the running project: time and sensors, OSC and MIDI input,
// the device link, the clocks and host-name lookups, then every object ticks,
// evaluates its due variables and runs its due scripts, and finally every
// object sends what changed and the OSC bundles leave.
#include <cmath>
#include <cstring>

#include "foundation/clock.h"
#include "foundation/numeric.h"
#include "foundation/platform.h"
#include "foundation/socket.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/runtime_local.h"
#include "runtime/script.h"
#include "script/vm.h"

// Dependants of a built-in variable get SYMBOL_DIRTY; those of any other variable get
// SYMBOL_DIRTY_USER.
static void Variable_MarkForFrame(VARIABLE* variable)
{
    Symbol_MarkDependants(&variable->symbol,
                          (variable->flags & VARIABLE_BUILTIN) ? u32(SYMBOL_DIRTY) : u32(SYMBOL_DIRTY_USER));
}

// Only a touched symbol changes: its 0x0C0 bits are replaced by SYMBOL_HELD.
static void Symbol_TouchedToHeld(SYMBOL* s)
{
    if (s->flags & SYMBOL_TOUCHED) s->flags = (s->flags & ~u32(0x0C0)) | SYMBOL_HELD;
}

// Runs compiled, non-function code flagged volatile, 0x100 or dirty, writing results into pending,
// never into values. It counts as changed when the value count differs or any element differs from
// values. It always returns 0.
int Variable_EvaluateForFrame(VARIABLE* variable)
{
    if (!variable) return 0;
    SYMBOL* s = &variable->symbol;
    ENGINE* engine = Object_Engine(variable->owner);
    bool changed = false;
    bool due = s->code.state == CODE_COMPILED && !(s->flags & SYMBOL_FUNCTION) &&
               (s->flags & (SYMBOL_VOLATILE | 0x100 | SYMBOL_DIRTY)) && engine && variable->values && variable->pending;
    if (due) {
        u32 n = 0;
        SCRIPT_VALUE* result = Parser_Run(&engine->vm, &s->code, &n, nullptr, nullptr, 0);
        if (!result) n = 0;
        // The result is clamped to the symbol's capacity. For example, code yielding 5 values into
        // a capacity of 3 copies 3; with a count of 3 and equal elements, nothing changed.
        if (n > s->capacity) n = s->capacity;
        changed = n != s->count;
        if (s->valueKind == SYMBOL_VALUES) {
            SCRIPT_VALUE* values = static_cast<SCRIPT_VALUE*>(variable->values);
            SCRIPT_VALUE* pending = static_cast<SCRIPT_VALUE*>(variable->pending);
            for (u32 i = 0; i < n; i++) {
                if (Parser_CompareValues(&result[i], &values[i]) != 0) changed = true;
                Parser_CopyValue(&pending[i], &result[i]);
            }
        } else {
            const float* values = static_cast<const float*>(variable->values);
            float* pending = static_cast<float*>(variable->pending);
            for (u32 i = 0; i < n; i++) {
                float f = Parser_ToFloat(&result[i]);
                // Floats are compared bitwise, so 0.0 and -0.0 count as a change.
                if (std::memcmp(&f, &values[i], 4) != 0) changed = true;
                pending[i] = f;
            }
        }
        variable->lastCount = i32(n);
        if (changed) {
            variable->flags |= VARIABLE_CHANGED;
            if (variable->flags & VARIABLE_BUILTIN) Symbol_TouchedToHeld(s);
            variable->holder = 0;
            Variable_MarkForFrame(variable);
        }
        if (Parser_IsConstant(&s->code)) s->flags &= ~u32(SYMBOL_DIRTY);
    }
    // A direct write still marks dependants once; when the run already marked them because of a
    // change, the mark is not repeated.
    if (s->flags & SYMBOL_WRITTEN) {
        s->flags &= ~u32(SYMBOL_WRITTEN);
        if (!changed) Variable_MarkForFrame(variable);
    }
    if (changed && (s->flags & (u32(SYMBOL_VOLATILE) | u32(SYMBOL_DIRTY)))) Symbol_TouchedToHeld(s);
    // Cleared for every variable each frame, evaluated or not; SYMBOL_VOLATILE is left alone, so
    // volatile code runs on every frame.
    s->flags &= ~u32(0x100 | SYMBOL_DIRTY);
    return 0;
}

static void Script_Run(ENGINE* engine, SCRIPT* script)
{
    u32 n = 0;
    Parser_Run(&engine->vm, &script->functionSymbol.code, &n, nullptr, nullptr, 0);
}

void Script_RunForFrame(SCRIPT* script)
{
    if (!script || !script->owner || !script->owner->engine) return;
    // Runs only when enabled (flag 0x01) and compiled, whatever the trigger.
    if (!(script->flag & SCRIPT_RUNS) || script->functionSymbol.code.state != CODE_COMPILED) return;
    ENGINE* engine = script->owner->engine;
    SYMBOL* trigger = &script->triggerSymbol;
    switch (script->triggerType) {
    case TRIGGER_FRAME: Script_Run(engine, script); break;
    case TRIGGER_EXPRESSION:
        // The trigger code runs only when its symbol is flagged; at most 256 values are kept. The
        // old values are replaced whether or not Trigger_Values fired under the script's trigger
        // mode.
        if (trigger->code.state == CODE_COMPILED && (trigger->flags & (SYMBOL_VOLATILE | 0x100 | SYMBOL_DIRTY))) {
            u32 n = 0;
            SCRIPT_VALUE* r = Parser_Run(&engine->vm, &trigger->code, &n, nullptr, nullptr, 0);
            if (!r) n = 0;
            if (n > 256) n = 256;
            int fired = Trigger_Values(r, script->triggerValues, n, nullptr, i32(script->trigger));
            for (u32 i = 0; i < n; i++) Parser_CopyValue(&script->triggerValues[i], &r[i]);
            if (fired) Script_Run(engine, script);
        }
        break;
    case TRIGGER_CLOCK: {
        if (script->clock < 0 || script->clock > 7 || script->clockDiv < 1) break;
        CLOCK* clock = &engine->clocks[script->clock];
        if (!Clock_IsRunning(clock)) break;
        double beats = Clock_GetBeats(clock), bpm = Clock_GetBpm(clock);
        double frame = Parser_ToFloat(&engine->frameValue);
        // The subdivision (clock_div per 4 beats) the clock reaches by the next frame.
        i32 tick = Mac_TruncToI32((frame * bpm / 60.0 + beats) * script->clockDiv * 0.25);
        // Each subdivision fires once; several passed within one frame fire a single run.
        if (tick == script->lastClockStep) break;
        script->lastClockStep = tick;
        double b = double(tick) * 4.0 / script->clockDiv;
        if (bpm > 0 && b > beats)
            engine->eventTime = Time_Microseconds() + u64(Mac_TruncToI64((b - beats) * 60000000.0 / bpm));
        Script_Run(engine, script);
        break;
    }
    default: break;
    }
    engine->eventTime = 0;
    // A trigger carrying SYMBOL_DIRTY_USER has its 0x810 bits swapped for SYMBOL_DIRTY, so it is
    // evaluated next frame; otherwise SYMBOL_DIRTY is dropped.
    if (trigger->flags & SYMBOL_DIRTY_USER)
        trigger->flags = (trigger->flags & ~u32(0x810)) | SYMBOL_DIRTY;
    else
        trigger->flags &= ~u32(SYMBOL_DIRTY);
}

void Engine_TickObject(OBJECT* object)
{
    if (!object) return;
    // Order per object: its own tick, then every variable, then every script.
    if (object->tickProc) object->tickProc(object);
    for (VARIABLE* v = object->variables.first; v; v = v->next) Variable_EvaluateForFrame(v);
    for (SCRIPT* s = object->scripts.first; s; s = s->next) Script_RunForFrame(s);
}

static void Engine_TickEach(OBJECT* object, void*) { Engine_TickObject(object); }
static void Engine_SendEach(OBJECT* object, void*) { Engine_SendOutputs(object); }

// Always returns 0.
int Engine_Tick(ENGINE* engine)
{
    if (!engine) return 0;
    // 1. In the editor the frame clock stands still while a device is connected.
    if (engine->editorMode == 0 || !engine->link) {
        float t = Mac_GetSeconds();
        Parser_SetFloat(&engine->frameValue, t - Parser_ToFloat(&engine->timeValue));
        Parser_SetFloat(&engine->timeValue, t);
    }
    // 2.
    float x, y, z;
    if (Sys_ReadAccelerometer(&x, &y, &z)) {
        Parser_SetFloat(&engine->accelerometerValues[0], x);
        Parser_SetFloat(&engine->accelerometerValues[1], y);
        Parser_SetFloat(&engine->accelerometerValues[2], z);
    }
    Parser_SetFloat(&engine->batteryValue, Sys_GetBatteryLevel());
    // 3. OSC, then the MIDI the input ports queued since the last frame.
    Engine_ReceiveOsc(engine);
    Engine_DrainMidiInput(engine);
    // 4. A keep-alive when the link has been quiet; 5. what the peer sent;
    // 6. the next chunk of what is being sent.
    Engine_LinkKeepAlive(engine);
    Engine_HandlePeerInput(engine);
    Engine_LinkSendStep(engine);
    // 7.
    for (u32 i = 0; i < 8; i++) {
        Clock_CheckSyncTimeout(&engine->clocks[i]);
        Parser_SetInt(&engine->midiClockValues[i], Clock_GetMidiTicks(&engine->clocks[i]));
    }
    // 8.
    for (OSC_TARGET& t : engine->oscTargets)
        if (!t.ip && t.hostName.length && !t.lookup) OscTarget_Lookup(&t, 0);
    // 9, 10.
    if (engine->rootObject) {
        Object_ForEachInTree(engine->rootObject, Engine_TickEach, nullptr);
        // Set before the send pass, so Engine_WriteMidi collects into each pair's frame buffer,
        // which the flush then writes.
        engine->midiBuffered = 1;
        Object_ForEachInTree(engine->rootObject, Engine_SendEach, nullptr);
        Engine_FlushMidiOutput(engine);
    }
    // 11.
    for (OSC_TARGET& t : engine->oscTargets) OscTarget_Flush(&t);
    OscTarget_Flush(&engine->synchroTarget);
    // 12.
    engine->synchroTarget.mode &= ~1u;
    return 0;
}
