// The product plug-in's project hooks, without a device: the runtime follows
// every new, loaded, saved and edited project.
#include "editor/editor_document.h"
#include "editor/editor_path.h"
#include "editor/tavik/plugin.h"
#include "runtime/afterload.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/schema.h"

void TavikPlugin_UpdateTitle()
{
    ENGINE* engine = TavikPlugin_Engine();
    const EDITOR_PATH& path = Editor_Document.projectPath;
    cstring<256> title;
    title.Assign(path.length ? EditorPath_FileName(path.text) : "");
    for (i32 i = i32(title.length) - 1; i > 0; i--) {
        if (title.text[i] != '.') continue;
        title.text[i] = 0;
        title.length = u32(i);
        break;
    }
    engine->title.Assign(title.text);
}

void TavikPlugin::OnNewProject()
{
    ENGINE* engine = TavikPlugin_Engine();
    Engine_ResetOscSocket(engine);
    Engine_RegisterBuiltins(engine);
    TavikPlugin_UpdateTitle();
    engine->schemaVersion = ENGINE_DEFAULT_SCHEMA;
    Zoom_Apply(&zoom);
}

void TavikPlugin::OnBeforeLoad() { TavikPlugin_Engine()->schemaVersion = 0; }

void TavikPlugin::OnAfterLoad()
{
    ENGINE* engine = TavikPlugin_Engine();
    Project_CheckSchema(engine);
    Engine_RecompileAll(engine);
    Engine_NotifyAllChanged(engine);
    Engine_RelinkAliases(engine);
    Engine_RunLoadScripts(engine);
    Engine_ShowCurrentInterface(engine);
    TavikPlugin_UpdateTitle();
    if (WINDOW* current = engine->currentInterface; Window_IsWindow(current)) {
        Editor_Select(current, 1);
        Engine_SelectInterface(engine, current, 0);
    }
    Zoom_Apply(&zoom);
}

void TavikPlugin::OnSave() { TavikPlugin_UpdateTitle(); }

u32 TavikPlugin::OnAction(const char*)
{
    ENGINE* engine = TavikPlugin_Engine();
    Engine_NotifyAllChanged(engine);
    Engine_RecompileAll(engine);
    Engine_RelinkAliases(engine);
    Engine_RunLoadScripts(engine);
    Engine_ShowCurrentInterface(engine);
    Engine_SendCurrentInterface(engine);
    TavikPlugin_UpdateTitle();
    Zoom_Apply(&zoom);
    return 1;
}

u32 TavikPlugin::OnKeyDown(long key, long) { return u32(Zoom_HandleKey(&zoom, key)); }
