// The engine every runtime and object benchmark starts from: an engine on a
// host window under a fresh root, as the editor runs it. Each benchmark adds
// its classes, built-ins and objects around it.
#pragma once

#include <cstdlib>

#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "script/mathlib.h"
#include "windows/window.h"

// Registers the interface and base object classes, once per process.
inline void EngineWorld_RegisterBaseClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    Object_StaticInit();
    Window_RegisterClass(&Interface_Prototype, INTERFACE_TAG);
    Window_RegisterClass(&Object_Prototype, OBJECT_TAG);
}

struct ENGINE_WORLD {
    WINDOW* root = nullptr;
    WINDOW* host = nullptr;
    ENGINE* engine = nullptr;
    OBJECT* rootObject = nullptr;

    // setup runs first, before anything of the world is made (tables, resource
    // paths, classes); it keeps its own once-per-process guard.
    ENGINE_WORLD(i32 width, i32 height, void (*setup)() = nullptr)
    {
        EngineWorld_RegisterBaseClasses();
        if (setup) setup();
        Window_Globals = WINDOWGLOBALS();
        root = Window_NewPlain();
        root->flags = WINDOW_VISIBLE;
        root->rect = root->clientRect = {0, 0, width, height};
        Window_Globals.root = root;
        engine = static_cast<ENGINE*>(std::malloc(sizeof(ENGINE)));
        Engine_Construct(engine);
        Engine_SetCurrent(engine);
        engine->budgetCapacity = 0xFFFFFFFFu;
        host = Window_Create(nullptr, "host", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, width, height, 0));
        cstring<16> property;
        property.Assign("TAVIK");
        PropertyList_Set(host, &property, u64(uintptr_t(engine)));
        engine->hostWindow = engine->dialogParent = host;
        engine->width = width;
        engine->height = height;
        rootObject = new OBJECT();
        rootObject->engine = engine;
        engine->rootObject = rootObject;
    }
    ENGINE_WORLD(const ENGINE_WORLD&) = delete;
    ENGINE_WORLD& operator=(const ENGINE_WORLD&) = delete;
    ~ENGINE_WORLD()
    {
        Window_DestroyChildren(root);
        engine->rootObject = nullptr;
        delete rootObject;
        Engine_Destruct(engine);
        std::free(engine);
        delete root;
        Window_Globals = WINDOWGLOBALS();
    }

    // The scope type and the math library, for benchmarks that do not register
    // the engine's whole set of built-ins.
    void RegisterScriptBasics()
    {
        Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
        Parser_RegisterMathBuiltins(&engine->vm);
    }
};
