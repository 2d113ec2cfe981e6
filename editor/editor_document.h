// The open project as the editor core knows it: the one global document
// (history, paths, windows, selection, kinds and plug-ins), the link record on
// every design window listed in the project tree, the load callback that
// attaches those records while the window-tree reader builds windows, the
// selection rules and the title.
#pragma once

#include <map>
#include <vector>

#include "editor/editor_object.h"
#include "editor/editor_plugin.h"
#include "editor/undo_history.h"
#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;
struct EDITOR_DOCUMENT;

// Longest path kept; longer ones are refused with a message rather than cut.
constexpr int EDITOR_PATH_CAPACITY = 4096;
typedef cstring<EDITOR_PATH_CAPACITY> EDITOR_PATH;

// The project tree as the core drives it. The tree control installs its
// table; without one, records have no tree items. Items are opaque.
struct EDITOR_TREE {
    // A new item under parent (null: top level), without check box, or null.
    void* (*addItem)(WINDOW* tree, void* parent, const char* text, const char* openImage, const char* closedImage);
    // The item's data and the handler the tree calls when it deletes the item.
    void (*setItemData)(WINDOW* tree, void* item, void* data, void (*onDeleted)(void* item, void* data));
    void (*deleteItem)(WINDOW* tree, void* item);
    void (*setText)(WINDOW* tree, void* item, const char* text);
    // Selects or deselects without notification.
    void (*selectItem)(WINDOW* tree, void* item, int on);
    void (*clearSelection)(WINDOW* tree);
    void (*hideItem)(WINDOW* tree, void* item);
    void (*showItem)(WINDOW* tree, void* item);
};
void Editor_SetTree(const EDITOR_TREE* tree);
const EDITOR_TREE* Editor_GetTree();

// The inspectors, installed by their library; until then every call is a no-op.
struct EDITOR_INSPECTORS {
    void (*rebuild)(EDITOR_DOCUMENT* document); // the object inspector for the selection
    void (*refresh)();                          // every page of every selected record
};
void Editor_SetInspectors(const EDITOR_INSPECTORS* inspectors);
void Editor_RebuildInspector();
void Editor_RefreshInspector();
// While held (calls nest), rebuilds of the inspector are put off and made
// once when the last hold ends: a read that selects or deletes hundreds of
// windows would otherwise rebuild the pages of the whole selection for each.
void Editor_HoldInspector(bool hold);
// Calls the function once when the last hold ends, after the inspector's
// rebuild (asked for twice, still once); at once when nothing holds it.
void Editor_AfterInspectorHold(void (*call)());

// What the later shell supplies: the dock groups and context menus. Null entries do nothing.
struct EDITOR_SHELL {
    void (*showDockGroup)(u32 group);
    void (*showMenu)(const EDITOR_MENU_ENTRY* entries, int count, CURSOR* cursor);
    // Editing procedures of the canvas for object (1) or container (0) records.
    void (*installEditing)(WINDOW* window, u32 recordKind);
};
void Editor_SetShell(const EDITOR_SHELL* shell);
const EDITOR_SHELL* Editor_GetShell();

struct EditorWindowHandle {
    EDITOR_DOCUMENT* document;
    WINDOW* window;
    EditorObject* kind;
    void* treeItem;
    u32 selected;
    u32 childrenHidden;
    u32 dropHighlight;
    u32 recordKind; // 0 container, 1 object
    i32 workX, workY, workWidth, workHeight;
    i32 pressX, pressY;
    u32 panelCapacity; // 16
    u32 panelCount;
    WINDOW* panels[16];
};

struct EDITOR_DOCUMENT {
    UNDO_HISTORY history;
    EDITOR_PATH lastPath;
    EDITOR_PATH projectPath;
    u32 projectOpen = 0;
    WINDOW* mainWindow = nullptr;
    WINDOW* mainDock = nullptr;
    WINDOW* rootDesign = nullptr;
    WINDOW* projectPanel = nullptr;
    WINDOW* projectTree = nullptr;
    WINDOW* palettePanel = nullptr;
    WINDOW* creationTable = nullptr;
    u32 canvasDrag = 0;
    u32 liveMode = 0;
    u32 loadMode = 0; // 0 normal, 1 paste, 2 opening
    i32 copyOriginX = 0, copyOriginY = 0;
    i32 anchor = 0;
    u32 selectionCapacity = 1024;
    u32 selectionCount = 0;
    EditorWindowHandle* selection[1024] = {};
    u32 panelCapacity = 16;
    u32 panelCount = 0;
    WINDOW* panels[16] = {};
    EditorObjectList kinds;
    EditorPluginList plugins;
    std::map<u32, std::vector<EditorObject*>> kindsByCategory;
    WINDOW* lastObjectCreated = nullptr;

    EDITOR_DOCUMENT();
    ~EDITOR_DOCUMENT();
    EDITOR_DOCUMENT(const EDITOR_DOCUMENT&) = delete;
    EDITOR_DOCUMENT& operator=(const EDITOR_DOCUMENT&) = delete;
};

extern EDITOR_DOCUMENT Editor_Document;
extern EDITOR_PATH Editor_LastLibrary;
extern cstring<256> Editor_LastCreatedKind;
extern dstring Editor_TitleText;
extern dstring EditRedoText;
extern dstring EditUndoText;
extern cstring<16> Editor_PropParam;  // "PARAM"
extern cstring<16> Editor_PropPlugin; // "PLUGIN"
extern cstring<16> Editor_PropColor;  // "color"

EditorWindowHandle* EditorWindowHandle_New(EDITOR_DOCUMENT* document, WINDOW* window, EditorObject* kind,
                                           void* treeItem, u32 recordKind);
void EditorWindowHandle_Release(EditorWindowHandle* record);
void EditorWindowHandle_Free(EditorWindowHandle* record);
// Release then free: what a window's death or a DELETE does to its record.
void EditorWindowHandle_Discard(EditorWindowHandle* record);
void EditorWindowHandle_OnTreeItemDeleted(void* item, void* data);
// The data as a live record (a project-tree item's data), else null.
EditorWindowHandle* EditorWindowHandle_FromData(void* data);
// The record in the window's user-data word 0, checked; null when none.
EditorWindowHandle* Editor_GetHandle(WINDOW* window);

// 1 when it handled the window. The context points at the text's module version or is null.
int Editor_AttachLoadedWindow(WINDOW* window, void* context, int phase);
// The same as the window-tree reader's callback.
void Editor_LoadCallback(WINDOW* window, void* context, int phase);
void* Editor_WindowTreeItem(WINDOW* window);
// The interface the user sees (and a save marks as shown); null when none is.
WINDOW* Editor_ShownInterface(EDITOR_DOCUMENT* document);
void Editor_Select(WINDOW* window, int exclusive);
void Editor_SetSelected(WINDOW* window, int on);
void Editor_ClearSelection();
int Editor_SelectionIsOneGroup();
// The anchor entry (entry 0 below 1, the last at or past the count); null when empty.
EditorWindowHandle* Editor_AnchorEntry();
void Editor_SetLiveMode(int on);
void Editor_UpdateTitle();
void Editor_FreeMemory(void* block);

// The undo and redo buttons' state as the title update leaves it (the shell
// mirrors it onto its toolbar).
struct EDITOR_HISTORY_BUTTONS {
    u8 undoEnabled, redoEnabled;
    cstring<256> undoHint, redoHint;
};
extern EDITOR_HISTORY_BUTTONS Editor_HistoryButtons;
