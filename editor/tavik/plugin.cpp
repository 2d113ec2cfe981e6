// The product plug-in's start-up, idle hook and shutdown.
#include "editor/tavik/plugin.h"

#include "editor/editor_document.h"
#include "editor/creation_palette.h"
#include "editor/tavik/kinds.h"
#include "host/prefs.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "windows/modal.h"

TavikPlugin Tavik_Plugin;

ENGINE* TavikPlugin_Engine() { return Engine_Global(); }

static i32 ReadI32(const char* key, i32 fallback)
{
    i32 value = fallback;
    Mac_ReadPrefData(key, &value, 4);
    return value;
}

u32 TavikPlugin::OnInit()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    ENGINE* engine = TavikPlugin_Engine();
    WINDOW* design = d->rootDesign;
    expressionErrorColor = 0x7F2C2C;
    // 4. The editor's runtime listens for OSC on 8003.
    engine->editorMode = 1;
    // 5.
    i32 width = ReadI32("TavikWidth", 667), height = ReadI32("TavikHeight", 331);
    designMessageBeforeEngine = Window_GetMessageProc(design);
    // 6, 7.
    if (!Engine_Start(engine, design, u32(width), u32(height), ENGINE_EDITOR_BUDGET)) return 0;
    engine->dialogParent = d->mainWindow;
    // 10.
    u8 force = engine->applyProjectSkin;
    if (Mac_ReadPrefData("ForceProjectSkin", &force, 1)) engine->applyProjectSkin = force;
    engine->allowResize = 1;
    // 15 before 11, so that the view starts at the stored zoom.
    i32 selection = ReadI32("CanvasZoomSelection", 100);
    if (Zoom_IsTableValue(selection)) zoom.selection = selection;
    // 11. The zoom view goes in front of the runtime's procedures.
    Zoom_Install(&zoom, engine);
    // 18. The interface kind comes with the project browser.
    TavikKinds_Register(nullptr);
    // 22.
    Editor_BuildCreationTable(d->creationTable);
    Window_SetIdleHook(TavikPlugin_Idle, nullptr);
    return 1;
}

void TavikPlugin_Idle(WINDOW*, void*) { Engine_Tick(TavikPlugin_Engine()); }

void TavikPlugin::OnExit()
{
    ENGINE* engine = TavikPlugin_Engine();
    WINDOW* design = Editor_Document.rootDesign;
    // 3.
    i32 size[2] = {i32(engine->width), i32(engine->height)};
    Mac_WritePrefData("TavikWidth", &size[0], 4);
    Mac_WritePrefData("TavikHeight", &size[1], 4);
    Mac_WritePrefData("CanvasZoomSelection", &zoom.selection, 4);
    // 7 before 6: the runtime's stop can only give the design window its
    // container filter back while the runtime's procedures are in place.
    Zoom_Uninstall(&zoom);
    // 6.
    Engine_ResetOscSocket(engine);
    Engine_RegisterBuiltins(engine);
    if (Window_IsWindow(design)) Window_SetLayer(design, 0, 0, 0);
    Engine_Stop(engine);
    Window_SetIdleHook(nullptr, nullptr);
}
