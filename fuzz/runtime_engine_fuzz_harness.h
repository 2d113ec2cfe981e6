// The running engine over arbitrary input: OSC datagrams into the receive
// path and MIDI bytes into a "Tavik In" callback, each followed by a frame.
// The project is the runtime text fuzzer's tree plus root variables with
// custom addresses, scaling and MIDI mappings of every kind, and OSC-triggered
// scripts (one places the "Fader" at the rect it is sent). Shared by the
// fuzz targets and the tests that replay their saved corpora.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "fuzz/runtime_text_fuzz_harness.h"
#include "link/midi_ring.h"
#include "runtime/engine.h"

namespace runtime_engine_fuzz {

struct SESSION {
    WINDOWGLOBALS saved;
    ENGINE* savedEngine = nullptr;
    WINDOW* root = nullptr;
    ENGINE* engine = nullptr;
    OBJECT* rootObject = nullptr;
};

inline VARIABLE* Mapped(ENGINE* engine, OBJECT* o, const char* name, u32 n, u16 status, u16 last, u16 first,
                        u16 lastNumber, u32 flags)
{
    VARIABLE* v = Object_CreateVariable(o, name, n, VARIABLE_RUNTIME | VARIABLE_SEND | flags, 1);
    if (!v) return nullptr;
    v->midi.firstStatus = status;
    v->midi.lastStatus = last;
    v->midi.firstNumber = first;
    v->midi.lastNumber = lastNumber;
    v->midi.targetResolved = 0;
    v->midi.scaleMin = 100;
    v->midi.scaleMax = 100; // an empty range
    v->oscTargetResolved = 0;
    v->kbMouseTargetResolved = -1;
    Variable_RebuildMidiMapping(engine, &v->midi, 1);
    return v;
}

inline bool Open(SESSION* s)
{
    runtime_text_fuzz::RegisterClasses();
    s->saved = Window_Globals;
    s->savedEngine = Engine_GetCurrent();
    Window_Globals = WINDOWGLOBALS();
    s->root = Window_NewPlain();
    if (!s->root) return false;
    s->root->flags = WINDOW_VISIBLE;
    s->root->rect = s->root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = s->root;
    ENGINE* engine = s->engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    Engine_SetCurrent(engine);
    engine->budgetCapacity = 8 << 20;
    engine->editorMode = 0;
    WINDOW* host = Window_Create(nullptr, "host", s->root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 800, 600, 0));
    cstring<16> property;
    property.Assign("TAVIK");
    PropertyList_Set(host, &property, u64(uintptr_t(engine)));
    engine->hostWindow = engine->dialogParent = host;
    s->rootObject = new OBJECT();
    if (!s->rootObject) return false;
    s->rootObject->engine = engine;
    engine->rootObject = s->rootObject;
    Engine_RegisterBuiltins(engine);
    Window_ReadXml(host, runtime_text_fuzz::Tree, nullptr, nullptr, nullptr, 0, 0, 0);
    OBJECT* r = s->rootObject;
    VARIABLE* custom = Mapped(engine, r, "custom", 4, 0x90, 0x93, 60, 64, VARIABLE_CUSTOM_OSC | VARIABLE_MIDI_SCALE);
    if (custom) Variable_SetOscAddress(custom, "/c");
    Mapped(engine, r, "cc", 8, 0xB0, 0xB0, 127, 120, VARIABLE_OSC_SCALE);
    Mapped(engine, r, "bend", 2, 0xE0, 0xE1, 0, 0, VARIABLE_MIDI_SCALE);
    Mapped(engine, r, "pos", 1, 0xF2, 0xF2, 0, 0, 0);
    Mapped(engine, r, "tick", 1, 0xF8, 0xF8, 0, 0, 0);
    Mapped(engine, r, "sysex", 1, 0xF0, 0xF0, 0, 0, 0);
    if (SCRIPT* script = Object_AddScript(r, "osc(OSC_ARGS)")) {
        script->triggerType = TRIGGER_OSC;
        script->source.Assign("cc = OSC_ARGS;");
        Script_Compile(script);
        script->midi.firstStatus = script->midi.lastStatus = 0xF0;
        script->midi.targetResolved = 0;
        Variable_RebuildMidiMapping(engine, &script->midi, 1);
    }
    // Rectangles from the network through a script.
    if (SCRIPT* script = Object_AddScript(r, "place(OSC_ARGS)")) {
        script->triggerType = TRIGGER_OSC;
        script->source.Assign("setobjectrect(findobject('Fader'), OSC_ARGS);");
        Script_Compile(script);
    }
    engine->synchroTarget.mode = 1;
    for (MIDI_PORT_PAIR& p : engine->midiPorts) {
        p.inputQueue = new MIDIRING;
        MidiRing_Init(p.inputQueue);
    }
    Engine_ClearSurfaceTexts();
    return true;
}

inline void Close(SESSION* s)
{
    if (s->engine) {
        for (MIDI_PORT_PAIR& p : s->engine->midiPorts)
            if (p.inputQueue) {
                MidiRing_Destroy(p.inputQueue);
                delete p.inputQueue;
                p.inputQueue = nullptr;
            }
    }
    if (s->root) Window_DestroyChildren(s->root);
    if (s->engine) {
        s->engine->rootObject = nullptr;
        delete s->rootObject;
        Engine_Destruct(s->engine);
        std::free(s->engine);
    }
    delete s->root;
    Window_Globals = s->saved;
    Engine_SetCurrent(s->savedEngine);
}

// The input as one datagram (at most 1472 bytes, as the socket receives),
// then one frame.
inline void RunOsc(const u8* data, size_t size)
{
    SESSION s;
    if (Open(&s)) {
        alignas(4) u8 datagram[OSC_DATAGRAM_MAX];
        size_t n = size < sizeof datagram ? size : sizeof datagram;
        if (n) std::memcpy(datagram, data, n);
        Engine_DispatchOscDatagram(s.engine, datagram, u32(n));
        Engine_Tick(s.engine);
    }
    Close(&s);
}

// The first byte picks the port; the rest goes to its callback as two writes
// split at the second byte, then one frame drains and handles them.
inline void RunMidi(const u8* data, size_t size)
{
    SESSION s;
    if (Open(&s) && size) {
        u32 port = data[0] & 7;
        const u8* bytes = data + 1;
        u32 n = u32(size - 1);
        u32 split = n ? bytes[0] % (n + 1) : 0;
        MIDI_PORT_PAIR* pair = &s.engine->midiPorts[port];
        Engine_MidiInput(nullptr, pair, bytes, split, 0, nullptr);
        Engine_MidiInput(nullptr, pair, bytes + split, n - split, 0, nullptr);
        Engine_Tick(s.engine);
        for (u32 p = 0; p < 8; p++)
            if (s.engine && SurfaceLcdText[p][112] != 0) __builtin_trap();
    }
    Close(&s);
}

} // namespace runtime_engine_fuzz
