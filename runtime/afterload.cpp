// The after-load passes and interface selection.
#include "runtime/afterload.h"

#include "foundation/socket.h"
#include "link/osc_codec.h"
#include "runtime/alias.h"
#include "runtime/budget.h"
#include "runtime/custom_midi.h"
#include "runtime/edit_refresh.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/compile.h"
#include "script/vm.h"

// ---- Notification ---------------------------------------------------------------------------

void Object_NotifyRecords(OBJECT* object, ENGINE* engine)
{
    // A null object or null engine does nothing. Each record list is walked in order, variables
    // first, then MIDI outputs, then scripts, and every callback gets 0 as its third argument.
    if (!object || !engine) return;
    // The callback is checked on each record, so when the engine has no callback for a kind of
    // record, that list is walked without effect.
    for (VARIABLE* v = object->variables.first; v; v = v->next)
        if (engine->onVariableChanged) engine->onVariableChanged(v, engine->context, 0);
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next)
        if (engine->onMidiOutputChanged) engine->onMidiOutputChanged(m, engine->context, 0);
    for (SCRIPT* s = object->scripts.first; s; s = s->next)
        if (engine->onScriptChanged) engine->onScriptChanged(s, engine->context, 0);
}

// Adapts Object_NotifyRecords to the Object_ForEachInTree callback shape, with the engine passed
// through the void argument.
static void AfterLoad_Notify(OBJECT* object, void* argument)
{
    Object_NotifyRecords(object, static_cast<ENGINE*>(argument));
}

void Engine_NotifyAllChanged(ENGINE* engine)
{
    // Without a root object there is no tree, so no callback fires.
    if (engine && engine->rootObject) Object_ForEachInTree(engine->rootObject, AfterLoad_Notify, engine);
}

// ---- Recompiling ----------------------------------------------------------------------------

bool Code_IsStale(const CODE_BLOCK* code) { return !code->instructions || Parser_CodeHasReferences(code); }

// The pick used by Object_Recompile. It ignores the text and the argument, so only the code
// block's state decides.
static bool AfterLoad_Stale(const CODE_BLOCK* code, const string*, void*) { return Code_IsStale(code); }

void Object_Recompile(OBJECT* object) { Object_RecompileWhere(object, AfterLoad_Stale, nullptr); }

void Object_RecompileWhere(OBJECT* object, OBJECT_CODE_PICK pick, void* argument)
{
    if (!object) return;
    // The engine is only used for change callbacks below. With no engine at all, code is still
    // recompiled but nobody is told.
    ENGINE* engine = object->engine ? object->engine : Engine_GetCurrent();
    for (VARIABLE* v = object->variables.first; v; v = v->next) {
        // Builtin variables and empty expressions are skipped before pick is called, so pick never
        // sees them.
        if ((v->flags & VARIABLE_BUILTIN) || !v->expression.length || !pick(&v->symbol.code, &v->expression, argument))
            continue;
        cstring<256> text; // the variable keeps its own copy of what it is given
        text.AssignString(&v->expression);
        // Unlike MIDI outputs and scripts, a recompiled variable raises no change callback here.
        Variable_SetExpression(v, text.text);
    }
    for (CUSTOMMIDI* m = object->midiOutputs.first; m; m = m->next) {
        // The four expressions of a MIDI output, each paired with its code block. They are tried
        // in this order: data1, channel, data2, trigger.
        struct {
            CODE_BLOCK* code;
            const string* text;
        } parts[4] = {{&m->data1Code, &m->data1},
                      {&m->channelCode, &m->channel},
                      {&m->data2Code, &m->data2},
                      {&m->triggerCode, &m->triggerScript}};
        bool compiled = false;
        for (auto& p : parts)
            if (p.text->length && pick(p.code, p.text, argument)) {
                CustomMidi_Compile(m, p.code, p.text);
                compiled = true;
            }
        // One callback per MIDI output, however many of its four parts were recompiled, and none
        // when none was.
        if (compiled && engine && engine->onMidiOutputChanged) engine->onMidiOutputChanged(m, engine->context, 0);
    }
    for (SCRIPT* s = object->scripts.first; s; s = s->next) {
        bool compiled = false;
        SYMBOL* f = &s->functionSymbol;
        // The script body and its trigger expression are picked independently, so either or both
        // may be recompiled.
        if (s->source.length && pick(&f->code, &s->source, argument)) {
            Script_Compile(s);
            // A recompiled load script is marked dirty so that Engine_RunLoadScripts runs it once
            // more.
            if (s->triggerType == TRIGGER_LOAD) f->flags |= SYMBOL_DIRTY;
            compiled = true;
        }
        if (s->triggerScript.length && pick(&s->triggerSymbol.code, &s->triggerScript, argument)) {
            Script_CompileTrigger(s);
            compiled = true;
        }
        if (compiled && engine && engine->onScriptChanged) engine->onScriptChanged(s, engine->context, 0);
    }
}

static void AfterLoad_Recompile(OBJECT* object, void*) { Object_Recompile(object); }

void Engine_RecompileAll(ENGINE* engine)
{
    // Names are cleared before any object is recompiled, and this happens even when there is no
    // root object.
    Engine_ClearNames(engine);
    if (engine && engine->rootObject) Object_ForEachInTree(engine->rootObject, AfterLoad_Recompile, nullptr);
}

// ---- Aliases --------------------------------------------------------------------------------

void Alias_Relink(WINDOW* window)
{
    // Anything that is not a live window ends this branch of the walk.
    if (!Window_IsWindow(window)) return;
    if (Window_IsClass(window, ALIAS_TAG)) {
        OBJECTALIAS* alias = static_cast<OBJECTALIAS*>(window);
        // An alias that is already linked keeps its target; only unlinked aliases try again.
        if (!alias->link.owner) Alias_Link(alias);
    }
    // Recurses into every child, alias or not, so aliases nested anywhere below are reached.
    for (WINDOW* c = window->first; c; c = c->next) Alias_Relink(c);
}

void Engine_RelinkAliases(ENGINE* engine)
{
    if (engine) Alias_Relink(engine->hostWindow);
}

// ---- Load scripts ---------------------------------------------------------------------------

static void AfterLoad_RunLoadScripts(OBJECT* object, void* argument)
{
    ENGINE* engine = static_cast<ENGINE*>(argument);
    for (SCRIPT* s = object->scripts.first; s; s = s->next) {
        SYMBOL* f = &s->functionSymbol;
        // A script is skipped unless it is a load script, has SCRIPT_RUNS set, is marked dirty and
        // has compiled code. A script whose compile failed keeps its mark but does not run.
        if (s->triggerType != TRIGGER_LOAD || !(s->flag & SCRIPT_RUNS) || !(f->flags & SYMBOL_DIRTY) ||
            f->code.state != CODE_COMPILED)
            continue;
        f->flags &= ~u32(SYMBOL_DIRTY); // first: the script may load again
        // Runs on the engine's VM with no arguments, and the result is ignored.
        Parser_Run(&engine->vm, &f->code, nullptr, nullptr, nullptr, 0);
    }
}

void Engine_RunLoadScripts(ENGINE* engine)
{
    if (engine && engine->rootObject) Object_ForEachInTree(engine->rootObject, AfterLoad_RunLoadScripts, engine);
}

// ---- Interfaces -----------------------------------------------------------------------------

static void AfterLoad_Show(ENGINE* engine, WINDOW* interface)
{
    Window_Show(interface, 1, 1);
    // The interface value is updated on every show, so scripts see the index of the interface just
    // shown.
    Parser_SetInt(&engine->currentInterfaceValue, Window_GetIndex(interface));
}

void Engine_ShowCurrentInterface(ENGINE* engine)
{
    if (engine && Window_IsWindow(engine->currentInterface)) AfterLoad_Show(engine, engine->currentInterface);
}

void Engine_SelectInterface(ENGINE* engine, WINDOW* interface, int send)
{
    if (!engine || !Window_IsWindow(interface)) return;
    // The interface is made current and shown even when nothing is sent.
    engine->currentInterface = interface;
    AfterLoad_Show(engine, interface);
    if (!send || !engine->link) return;
    // One datagram at most: a name that does not fit is not sent.
    alignas(4) u8 message[1472];
    const u8* end = message + sizeof message;
    // Each write continues from the previous pointer, and only the final pointer is checked.
    u8* p = Osc_WriteString(message, end, "/interface");
    p = Osc_WriteString(p, end, ",s");
    p = Osc_WriteString(p, end, interface->text.text);
    if (!p) return;
    // Editor mode 1 sends to the device's address at port 8000; any other mode sends to the peer's
    // address and port.
    u32 ip = engine->editorMode == 1 ? engine->deviceIp : engine->peerIp;
    u32 port = engine->editorMode == 1 ? 8000 : engine->peerPort;
    // The length is the number of bytes from the start of the buffer to the final write pointer.
    Net_SendTo(Net_Context, engine->oscSocket, ip, port, message, i32(p - message));
}

// ---- Clocks ---------------------------------------------------------------------------------

void Engine_SetClockSync(ENGINE* engine, i32 mode)
{
    // The mode is set even with a null engine, but clocks restart only when Clock_SetSyncMode
    // reports true and there is an engine.
    if (!Clock_SetSyncMode(mode) || !engine) return;
    for (CLOCK& c : engine->clocks) Clock_Restart(&c);
}

// Reads the program-wide mode; no engine is involved.
i32 Engine_GetClockSync() { return Clock_GetSyncMode(); }

void Engine_Nop(ENGINE*) {}
