// What the object benchmarks share: an engine on a host window with one
// interface and every object class registered, as the editor runs it, and a
// plain runtime object class as the reference.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>
#include "bench/bench_engine_world.h"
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
#include "objects/engine_classes.h"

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
    EngineWorld_RegisterBaseClasses();
    PlainClass.text.Assign("PlainObject");
    PlainClass.New = Plain_New;
    PlainClass.Message = Plain_Message;
    Window_RegisterClass(&PlainClass, OBJECT_TAG);
}

// The engine world with every class registered, as the engine's start
// registers them, and one interface.
struct WORLD : ENGINE_WORLD {
    WINDOW* iface = nullptr;
    std::vector<CURSOR*> touches;

    WORLD() : ENGINE_WORLD(4000, 4000, Setup)
    {
        RegisterScriptBasics();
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
        // The knob images go once no knob is left to draw with them.
        Window_DestroyChildren(root);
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
