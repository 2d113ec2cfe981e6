// A device's engine in the test process: mode 0, its own host window under
// the test's root, reading the texts the editor would send it, as the runtime's
// round-trip test does. Its resource store stays out of the resource manager.
#pragma once

#include <cstdlib>
#include <string>

#include "runtime/engine.h"
#include "runtime/project_header.h"
#include "script/mathlib.h"
#include "tests/runtime/runtime_fixture.h"

struct DEVICE_ENGINE {
    ENGINE* engine = nullptr;
    WINDOW* host = nullptr;

    // hostWindow: a plain window of the test's root (WindowTest::Make).
    DEVICE_ENGINE(WINDOW* hostWindow, u32 width, u32 height) : host(hostWindow)
    {
        engine = static_cast<ENGINE*>(malloc(sizeof(ENGINE)));
        Engine_Construct(engine);
        engine->budgetCapacity = 0x8000000;
        Parser_RegisterType(&engine->vm, Tavik_ScopeParserType());
        Parser_RegisterMathBuiltins(&engine->vm);
        cstring<16> name;
        name.Assign("TAVIK");
        PropertyList_Set(host, &name, u64(uintptr_t(engine)));
        host->Message = Engine_HostMessage;
        engine->hostWindow = engine->dialogParent = host;
        engine->width = width;
        engine->height = height;
        engine->allowResize = 1;
        OBJECT* rootObject = new OBJECT();
        rootObject->engine = engine;
        engine->rootObject = rootObject;
    }
    ~DEVICE_ENGINE()
    {
        if (Window_IsWindow(host)) Window_Destroy(host);
        delete engine->rootObject;
        engine->rootObject = nullptr;
        Engine_Destruct(engine);
        free(engine);
    }
    DEVICE_ENGINE(const DEVICE_ENGINE&) = delete;
    DEVICE_ENGINE& operator=(const DEVICE_ENGINE&) = delete;

    // A text the device received, read as its link reads one.
    int Receive(const char* text) { return Window_ReadXml(host, text, nullptr, nullptr, nullptr, 0, 0, 0); }
    // Its layout, as the window-tree writer writes it.
    std::string Layout() const
    {
        dstring out(4096);
        for (WINDOW* c = host->first; c; c = c->next) Window_WriteXml(c, &out, WINDOW_XML_ALL, 0, 0);
        return Str(&out);
    }
};

// The editor's layout the same way.
inline std::string LayoutOf(WINDOW* host)
{
    dstring out(4096);
    for (WINDOW* c = host->first; c; c = c->next) Window_WriteXml(c, &out, WINDOW_XML_ALL, 0, 0);
    return Str(&out);
}
