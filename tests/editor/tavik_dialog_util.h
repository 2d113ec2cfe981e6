// What the tests of the plug-in's dialogs share: modal loops that run without
// platform events or rendering, and the newest entry of the undo history.
#pragma once

#include <string>

#include "editor/editor_document.h"
#include "foundation/start.h"

// While it lives, the main-loop step takes no platform events and renders
// nothing, so a dialog's loop runs its idle hook and step until the dialog
// ends it. Restores the layers when it goes.
struct MODAL_PUMP {
    SYS_LAYERS saved = *Sys_GetLayers();

    MODAL_PUMP()
    {
        Sys_GetLayers()->pumpEvents = [] { return 1; };
        Sys_GetLayers()->renderFrame = [](int) {};
        Sys_GetLayers()->fileSystemPoll = [] {};
    }
    ~MODAL_PUMP() { *Sys_GetLayers() = saved; }
    MODAL_PUMP(const MODAL_PUMP&) = delete;
    MODAL_PUMP& operator=(const MODAL_PUMP&) = delete;
};

// The label and redo text of the last committed edit ("" when none).
inline std::string UndoTop_Label()
{
    UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
    return e ? e->label.text : "";
}
inline std::string UndoTop_Redo()
{
    UNDO_ENTRY* e = Undo_TopUndo(&Editor_Document.history);
    return e ? e->redo.text : "";
}
