// Starting and stopping the engine on its host window: the root object, the
// eight MIDI port pairs and keyboard/mouse ports, the OSC socket and (mode 0)
// the listener, the class registrations and the host window's procedures.
#include <new>

#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/socket.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "link/midi_ring.h"
#include "runtime/budget.h"
#include "runtime/alias.h"
#include "runtime/custom_midi.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/script.h"
#include "script/vm.h"

static const ENGINE_CLASSES* Engine_Classes = nullptr;

void Engine_SetClasses(const ENGINE_CLASSES* classes) { Engine_Classes = classes; }
const ENGINE_CLASSES* Engine_GetClasses() { return Engine_Classes; }

u32 Engine_OscPort(const ENGINE* engine) { return 8000 + 3 * (engine && engine->editorMode != 0); }

int Engine_OpenOscSocket(ENGINE* engine)
{
    if (!engine) return 0;
    if (engine->oscSocket) return 1;
    SOCKET* s = Net_Create(Net_Context, SOCKET_UDP, 16384, 16384);
    if (!s) return 0;
    u32 port = Engine_OscPort(engine);
    if (!Net_Bind(Net_Context, s, port)) {
        Net_Close(Net_Context, s);
        Sys_SetLastError("Couldn't bind to port %d. Please check if port is used by another application or service.",
                         int(port));
        return 0;
    }
    engine->oscSocket = s;
    return 1;
}

int Engine_OpenListener(ENGINE* engine)
{
    if (!engine) return 0;
    if (engine->listener) return 1;
    SOCKET* s = Net_Create(Net_Context, SOCKET_TCP, 65536, 65536);
    if (!s) return 0;
    if (!Net_Bind(Net_Context, s, 8002) || !Net_Listen(Net_Context, s, 1)) {
        Net_Close(Net_Context, s);
        return 0;
    }
    engine->listener = s;
    return 1;
}

void Engine_CloseOscSocket(ENGINE* engine)
{
    if (!engine || !engine->oscSocket) return;
    Net_Close(Net_Context, engine->oscSocket);
    engine->oscSocket = nullptr;
}

void Engine_CloseListener(ENGINE* engine)
{
    if (!engine || !engine->listener) return;
    Net_Close(Net_Context, engine->listener);
    engine->listener = nullptr;
}

// What one start created, so that a failed start takes exactly that back.
struct ENGINE_START_UNDO {
    bool addedSource = false;
    bool madeRoot = false;
    u8 madeOutput[8] = {}, madeInput[8] = {}, madeQueue[8] = {};
    bool openedSocket = false;
    bool openedListener = false;
    ENGINE* previousCurrent = nullptr;
};

static void Engine_ClosePair(MIDI_PORT_PAIR* pair, bool output, bool input)
{
    if (output && pair->output) {
        Midi_Ports.ClosePort(pair->output);
        pair->output = nullptr;
    }
    if (input && pair->input) {
        Midi_Ports.ClosePort(pair->input);
        pair->input = nullptr;
    }
}

// The input queue goes only after its port is closed: no writer can reach it then.
static void Engine_DiscardQueue(MIDI_PORT_PAIR* pair)
{
    if (!pair->inputQueue) return;
    MidiRing_Destroy(pair->inputQueue);
    delete pair->inputQueue;
    pair->inputQueue = nullptr;
}

static void Engine_UndoStart(ENGINE* engine, const ENGINE_START_UNDO& undo)
{
    if (undo.openedListener) Engine_CloseListener(engine);
    if (undo.openedSocket) Engine_CloseOscSocket(engine);
    for (u32 i = 0; i < 8; i++) Engine_ClosePair(&engine->midiPorts[i], undo.madeOutput[i], undo.madeInput[i]);
    for (u32 i = 0; i < 8; i++)
        if (undo.madeQueue[i]) Engine_DiscardQueue(&engine->midiPorts[i]);
    if (undo.madeRoot && engine->rootObject) {
        OBJECT* root = engine->rootObject;
        engine->rootObject = nullptr;
        delete root;
    }
    if (undo.addedSource) Resource_RemoveSource(&Resource_Manager, &engine->resourceSource);
    Engine_SetCurrent(undo.previousCurrent);
}

static int Engine_CreatePorts(ENGINE* engine, ENGINE_START_UNDO* undo)
{
    for (u32 i = 0; i < 8; i++) {
        MIDI_PORT_PAIR* pair = &engine->midiPorts[i];
        if (!pair->inputQueue) {
            MIDIRING* ring = new (std::nothrow) MIDIRING;
            if (!ring) return 0;
            MidiRing_Init(ring);
            pair->inputQueue = ring;
            undo->madeQueue[i] = 1;
        }
        pair->outputName.Format("Tavik Out %d", int(i));
        pair->inputName.Format("Tavik In %d", int(i));
        if (!pair->output) {
            pair->output = Midi_Ports.CreatePort(0, pair->outputName.text, nullptr, nullptr, 0);
            undo->madeOutput[i] = pair->output != nullptr;
        }
        if (!pair->input) {
            pair->input = Midi_Ports.CreatePort(1, pair->inputName.text, Engine_MidiInput, pair, 0);
            undo->madeInput[i] = pair->input != nullptr;
        }
        // Keyboard/mouse ports are made once per engine and stay until it goes.
        KBMOUSE_TARGET* kb = &engine->kbMouseTargets[i];
        if (!kb->port) {
            kb->name.Format("KbMouse %d", int(i));
            kb->port = KbMouse_Ports.CreatePort(0, kb->name.text, nullptr, nullptr, 0);
        }
    }
    return 1;
}

static void Engine_RegisterClasses(ENGINE* engine)
{
    Window_RegisterClass(&Interface_Prototype, INTERFACE_TAG);
    Window_RegisterClass(&Object_Prototype, OBJECT_TAG);
    Window_RegisterClass(&Alias_Prototype, ALIAS_TAG);
    const ENGINE_CLASSES* table = Engine_Classes;
    if (!table) return;
    for (u32 i = 0; i < table->classCount; i++)
        if (table->classes[i].registerClass) table->classes[i].registerClass(engine);
}

static const char* Engine_PropertyName = "TAVIK";

int Engine_Start(ENGINE* engine, WINDOW* hostWindow, u32 width, u32 height, u32 budget)
{
    if (!engine) return 0;
    ENGINE_START_UNDO undo;
    undo.previousCurrent = Engine_GetCurrent();
    // 1. The project's resources; the logos come with the bitmap set of the host.
    undo.addedSource = engine->resourceSource.owner != &Resource_Manager.sources;
    Resource_AddSource(&Resource_Manager, &engine->resourceSource);
    // 2.
    Engine_SetCurrent(engine);
    engine->budgetCapacity = budget;
    // 3. A second start keeps the root object it made before.
    if (!engine->rootObject) {
        OBJECT* root = new OBJECT();
        if (!root) {
            Engine_UndoStart(engine, undo);
            return 0;
        }
        root->engine = engine;
        root->objectFlags |= OBJECT_SEND;
        engine->rootObject = root;
        undo.madeRoot = true;
    }
    // 4. Only ports whose handles are null.
    if (!Engine_CreatePorts(engine, &undo)) {
        Engine_UndoStart(engine, undo);
        return 0;
    }
    // 5, 6. Existing sockets stay.
    undo.openedSocket = !engine->oscSocket;
    if (!Engine_OpenOscSocket(engine)) {
        undo.openedSocket = false;
        Engine_UndoStart(engine, undo);
        return 0;
    }
    if (engine->editorMode == 0) {
        undo.openedListener = !engine->listener;
        if (!Engine_OpenListener(engine)) {
            undo.openedListener = false;
            Engine_UndoStart(engine, undo);
            return 0;
        }
    }
    // 7, 8.
    if (Engine_Classes && Engine_Classes->buildPhysicsTables) Engine_Classes->buildPhysicsTables();
    Engine_RegisterClasses(engine);
    // 9.
    Engine_ClearSurfaceTexts();
    // 10.
    engine->width = width;
    engine->height = height;
    engine->dialogParent = engine->hostWindow = hostWindow;
    if (hostWindow) {
        cstring<16> name;
        name.Assign(Engine_PropertyName);
        PropertyList_Set(hostWindow, &name, u64(uintptr_t(engine)));
        // A second start must not save the engine's own procedures as the host's.
        if (Window_GetMessageProc(hostWindow) != Engine_HostMessage) {
            engine->savedHostMessage = Window_GetMessageProc(hostWindow);
            engine->savedHostRedraw = Window_GetRedrawProc(hostWindow);
        }
        Window_SetProcs(hostWindow, Engine_HostMessage, Engine_HostRedraw, 0);
        // The host numbers its children itself: pastes into it are addressed like pastes into an interface.
        Window_SetAutoId(hostWindow, 1);
    }
    // 11. The fonts come from the resource manager when the classes draw (none acquired here).
    // 12.
    Engine_RegisterBuiltins(engine);
    return 1;
}

static void Engine_DeleteRootContents(OBJECT* root)
{
    // Run-time variables are budget blocks: freeing them returns their size.
    while (VARIABLE* v = root->variables.first) {
        if (v->flags & VARIABLE_RUNTIME)
            Variable_Free(v);
        else
            Variable_Destruct(v);
    }
    while (CUSTOMMIDI* m = root->midiOutputs.first) delete m;
    while (SCRIPT* s = root->scripts.first) delete s;
}

void Engine_ClearRootObject(ENGINE* engine)
{
    if (!engine || !engine->rootObject) return;
    Engine_DeleteRootContents(engine->rootObject);
}

void Engine_Stop(ENGINE* engine)
{
    if (!engine) return;
    // 1.
    Resource_RemoveSource(&Resource_Manager, &engine->resourceSource);
    // 2. Closing an input port waits for its running callbacks; then its queue goes.
    for (MIDI_PORT_PAIR& pair : engine->midiPorts) Engine_ClosePair(&pair, true, true);
    for (MIDI_PORT_PAIR& pair : engine->midiPorts) Engine_DiscardQueue(&pair);
    // 3, 4.
    Engine_ClearRootObject(engine);
    Parser_ClearBuiltins(&engine->vm);
    for (SYMBOL*& s : engine->builtinSymbols) s = nullptr;
    // 5.
    if (WINDOW* host = engine->hostWindow) {
        if (Window_IsWindow(host) && Window_GetMessageProc(host) == Engine_HostMessage)
            Window_SetProcs(host, engine->savedHostMessage, engine->savedHostRedraw, 0);
        Window_SetAutoId(host, 0);
        engine->savedHostMessage = nullptr;
        engine->savedHostRedraw = nullptr;
    }
    // 6.
    if (OBJECT* root = engine->rootObject) {
        engine->rootObject = nullptr;
        delete root;
    }
    // 7.
    Engine_CloseOscSocket(engine);
    Engine_CloseLink(engine);
    Engine_CloseListener(engine);
    // Lookups in flight would call back into targets of a stopped engine.
    for (OSC_TARGET& t : engine->oscTargets) {
        if (!t.lookup) continue;
        Net_CancelResolve(Net_Context, t.lookup);
        t.lookup = nullptr;
    }
}
