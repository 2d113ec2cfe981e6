// The editor's main window: its toolbar and docked panels, and its message
// procedure, which is the command dispatcher of the whole editor (toolbar
// buttons, commands from panels, shortcuts, documents opened or dropped and
// the close request).
#pragma once

#include "editor/editor_bitmaps.h"
#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;
struct RESOURCE_ENTRY;

long CreateMainDock_NewImpl(WINDOW* window, int message, long a, long b, long c);

// The editor's bitmaps in load order ("editor/new_off" first); the toolbar and
// the inspector take them from here.
extern RESOURCE_ENTRY* Editor_Bitmaps[EDITOR_BITMAP_COUNT];
RESOURCE_ENTRY* Editor_Bitmap(const char* name);

// The main window's ground, which the toolbar's pictures are drawn for.
constexpr u32 EDITOR_GROUND = 0x111111;

// The toolbar's eleven buttons: id, images and hint.
struct EDITOR_TOOL {
    u32 id;
    const char* off;
    const char* on;
    u32 gapBefore; // pixels after the previous button's right edge
};
constexpr int EDITOR_TOOL_COUNT = 11;
extern const EDITOR_TOOL Editor_Tools[EDITOR_TOOL_COUNT];
// The hint of a toolbar button ("" for undo and redo, which the title update sets).
void Editor_ToolHint(u32 id, string* out);
// Export, Copy and Cut are enabled while something is selected.
void Editor_UpdateSelectionButtons();
// Mirrors the undo and redo state the title update computed onto the toolbar.
void Editor_UpdateHistoryButtons();
// Opens (".vdml", ".xml") or imports (".vdlib") a document by its extension,
// ASCII case ignored; 0 for anything else.
int Editor_OpenDocument(const char* path);
