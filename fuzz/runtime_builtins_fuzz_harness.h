// Scripts that call the host built-ins, compiled and run in an engine holding
// a small project (the runtime text fuzzer's start tree), then the after-load
// passes; shared by the fuzz target and the test that replays its corpus.
//
// Input: the first byte picks the form. Even: the rest is a byte code for a
// generated script, a run of calls of the catalogue's functions with
// arguments of every value type and nested calls (with bit 1 also wrong
// argument counts, which the compile refuses). Odd:
// the rest is the script text itself. Scripts come from project files, so
// either form is outside input.
#pragma once

#include <cstddef>
#include <string>

#include "fuzz/runtime_text_fuzz_harness.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"
#include "runtime/afterload.h"
#include "runtime/builtins.h"
#include "script/vm.h"

namespace runtime_builtins_fuzz {

struct READER {
    const u8* p;
    const u8* end;
    bool wrongCounts = false; // some calls get one argument too few or too many (the compile refuses them)
    bool More() const { return p < end; }
    u8 Next() { return p < end ? *p++ : 0; }
};

inline const char* const Functions[][2] = {
    {"midiout", "2"},
    {"ctlout", "4"},
    {"programchangeout", "3"},
    {"noteout", "4"},
    {"polypressureout", "4"},
    {"sysexout", "2"},
    {"channelpressureout", "3"},
    {"pitchbendout", "5"},
    {"oscout", "3"},
    {"mouseout", "3"},
    {"clickout", "3"},
    {"mousedeltaout", "3"},
    {"keyout", "3"},
    {"keycomboout", "5"},
    {"getobjectrect", "1"},
    {"setobjectrect", "2"},
    {"getattribute", "2"},
    {"setattribute", "3"},
    {"getfirst", "1"},
    {"getnext", "1"},
    {"getparent", "1"},
    {"selecttab", "2"},
    {"findobject", "1"},
    {"findchild", "2"},
    {"getobject", "0"},
    {"setexpression", "3"},
    {"getexpression", "2"},
    {"invoke", "2"},
    {"invoke1", "3"},
    {"invoke2", "4"},
    {"invoke3", "5"},
    {"invoke8", "10"},
    {"show", "2"},
    {"selectinterface", "1"},
    {"getattributelist", "1"},
    {"breakpointat", "3"},
    {"RGB", "3"},
    {"HSV", "3"},
    {"clock_setbpm", "2"},
    {"clock_getbpm", "1"},
    {"clock_reset", "1"},
    {"clock_start", "1"},
    {"clock_pause", "1"},
    {"clock_stop", "1"},
    {"clock_getbeats", "1"},
    {"clock_isrunning", "1"},
    {"clock_setoffset", "2"},
};

inline const char* const Atoms[] = {
    "0",
    "1",
    "7",
    "8",
    "-1",
    "16",
    "17",
    "257",
    "300",
    "60",
    "2147483647",
    "-2147483648",
    "0.5",
    "2.5",
    "-0.25",
    "1000000000000000000000000000000.0",
    "'/a'",
    "'A'",
    "'Fader'",
    "'Box'",
    "'Box.Inner'",
    "'Fader.x'",
    "'x'",
    "'v'",
    "'t'",
    "'f'",
    "'go'",
    "'rect'",
    "'label'",
    "'steps'",
    "'weights'",
    "''",
    "'Page 2'",
    "{'a', 0}",
    "{1, 2.5, 'hi'}",
    "{0, 10, 10}",
    "{0, 0, 10}",
    "{67, 247, 300, -5}",
    "{5, 6, 70, 30}",
    "o",
    "getobject()",
    "findobject('Fader')",
    "findobject('Box')",
    "getparent(findobject('Fader'))",
    "getfirst(findobject('Box'))",
};

inline void Expression(READER* in, std::string* out, int depth);

inline void Call(READER* in, std::string* out, int depth)
{
    const auto& f = Functions[in->Next() % (sizeof Functions / sizeof *Functions)];
    int arity = std::stoi(f[1]);
    u8 shape = in->Next();
    if (in->wrongCounts && shape % 16 == 0) arity += (shape & 16) ? 1 : -1;
    out->append(f[0]);
    out->push_back('(');
    for (int i = 0; i < arity; i++) {
        if (i) out->append(", ");
        Expression(in, out, depth + 1);
    }
    out->push_back(')');
}

inline void Expression(READER* in, std::string* out, int depth)
{
    u8 b = in->Next();
    if (depth < 4 && b % 4 == 0)
        Call(in, out, depth);
    else
        out->append(Atoms[in->Next() % (sizeof Atoms / sizeof *Atoms)]);
}

// The generated script: "decl o = ...;" then statements of calls.
inline std::string Generate(READER* in)
{
    std::string text = "decl o = findobject('Fader');\ndecl i;\n";
    for (int n = 0; in->More() && n < 64 && text.size() < 3500; n++) {
        u8 b = in->Next();
        if (b % 8 == 0) {
            text += "o = ";
            Call(in, &text, 1);
        } else if (b % 8 == 1) {
            text += "for (i = 0; i < 3; i++) ";
            Call(in, &text, 1);
        } else {
            Call(in, &text, 0);
        }
        text += ";\n";
    }
    text += "return o;";
    return text;
}

inline void Run(const u8* data, size_t size)
{
    using namespace runtime_text_fuzz;
    RegisterClasses();
    WINDOWGLOBALS saved = Window_Globals;
    ENGINE* savedEngine = Engine_GetCurrent();
    Window_Globals = WINDOWGLOBALS();
    WINDOW* root = Window_NewPlain();
    if (!root) return;
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;

    ENGINE* engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    Engine_SetCurrent(engine);
    engine->budgetCapacity = 8 << 20;
    Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
    Parser_RegisterMathBuiltins(&engine->vm);
    Engine_RegisterCatalogue(engine);
    void* midi = Midi_Ports.CreatePort(0, "Fuzz Out", nullptr, nullptr, 0);
    void* kbMouse = KbMouse_Ports.CreatePort(0, "Fuzz KbMouse", nullptr, nullptr, 0);
    engine->midiPorts[0].output = midi;
    engine->kbMouseTargets[0].port = kbMouse;
    WINDOW* host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 800, 600, 0));
    cstring<16> property;
    property.Assign("TAVIK");
    PropertyList_Set(host, &property, u64(uintptr_t(engine)));
    engine->hostWindow = engine->dialogParent = host;
    engine->width = 800;
    engine->height = 600;
    OBJECT* rootObject = new OBJECT();
    if (rootObject) {
        rootObject->engine = engine;
        engine->rootObject = rootObject;
        Window_ReadXml(host, Tree, nullptr, nullptr, nullptr, 0, 0, 0);

        std::string text;
        if (size && (data[0] & 1)) {
            text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        } else {
            READER in = {size ? data + 1 : data, data + size, size && (data[0] & 2)};
            text = Generate(&in);
        }
        // Run once in an object's script and once at project level.
        OBJECT* fader = engine->currentInterface ? Object_Cast(engine->currentInterface->first) : nullptr;
        for (OBJECT* owner : {fader, rootObject}) {
            if (!owner) continue;
            SCRIPT* s = Object_AddScript(owner, "fuzz()");
            if (!s) continue;
            s->source.Assign(text.c_str());
            if (Script_Compile(s)) Parser_Run(&engine->vm, &s->functionSymbol.code, nullptr, nullptr, nullptr, 0);
            if (Window_IsWindow(owner) || owner == rootObject) delete s;
        }
        Engine_NotifyAllChanged(engine);
        Engine_RecompileAll(engine);
        Engine_RelinkAliases(engine);
        Engine_RunLoadScripts(engine);
        Engine_ShowCurrentInterface(engine);
    }
    Window_DestroyChildren(root);
    engine->rootObject = nullptr;
    delete rootObject;
    Midi_Ports.ClosePort(midi);
    KbMouse_Ports.DeletePort(kbMouse);
    Engine_Destruct(engine);
    std::free(engine);
    delete root;
    Window_Globals = saved;
    Engine_SetCurrent(savedEngine);
}

} // namespace runtime_builtins_fuzz
