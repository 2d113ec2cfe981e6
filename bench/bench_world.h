// What the object benchmarks share: an engine on a host window with one
// interface and every object class registered, as the editor runs it, and a
// plain runtime object class as the reference.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>
#include "foundation/list.h"
#include "foundation/math_tables.h"
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/knob.h"
#include "objects/knob_images.h"
#include "objects/object_class.h"
#include "objects/physics.h"
#include "objects/range.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "script/mathlib.h"
#include "windows/input.h"
#include "windows/window.h"
#include "windows/window_xml.h"
#include "objects/stand_ins.h"

namespace {

// The reference: a plain runtime object with two PARAMs and no tick of its own.
struct PLAINOBJECT : OBJECT {
    VARIABLE x, z;
};
PLAINOBJECT PlainClass;

long Plain_Message(WINDOW* window, int message, long a, long b, long c)
{
    PLAINOBJECT* self = static_cast<PLAINOBJECT*>(window);
    if (message == MSG_CREATE) {
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        return Object_DefineVariable(self, &self->x, "x", 1, VARIABLE_BUILTIN, 0) &&
               Object_DefineVariable(self, &self->z, "z", 1, VARIABLE_BUILTIN, 0);
    }
    return Object_Message(window, message, a, b, c);
}

WINDOW* Plain_New()
{
    PLAINOBJECT* o = new PLAINOBJECT();
    if (o) {
        o->New = Plain_New;
        o->Message = Plain_Message;
    }
    return o;
}

// The build's resources folder, beside the folder of this executable.
std::string ResourcesPath()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "resources";
    exe[n] = 0;
    std::string path(exe);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/resources";
}

void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourcePath(&Resource_Manager, ResourcesPath().c_str());
    Math_BuildRecipTable();
    Math_BuildTrigTables();
    Physics_BuildTables();
    Object_StaticInit();
    Window_RegisterClass(&Interface_Prototype, INTERFACE_TAG);
    Window_RegisterClass(&Object_Prototype, OBJECT_TAG);
    PlainClass.text.Assign("PlainObject");
    PlainClass.New = Plain_New;
    PlainClass.Message = Plain_Message;
    Window_RegisterClass(&PlainClass, OBJECT_TAG);
}

// An engine on a host window with one interface, as the editor runs it.
struct WORLD {
    WINDOW* root = nullptr;
    WINDOW* host = nullptr;
    WINDOW* iface = nullptr;
    ENGINE* engine = nullptr;
    OBJECT* rootObject = nullptr;
    std::vector<CURSOR*> touches;

    WORLD()
    {
        Setup();
        Window_Globals = WINDOWGLOBALS();
        root = Window_NewPlain();
        root->flags = WINDOW_VISIBLE;
        root->rect = root->clientRect = {0, 0, 4000, 4000};
        Window_Globals.root = root;
        engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
        Engine_Construct(engine);
        Engine_SetCurrent(engine);
        engine->budgetCapacity = 0xFFFFFFFFu;
        Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
        Parser_RegisterMathBuiltins(&engine->vm);
        host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 4000, 4000, 0));
        cstring<16> property;
        property.Assign("TAVIK");
        PropertyList_Set(host, &property, u64(uintptr_t(engine)));
        engine->hostWindow = engine->dialogParent = host;
        engine->width = engine->height = 4000;
        rootObject = new OBJECT();
        rootObject->engine = engine;
        engine->rootObject = rootObject;
        // Every class, as the engine's start registers them.
        const ENGINE_CLASSES* table = Objects_EngineClasses();
        for (u32 k = 0; k < table->classCount; k++)
            if (table->classes[k].registerClass) table->classes[k].registerClass(engine);
        if (table->registerCanvasBuiltins) table->registerCanvasBuiltins(engine);
        iface = Window_Create("VONDINTERFACE", "Main", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 4000, 4000, 0));
    }
    ~WORLD()
    {
        for (CURSOR* c : touches) {
            List_UnlinkNode<CURSORLIST, CURSOR>(c);
            Cursor_Free(c);
        }
        Window_DestroyChildren(root);
        engine->rootObject = nullptr;
        delete rootObject;
        Engine_Destruct(engine);
        std::free(engine);
        delete root;
        Window_Globals = WINDOWGLOBALS();
        KnobImages_Clear();
    }
    // A tagged touch held in the object's middle (a record of its own: the
    // pool's 64 would not cover a quarter of a thousand objects).
    void Touch(OBJECT* o)
    {
        CURSOR* c = Cursor_Alloc();
        if (!c) return;
        Cursor_Init(c);
        c->flags = CURSOR_LEFT;
        c->ownerTag = OBJECT_TOUCH_TAG;
        c->x = c->screenX = Window_GetScreenX(o) + o->rect.width / 3;
        c->y = c->screenY = Window_GetScreenY(o) + o->rect.height / 3;
        c->window = o;
        List_Append<CURSORLIST, CURSOR>(&o->cursors, c);
        o->objectFlags |= OBJECT_TOUCHED;
        touches.push_back(c);
    }
    void Frame()
    {
        for (WINDOW* w = iface->first; w; w = w->next) {
            OBJECT* o = static_cast<OBJECT*>(w);
            if (o->tickProc) o->tickProc(o);
            o->objectFlags &= ~OBJECT_PARAM_FROM_OUTSIDE;
            for (VARIABLE* v = o->variables.first; v; v = v->next) Variable_Evaluate(v);
        }
    }
};

} // namespace
