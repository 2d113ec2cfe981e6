// The frame benchmarks' project: kFrameObjects objects with four sent
// expressions and a frame script each, on an engine with its built-ins, an
// OSC target and a MIDI output port. The frame benchmark and the test that
// pins the bytes a frame sends both build it here.
#pragma once

#include <cstdio>

#include "bench/bench_engine_world.h"
#include "link/midi_ports.h"
#include "runtime/script.h"
#include "runtime/variable.h"

namespace engine_frame_world {

constexpr int kFrameObjects = 1000;

// "BenchObject": a plain object class.
inline OBJECT BenchClass;

inline long Bench_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    if (message == MSG_CREATE) return Object_AttachToParent(self, reinterpret_cast<const string*>(a));
    return Object_Message(window, message, a, b, c);
}

inline WINDOW* Bench_New()
{
    OBJECT* o = new OBJECT();
    if (o) o->Message = Bench_Message;
    return o;
}

inline void RegisterBenchClass()
{
    static bool done = false;
    if (done) return;
    done = true;
    BenchClass.text.Assign("BenchObject");
    BenchClass.New = Bench_New;
    BenchClass.Message = Bench_Message;
    Window_RegisterClass(&BenchClass, OBJECT_TAG);
}

// The engine world with "BenchObject" and the engine's built-ins registered.
struct WORLD : ENGINE_WORLD {
    WORLD() : ENGINE_WORLD(1000, 800, RegisterBenchClass) { Engine_RegisterBuiltins(engine); }
};

// What MakeFrameProject made: the MIDI port the frame writes to and what a
// frame runs (frame scripts that are on, compiled expressions).
struct FRAME_PROJECT {
    void* midiOut = nullptr;
    int scripts = 0, expressions = 0;
    bool ok = false;
};

// One object in changingEvery reads the time and moves its x; the others'
// expressions read only their own x, which their script sets to itself, so
// their values do not change from frame to frame. OSC goes to target 0 (its
// address is the caller's), MIDI to the in-process port named midiName.
inline FRAME_PROJECT MakeFrameProject(WORLD* world, int changingEvery, const char* midiName)
{
    FRAME_PROJECT made;
    ENGINE* e = world->engine;
    made.midiOut = Midi_Ports.CreatePort(0, midiName, nullptr, nullptr, 0);
    e->midiPorts[0].output = made.midiOut;
    char name[32];
    for (int i = 0; i < kFrameObjects; i++) {
        std::snprintf(name, sizeof name, "o%d", i);
        OBJECT* o = static_cast<OBJECT*>(
            Window_Create("BenchObject", name, world->host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0)));
        if (!o) return made;
        bool changing = i % changingEvery == 0;
        const char* moving[4] = {"x*0.5+sin(time)", "x*0.25+cos(time)", "x+time*2", "sin(time*x)"};
        const char* still[4] = {"x*0.5+sin(x)", "x*0.25+cos(x)", "x+x*2", "sin(x*x)"};
        VARIABLE* x = Object_CreateVariable(o, "x", 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
        static_cast<float*>(x->values)[0] = float(i) / kFrameObjects;
        for (int k = 0; k < 4; k++) {
            std::snprintf(name, sizeof name, "e%d", k);
            VARIABLE* v = Object_CreateVariable(o, name, 1, VARIABLE_RUNTIME | VARIABLE_SEND, 0);
            Variable_SetExpression(v, changing ? moving[k] : still[k]);
            v->oscTargetResolved = 0;
            v->midi.targetResolved = 0;
            v->midi.firstStatus = v->midi.lastStatus = 0xB0;
            v->midi.firstNumber = v->midi.lastNumber = u16(k);
        }
        SCRIPT* s = Object_AddScript(o, "tick()");
        s->triggerType = TRIGGER_FRAME;
        s->source.Assign(changing ? "x = x + 0.001;" : "x = x;");
        Script_Compile(s);
        made.scripts += (s->flag & SCRIPT_RUNS) && s->functionSymbol.code.state == CODE_COMPILED;
        for (VARIABLE* v = o->variables.first; v; v = v->next)
            made.expressions += v->symbol.code.state == CODE_COMPILED;
    }
    made.ok = true;
    return made;
}

// Lets go of the MIDI port MakeFrameProject made.
inline void EndFrameProject(WORLD* world, FRAME_PROJECT* made)
{
    world->engine->midiPorts[0].output = nullptr;
    if (made->midiOut) Midi_Ports.ClosePort(made->midiOut);
    made->midiOut = nullptr;
}

} // namespace engine_frame_world
