// ENGINE: the runtime of a project. It owns the script context, the
// device-memory budget, the OSC, MIDI and keyboard/mouse targets, the
// built-in values, the root object and the callbacks through which the
// editor hears about changes. Starting and stopping it, and its frame, come
// with the engine's run loop; here are the record and its construction.
#pragma once

#include <vector>

#include "foundation/str.h"
#include "render/resources/resource_manager.h"
#include "render/resources/skins.h"
#include "runtime/clock.h"
#include "runtime/object.h"
#include "runtime/project_resource.h"
#include "runtime/variable.h"
#include "script/symbol.h"
#include "script/value.h"

struct SOCKET;
struct MIDIRING;
struct HOSTLOOKUP;
struct CUSTOMMIDI;
struct SCRIPT;
struct ProjectResource;

struct OSC_TARGET {
    ENGINE* engine = nullptr;
    cstring<64> hostName;
    HOSTLOOKUP* lookup = nullptr;
    u32 lookupTime = 0;
    u32 ip = 0;
    u32 port = 0;
    u32 mode = 0;
    u8 bundle[1472] = {};
    u32 bundleLength = 0;
};

struct MIDI_PORT_PAIR {
    ENGINE* engine = nullptr;
    void* output = nullptr; // port records of the MIDI port handler
    void* input = nullptr;
    cstring<64> outputName;
    cstring<64> inputName;
    MIDIRING* inputQueue = nullptr; // what the input port's writers queued for the next frame
    // While the frame's output pass runs: the messages for the output port, as
    // packed ring entries, written to the port in one go when the pass ends.
    std::vector<u8> frameOutput;
};

struct KBMOUSE_TARGET {
    void* port = nullptr; // port record of the keyboard/mouse port handler
    cstring<64> name;
};

// The MIDI input mapping lists by status.
struct MIDI_MAP {
    MIDI_MAP_LIST voice[4][16][128]; // 0x80..0xBF
    MIDI_MAP_LIST channel[3][16];    // 0xC0..0xEF
    MIDI_MAP_LIST system[16];        // 0xF0..0xFF
};

// removed is 1 when the object goes; b and c are what the notifying caller passes.
typedef void (*ENGINE_OBJECT_CB)(OBJECT* object, void* context, long removed, long b, long c);
typedef void (*ENGINE_WINDOW_CB)(WINDOW* window, void* context, long a, ENGINE* engine);
typedef void (*ENGINE_SELECT_CB)(WINDOW* interface);
typedef void (*ENGINE_VARIABLE_CB)(VARIABLE* variable, void* context, long removed);
typedef void (*ENGINE_MIDIOUT_CB)(CUSTOMMIDI* record, void* context, long removed);
typedef void (*ENGINE_SCRIPT_CB)(SCRIPT* script, void* context, long removed);
typedef void (*ENGINE_RESOURCE_CB)(ProjectResource* resource, void* context, long removed);
typedef void (*ENGINE_RECEIVED_CB)(void* context);
typedef void (*ENGINE_LOADED_CB)(WINDOW* window, void* context, long flag);
typedef void (*ENGINE_CONNECTION_CB)(long state, void* context);
typedef void (*ENGINE_PEER_CB)(const void* payload, u32 length);
// The project's MIDI mapping trigger rule changed (context: the engine's).
typedef void (*ENGINE_RULE_CB)(void* context);
// Run before a text received from the device is read: 0 drops it unread.
typedef int (*ENGINE_TEXT_CHECK_CB)(ENGINE* engine, const char* text, void* context);
// What a received frame or text had done when it failed.
enum : i32 {
    ENGINE_RECEIVE_DROPPED = 0, // a frame dropped unread (too large, no memory)
    ENGINE_RECEIVE_REFUSED = 1, // a text refused before anything of it was read
    ENGINE_RECEIVE_PARTIAL = 2, // a text that stopped after a part of it was read
};
// A received frame or text could not be taken; a partial read does not also
// call the project-received callback.
typedef void (*ENGINE_RECEIVE_FAILED_CB)(ENGINE* engine, const char* reason, i32 stage, void* context);

constexpr u32 ENGINE_DEFAULT_SCHEMA = 5800;
constexpr u32 ENGINE_EDITOR_BUDGET = 0x8000000;

// ---- Device link and host window additions --------------------------------------------

struct LINK_FRAME;

// What the link and the host window keep besides the fields of the record.
struct ENGINE_LINK_STATE {
    SKINMANAGER skins;
    LINK_FRAME* queue = nullptr; // frames to send; the head is in the send state
    u32 serial = 0;              // of the last frame queued
    u32 doneSerial = 0;          // of the last frame that left whole
    u8 readingPeer = 0;          // a received frame is being handled
    u32 progressTime = 0;        // last progress bar update
    u32 waitSerial = 0;          // the frame the upload dialog waits for
    u32 uploadStart = 0;         // when that upload began
    u8 tickedByIdle = 0;         // the loop step's idle hook ran the frame already
};

struct ENGINE {
    PARSER vm; // first: an ENGINE is passed wherever a PARSER is expected
    u32 editorMode = 0;
    SOCKET* oscSocket = nullptr;
    u32 deviceIp = 0, devicePort = 0;
    u32 connectTime = 0;
    cstring<256> title;
    // Kept for the editor: the undo history's position when the title was
    // last set, and this computer's first IPv4 address (host order, 0: none).
    u32 projectRevision = 0;
    u32 ownAddress = 0;
    OSC_TARGET synchroTarget;
    u32 budgetCapacity = 0;
    u32 budgetUsed = 0;
    u32 schemaVersion = ENGINE_DEFAULT_SCHEMA;
    u32 midiMappingTriggerRule = 0;
    u8 allowResize = 0;
    u8 applyProjectSkin = 1;
    SCRIPT_VALUE timeValue;
    SCRIPT_VALUE frameValue;
    SCRIPT_VALUE currentInterfaceValue;
    SCRIPT_VALUE accelerometerValues[3];
    SCRIPT_VALUE batteryValue;
    SCRIPT_VALUE midiClockValues[8];
    u64 eventTime = 0;
    SCRIPT_VALUE oscArgs[256];
    OSC_TARGET oscTargets[8];
    OSC_ADDRESS_LIST oscAddresses;
    MIDI_PORT_PAIR midiPorts[8];
    MIDI_MAP midiMap;
    KBMOUSE_TARGET kbMouseTargets[8];
    WINDOW* dialogParent = nullptr;
    WINDOW* hostWindow = nullptr;
    u32 width = 0, height = 0;
    WINDOW* currentInterface = nullptr;
    OBJECT* rootObject = nullptr;
    // Editor callbacks.
    ENGINE_OBJECT_CB onObjectChanged = nullptr;
    ENGINE_WINDOW_CB onInterfaceNameChanged = nullptr;
    ENGINE_SELECT_CB onInterfaceSelected = nullptr;
    ENGINE_VARIABLE_CB onVariableChanged = nullptr;
    ENGINE_MIDIOUT_CB onMidiOutputChanged = nullptr;
    ENGINE_SCRIPT_CB onScriptChanged = nullptr;
    ENGINE_RESOURCE_CB onResourceLoaded = nullptr;
    WINDOW_MESSAGEPROC savedHostMessage = nullptr;
    WINDOW_REDRAWPROC savedHostRedraw = nullptr;
    ENGINE_WINDOW_CB onTabNameChanged = nullptr;
    ENGINE_WINDOW_CB onAliasLinked = nullptr;
    void* context = nullptr;
    ENGINE_RECEIVED_CB onProjectReceived = nullptr;
    ENGINE_LOADED_CB onWindowLoaded = nullptr;
    ENGINE_CONNECTION_CB onConnection = nullptr;
    void* windowLoadedContext = nullptr;
    void* projectReceivedContext = nullptr;
    void* connectionContext = nullptr;
    SOCKET* link = nullptr;
    SOCKET* listener = nullptr;
    u32 peerIp = 0, peerPort = 0;
    ENGINE_PEER_CB onPeerMessage = nullptr;
    // Link framing.
    u8 receiveHeader[4] = {};
    u8* receivePayload = nullptr;
    u32 receiveHeaderRead = 0;
    u32 receiveLength = 0;
    u32 receiveRead = 0;
    u8* receiveDiscard = nullptr; // LINK_DISCARD_BUFFER bytes that frames over the budget are read into
    u8 sendHeader[256] = {};
    u8* sendPayload = nullptr;
    u32 sendHeaderLength = 0;
    u32 sendHeaderSent = 0;
    u32 sendLength = 0;
    u32 sendSent = 0;
    u32 lastSendTime = 0;
    SYMBOL* builtinSymbols[7] = {};
    u32 automap[3] = {0, 0, 176};
    ENGINE_RULE_CB onTriggerRuleChanged = nullptr;
    ENGINE_TEXT_CHECK_CB onCheckReceivedText = nullptr;
    ENGINE_RECEIVE_FAILED_CB onReceiveFailed = nullptr;
    void* receiveCheckContext = nullptr;
    // The eight tempo clocks.
    CLOCK clocks[8] = {};
    RESOURCE_ENTRY* largeFont = nullptr;
    RESOURCE_ENTRY* smallFont = nullptr;
    // Skin manager: joins with the resource manager's skins.
    TavikResourceSource resourceSource;
    // Names that entered or left a scope since the last recompile pass,
    // one per line (Engine_NoteName); past ENGINE_NAME_JOURNAL_BYTES only
    // changedNamesOverflow is kept, and the next pass takes every name as changed.
    dstring changedNames;
    u8 changedNamesOverflow = 0;
    u8 midiBuffered = 0;         // the output pass collects MIDI in the pairs' frame buffers
    ENGINE_LINK_STATE linkState; // last
};

// Program-wide engine: constructed on first use, destructed at exit.
ENGINE* Engine_Global();
void Engine_StaticInit(ENGINE* engine);
void Engine_Construct(ENGINE* engine);
void Engine_Destruct(ENGINE* engine);

// The frame evaluation of one variable and the editor-mode test used by the
// script token marks.
inline bool Engine_IsEditorMode(const ENGINE* engine) { return engine && engine->editorMode; }

// ---- Start and stop, the frame, OSC, MIDI and keyboard/mouse traffic ----------------------

// Object classes and libraries that live above the runtime (objects/) reach
// the engine's start through this table, which the program installs at
// launch. Entries may be null; without a table nothing is registered.
typedef void (*ENGINE_REGISTER_FN)(ENGINE* engine);
struct ENGINE_CLASS_ENTRY {
    const char* name; // the class the entry registers, e.g. "Fader"
    ENGINE_REGISTER_FN registerClass;
};
struct ENGINE_CLASSES {
    void (*buildPhysicsTables)();
    const ENGINE_CLASS_ENTRY* classes; // in registration order
    u32 classCount;
    void (*registerCanvasBuiltins)(ENGINE* engine);
};
void Engine_SetClasses(const ENGINE_CLASSES* classes);
const ENGINE_CLASSES* Engine_GetClasses();

// Start and stop (1 / 0).
int Engine_Start(ENGINE* engine, WINDOW* hostWindow, u32 width, u32 height, u32 budget);
void Engine_Stop(ENGINE* engine);
int Engine_OpenOscSocket(ENGINE* engine);
int Engine_OpenListener(ENGINE* engine);
void Engine_CloseOscSocket(ENGINE* engine);
void Engine_CloseListener(ENGINE* engine);
// The UDP port of the OSC socket for the engine's mode: 8000 or 8003.
u32 Engine_OscPort(const ENGINE* engine);

// The frame.
int Engine_Tick(ENGINE* engine);
void Engine_TickObject(OBJECT* object);
// The frame's evaluation of one variable when it is due (flags of the
// variable's symbol decide); the expression setter's immediate evaluation is
// Variable_Evaluate.
int Variable_EvaluateForFrame(VARIABLE* variable);
void Script_RunForFrame(SCRIPT* script);

// OSC input.
// Receives and dispatches every datagram waiting on the OSC socket.
void Engine_ReceiveOsc(ENGINE* engine);
// One datagram: a bundle's elements or one message.
void Engine_DispatchOscDatagram(ENGINE* engine, const u8* bytes, u32 size);
void Engine_DispatchOsc(ENGINE* engine, const u8* message, u32 size);
// Every message but an interface selection: to the symbol at its address and
// to its custom address records; 1 when one of them answered.
int Engine_DispatchOscAddress(ENGINE* engine, const u8* message, u32 size);
// Parses address, tags and arguments into oscArgs; the number of arguments,
// or -1 for a malformed message. *address gets the address text.
i32 Engine_ParseOscMessage(ENGINE* engine, const u8* message, u32 size, const char** address);
int Variable_SetValues(VARIABLE* variable, i32 first, const SCRIPT_VALUE* values, i32 count, int fromMidi);
// A script with a one-parameter header gets all values as that one
// argument; otherwise each value is one argument.
void Script_RunWithArgs(SCRIPT* script, const SCRIPT_VALUE* values, u32 count);

// OSC targets.
constexpr u32 OSC_DATAGRAM_MAX = 1472;
constexpr u32 OSC_BUNDLE_HEADER = 16;
// The largest message a bundle holds beside its header and size word.
constexpr u32 OSC_MESSAGE_MAX = OSC_DATAGRAM_MAX - OSC_BUNDLE_HEADER - 4;
void OscTarget_SetHostName(OSC_TARGET* target, const char* name);
void OscTarget_Lookup(OSC_TARGET* target, int force);
void OscTarget_LookupDone(u32 address, void* target);
// 1 when appended; 0 for a message that no bundle can hold.
int OscTarget_AddMessage(OSC_TARGET* target, const u8* bytes, u32 size);
void OscTarget_Flush(OSC_TARGET* target);
int OscTarget_SendVariable(OSC_TARGET* target, VARIABLE* variable);
void Osc_NormalizeAddress(string* out, const char* text);
i32 Str_ByteSum(const char* text);

// Output pass and change rules (mask may be null).
void Engine_SendOutputs(OBJECT* object);
int Trigger_Floats(const float* next, const float* old, u32 count, u8* mask, i32 mode);
int Trigger_Values(const SCRIPT_VALUE* next, const SCRIPT_VALUE* old, u32 count, u8* mask, i32 mode);
int Trigger_U16(const u16* next, const u16* old, u32 count, u8* mask, i32 mode);
int Trigger_U8(const u8* next, const u8* old, u32 count, u8* mask, i32 mode);

// MIDI output.
// Writes one message to the pair's output port; during the frame's output
// pass it joins the pair's frame buffer, which Engine_FlushMidiOutput writes.
void Engine_WriteMidi(MIDI_PORT_PAIR* pair, const u8* bytes, u32 count, u64 time);
void Engine_FlushMidiOutput(ENGINE* engine);
int Variable_SendMidi(MIDI_PORT_PAIR* pair, VARIABLE* variable, const u8* mask);
void CustomMidi_Send(CUSTOMMIDI* record);
// A value as a MIDI number for the status's kind (scaling between min and max when scale).
u32 Midi_ConvertValue(float v, u32 status, int scale, i32 min, i32 max);

// MIDI input and the control-surface display.
// The "Tavik In" callback: queues the bytes for the next frame (any thread).
void Engine_MidiInput(void* handle, void* pair, const u8* bytes, u32 count, u64 time, void* port);
// Takes what the eight queues hold and handles it (main thread, each frame).
void Engine_DrainMidiInput(ENGINE* engine);
// Splits the bytes into messages and handles them (main thread).
void Engine_HandleMidi(ENGINE* engine, u32 port, const u8* bytes, u32 count, u64 time);
int Engine_DispatchMidi(ENGINE* engine, u32 port, u32 status, const u8* data, u32 length);
extern char SurfaceLcdText[8][113];
extern char SurfaceTimecodeText[8][10];
extern char SurfaceAssignmentText[8][2];
void Engine_ClearSurfaceTexts();

// Built-in library and project reset.
void Engine_RegisterBuiltins(ENGINE* engine);
// Empties the root object: variables, MIDI outputs, scripts.
void Engine_ClearRootObject(ENGINE* engine);

// The host window's procedures and the link input of the device connection.
long Engine_HostMessage(WINDOW* window, int message, long a, long b, long c);
int Engine_HostRedraw(WINDOW* window, int width, int height);
void Engine_HandlePeerInput(ENGINE* engine);

// Closes a link still open and frees its queued frames and partial received
// payload (Engine_Destruct).
void Engine_DestructLink(ENGINE* engine);
