// The product plug-in: it turns the generic editor into the editor of Tavik
// projects. At start-up it starts the embedded runtime on the design canvas,
// registers the object kinds and installs the idle hook that runs the
// runtime once per loop step; at shutdown it writes its preferences and stops
// the runtime. Its project hooks keep the runtime in step with the document.
#pragma once

#include "editor/editor_plugin.h"
#include "editor/tavik/zoom.h"
#include "foundation/geometry.h"
#include "windows/window.h"

struct ENGINE;

class TavikPlugin : public EditorPlugin {
public:
    // The colour of an expression text that does not compile.
    COLOR expressionErrorColor = 0;
    // The canvas zoom and its selection ("Fit" or a percentage).
    CANVAS_ZOOM zoom;
    // The design window's message procedure before the runtime started (the
    // container filter); the zoom keeps the runtime's.
    WINDOW_MESSAGEPROC designMessageBeforeEngine = nullptr;

    u32 OnInit() override;
    void OnExit() override;
    void OnNewProject() override;
    void OnBeforeLoad() override;
    void OnAfterLoad() override;
    u32 OnAction(const char* text) override;
    void OnSave() override;
    u32 OnKeyDown(long key, long repeat) override;
};

extern TavikPlugin Tavik_Plugin;

// The idle hook: one runtime frame per loop step.
void TavikPlugin_Idle(WINDOW* window, void* context);

// The runtime the plug-in drives (the program-wide engine).
ENGINE* TavikPlugin_Engine();
// Title step: the runtime's project title is the document's file name
// without folder and extension.
void TavikPlugin_UpdateTitle();
