// The editor benchmarks' world: the engine world whose host is the root
// design window, with the interface and "LoadObject" kinds and the plug-in
// and alert answers of the editor fuzz targets.
#pragma once

#include "bench/project_world.h"
#include "editor/editor_document.h"
#include "editor/editor_object.h"
#include "editor/editor_plugin.h"
#include "fuzz/editor_fuzz_harness.h"

namespace editor_world {

struct EDITOR_WORLD : project_world::WORLD {
    EditorObject interfaceKind{"VONDINTERFACE"}, objectKind{"LoadObject"};
    editor_fuzz::AcceptPlugin plugin;
    EDITOR_WORLD()
    {
        Window_SetAutoId(host, 1);
        Mac_SetAlertHook(editor_fuzz::Answer);
        EDITOR_DOCUMENT* d = &Editor_Document;
        d->rootDesign = host;
        d->projectOpen = 0;
        d->projectPath.Clear();
        Undo_Clear(&d->history, 0);
        interfaceKind.container = 1;
        EditorObject_Register(&interfaceKind);
        EditorObject_Register(&objectKind);
        EditorPlugin_LinkTail(&d->plugins, &plugin);
    }
    ~EDITOR_WORLD()
    {
        EDITOR_DOCUMENT* d = &Editor_Document;
        Editor_ClearSelection();
        Window_DestroyChildren(host);
        Undo_Clear(&d->history, 0);
        EditorPlugin_Unlink(&plugin);
        for (EditorObject* k : {&interfaceKind, &objectKind})
            if (k->owner) List_UnlinkNode<EditorObjectList, EditorObject>(k);
        d->rootDesign = nullptr;
        d->lastObjectCreated = nullptr;
        d->projectPath.Clear();
        Mac_SetAlertHook(nullptr);
    }
};

} // namespace editor_world
