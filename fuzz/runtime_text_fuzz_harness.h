// Window-tree texts with the runtime's object elements, read into a host
// window of an engine that holds a few objects; shared by the fuzz target and
// the test that replays its saved corpus.
//
//   "FuzzObject"    PARAMs x and wide, attributes of every type, a hook
//                   onPressed(indices) and the common accessors
//   "FuzzContainer" holds objects (window flag 0x800)
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "foundation/str.h"
#include "foundation/xml.h"
#include "runtime/alias.h"
#include "runtime/attribute.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/project_header.h"
#include "runtime/script.h"
#include "runtime/variable.h"
#include "script/mathlib.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace runtime_text_fuzz {

// The "FuzzObject" instance type: x and wide are the PARAM values defined per object in
// Object_NewFuzz, while label, steps and weights start with these defaults and are the fields
// whose addresses in ObjectClass the attribute registration takes.
struct FUZZOBJECT : OBJECT {
    VARIABLE x;
    VARIABLE wide;
    cstring<64> label;
    i32 steps[3] = {1, 2, 3};
    float weights[2] = {0.5f, 0.25f};
};

// ObjectClass is both the class record (text, New, Message) and the instance whose fields the
// attributes point at; ContainerClass is only a class record, which Object_Proc compares against
// window->klass.
inline FUZZOBJECT ObjectClass;
inline OBJECT ContainerClass;
// Filled once in RegisterClasses and passed by address to each new object's hook list, so they
// must live as long as any object does.
inline cstring<16> HookName, HookLabel, HookArgs;

// One procedure for both classes; messages not handled here end in Object_Message.
inline long Object_Proc(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    switch (message) {
    case MSG_CREATE:
        // Creation is refused (0) when the object cannot attach to its parent; only containers
        // then get automatic ids.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        if (window->klass == &ContainerClass) Window_SetAutoId(self, 1);
        return Object_NotifyChanged(self, message, a, b, c);
    // Reading handles the common XML and then still falls through to Object_Message, whereas
    // writing returns 1 and skips the default handling.
    case MSG_XML_READ: Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1); break;
    case MSG_XML_WRITE: Object_WriteCommonXml(self, reinterpret_cast<string*>(a)); return 1;
    default: break;
    }
    return Object_Message(window, message, a, b, c);
}

inline WINDOW* Object_NewFuzz()
{
    // Objects come from the engine's budget, so with the small budget that Run's option bit 2
    // selects, creation can fail here and the read must cope with a missing object.
    void* block = Budget_AllocWindow(sizeof(FUZZOBJECT));
    if (!block) return nullptr;
    FUZZOBJECT* o = ::new (block) FUZZOBJECT();
    o->Message = Object_Proc;
    // x holds 1 value and wide 4 values marked unlimited; an object whose variables cannot both be
    // defined is not returned.
    if (!Object_DefineVariable(o, &o->x, "x", 1, VARIABLE_BUILTIN, 0) ||
        !Object_DefineVariable(o, &o->wide, "wide", 4, VARIABLE_BUILTIN | VARIABLE_UNLIMITED, 1)) {
        delete o;
        return nullptr;
    }
    // Every object gets the onPressed hook with argument indices; the tree's SCRIPT "h" binds to
    // it by trigger_name and Run fires it.
    Object_AddScriptHook(&o->hooks, &HookName, &HookLabel, &HookArgs);
    return o;
}

inline WINDOW* Container_NewFuzz()
{
    void* block = Budget_AllocWindow(sizeof(OBJECT));
    if (!block) return nullptr;
    OBJECT* o = ::new (block) OBJECT();
    o->Message = Object_Proc;
    return o;
}

inline void RegisterClasses()
{
    // The flag makes every later call a no-op, so the class records and attribute lists are built
    // once per process although each run calls this.
    static bool done = false;
    if (done) return;
    done = true;
    Object_StaticInit();
    HookName.Assign("onPressed");
    HookLabel.Assign("On pressed");
    HookArgs.Assign("indices");
    ObjectClass.text.Assign("FuzzObject");
    ObjectClass.New = Object_NewFuzz;
    ObjectClass.Message = Object_Proc;
    // The attribute list must exist before attributes are added: steps takes 3 ints within -5..500
    // (the tree gives 4,5,6), weights 2 floats within -1..1.
    Object_CreateAttributeList(&ObjectClass);
    Object_AddStringAttribute(&ObjectClass, "label", &ObjectClass.label, 0);
    Object_AddIntAttribute(&ObjectClass, "steps", ObjectClass.steps, -5, 500, 3, 0);
    Object_AddFloatAttribute(&ObjectClass, "weights", ObjectClass.weights, 2, 0, -1.0f, 1.0f);
    Object_AddCommonAttributes(&ObjectClass, 1, 1, 1);
    ContainerClass.text.Assign("FuzzContainer");
    ContainerClass.New = Container_NewFuzz;
    ContainerClass.Message = Object_Proc;
    // The tree's class names resolve through these registrations, so the fuzz classes must be
    // registered before any read.
    Window_RegisterClass(&Interface_Prototype, INTERFACE_TAG);
    Window_RegisterClass(&Object_Prototype, OBJECT_TAG);
    Window_RegisterClass(&Alias_Prototype, ALIAS_TAG);
    Window_RegisterClass(&ObjectClass, OBJECT_TAG);
    Window_RegisterClass(&ContainerClass, OBJECT_TAG);
}

// The project every run starts from (below the host window).
inline const char* const Tree =
    "<VDML>\n"
    "<PROJECT version=\"5800\" width=\"800\" height=\"600\" osc_target=\"1\" midi_target=\"-2\" "
    "kbmouse_target=\"2\" midi_mapping_trigger_rule=\"1\"/>\n"
    "<OSC target=\"0\" ip=\"127.0.0.1\" port=\"9000\"/><OSC target=\"1\" ip=\"10.0.0.9\" port=\"9001\"/>\n"
    "<SYNCHRO mode=\"1\"/>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Page\" x=\"0\" y=\"0\" width=\"800\" height=\"600\">\n"
    "<WINDOW class=\"FuzzObject\" text=\"Fader\" x=\"10\" y=\"10\" width=\"50\" height=\"200\" label=\"a\\\"b\" "
    "steps=\"4,5,6\" midi_target=\"2\">\n"
    "<PARAM name=\"x\" value=\"0.5\" midi_message=\"0xB0,0xB1,7,8\"/>\n"
    "<VARIABLE name=\"v=x*2\" osc_target=\"-2\"/>\n"
    "<VARIABLE name=\"t=\" value=\"'q\\\\',1,2.5\" send=\"9\" osc_message=\"/t\"/>\n"
    "<FUNCTION name=\"f(a)=a+1\"/>\n"
    "<MIDIOUT name=\"m\" message=\"0x90\" data1=\"x*127\" trigger=\"1,2,3,4\"/>\n"
    "<SCRIPT name=\"go\" script=\"t = f(2);\" trigger_type=\"3\" midi_target=\"-2\" "
    "midi_message=\"0x90,0x90,60,62\"/>\n"
    "<SCRIPT name=\"h\" trigger_name=\"onPressed\" script=\"x = indices;\"/>\n"
    "</WINDOW>\n"
    "<WINDOW class=\"FuzzContainer\" text=\"Box\" x=\"100\" y=\"10\" width=\"300\" height=\"300\">\n"
    "<WINDOW class=\"FuzzObject\" text=\"Inner\" x=\"1\" y=\"1\" width=\"30\" height=\"30\"/>\n"
    "</WINDOW>\n"
    "<WINDOW class=\"ALIAS\" text=\"al\" x=\"500\" y=\"10\" width=\"50\" height=\"200\" path=\"Fader\"/>\n"
    "</WINDOW>\n"
    "<WINDOW class=\"VONDINTERFACE\" text=\"Page 2\" x=\"0\" y=\"0\" width=\"800\" height=\"600\"/>\n"
    "</VDML>\n";

// One run: a fresh engine on a fresh tree, the input applied with an undo
// text, the undo text applied, the resources and the tree written, a hook
// fired, and everything torn down. The first byte picks the read parent
// (host or first interface), paste, and a small budget.
inline void Run(const u8* data, size_t size)
{
    RegisterClasses();
    // The caller's window globals and current engine are saved and replaced, so each run starts
    // from an empty window world; both are restored at the end.
    WINDOWGLOBALS saved = Window_Globals;
    ENGINE* savedEngine = Engine_GetCurrent();
    Window_Globals = WINDOWGLOBALS();
    WINDOW* root = Window_NewPlain();
    if (!root) return;
    root->flags = WINDOW_VISIBLE;
    root->rect = root->clientRect = {0, 0, 1000, 800};
    Window_Globals.root = root;

    // The engine is built in raw memory by Engine_Construct and must be torn down by
    // Engine_Destruct before free.
    ENGINE* engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    Engine_SetCurrent(engine);
    // The first byte sets options but also stays part of the text read: bit 0 reads under the
    // first page, bit 1 pastes, bit 2 sets a 300000 budget instead of 8 << 20 (8388608).
    u8 options = size ? data[0] : 0;
    engine->budgetCapacity = (options & 4) ? 300000 : 8 << 20;
    engine->editorMode = 1;
    Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
    Parser_RegisterMathBuiltins(&engine->vm);
    WINDOW* host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 800, 600, 0));
    cstring<16> property;
    property.Assign("TAVIK");
    // The host carries the engine's address under the property TAVIK.
    PropertyList_Set(host, &property, u64(uintptr_t(engine)));
    engine->hostWindow = engine->dialogParent = host;
    // The host window's own procedure reads PROJECT, OSC, SYNCHRO, RESET and DOWNLOAD.
    if (host) host->Message = Engine_HostMessage;
    engine->allowResize = 1;
    engine->width = 800;
    engine->height = 600;
    // The root object holds the project-level tags, which Object_WriteXmlTags writes below.
    OBJECT* rootObject = new OBJECT();
    if (rootObject) {
        rootObject->engine = engine;
        engine->rootObject = rootObject;

        Window_ReadXml(host, Tree, nullptr, nullptr, nullptr, 0, 0, 0);
        std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
        // host->first is the tree's first page when it was read; with no page the input goes under
        // the host.
        WINDOW* parent = (options & 1) && host->first ? host->first : host;
        u32 flags = (options & 2) ? u32(WINDOW_XML_READ_PASTE) : 0u;
        dstring undo(256);
        // undo collects the text that reverses the input's changes; it must parse as XML or the
        // run traps so the fuzzer keeps the input.
        Window_ReadXml(parent, text.c_str(), nullptr, nullptr, &undo, flags, 0, 0);
        XML_DOCUMENT document;
        if (!Xml_Parse(&document, undo.text, nullptr, nullptr)) __builtin_trap();
        // The input's read may have left parent no longer a window, so the undo text is applied
        // only after checking.
        if (Window_IsWindow(parent)) Window_ReadXml(parent, undo.text, nullptr, nullptr, nullptr, 0, 0, 0);

        dstring out(4096);
        // Each page is written in order, stopping at the first failed write; the root object's
        // tags and the resources follow in the same text.
        for (WINDOW* w = host->first; w; w = w->next)
            if (!Window_WriteXml(w, &out, WINDOW_XML_ALL, 0, 0)) break;
        Object_WriteXmlTags(rootObject, &out);
        ProjectResource_WriteAll(&engine->resourceSource, &out);
        // What was written reads back.
        Window_ReadXml(host, out.text, nullptr, nullptr, nullptr, 0, 0, 0);
        // Only direct children of each page are visited, so "Inner" inside "Box" is never fired.
        for (WINDOW* page = host->first; page; page = page->next)
            for (WINDOW* w = page->first; w; w = w->next)
                if (w->klass == &ObjectClass) {
                    OBJECT* o = static_cast<OBJECT*>(w);
                    if (o->hooks.first) ScriptHook_Fire(o->hooks.first, 1, 2, 3);
                }
    }
    Window_DestroyChildren(root);
    // The engine's pointer is cleared before the root object is deleted, and windows are destroyed
    // before either, so teardown never reaches freed objects.
    engine->rootObject = nullptr;
    delete rootObject;
    Engine_Destruct(engine);
    std::free(engine);
    delete root;
    Window_Globals = saved;
    Engine_SetCurrent(savedEngine);
}

} // namespace runtime_text_fuzz
