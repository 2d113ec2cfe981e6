// The project browser: the product plug-in keeps the editor's project tree in
// step with the runtime. The runtime reports every interface, tab, object,
// alias, expression, custom MIDI record, script and resource it adds, changes
// or is about to remove through the engine's change hooks; each hook keeps the
// entity's item (text, images, check box, parent) and the ERRORS list. The
// browser also loads the plug-in's icons, builds the fixed roots ("Project",
// "Resources", "Internal") and the plug-in's toolbar and panel buttons.
#pragma once

#include "foundation/base.h"

struct WINDOW;
struct OBJECT;
struct VARIABLE;
struct CUSTOMMIDI;
struct SCRIPT;
struct ProjectResource;
struct ENGINE;
struct BITMAP;
struct RESOURCE_ENTRY;
struct EditorWindowHandle;
struct TREEITEM;

// ---- Icons -----------------------------------------------------------------------------------

// Acquires every "tavikplugin/..." image one by one and keeps it for the run. A
// name that yields no bitmap is logged and stays empty; the others still load.
// Returns how many names were missing.
int TavikPlugin_LoadIcons();
// Drops the kept images (at exit, before the resource manager goes away).
void TavikPlugin_ReleaseIcons();
// The kept image of a full name ("tavikplugin/vond_param"), not counted; null
// when it was not loaded or is not one of the plug-in's images.
RESOURCE_ENTRY* TavikPlugin_Icon(const char* name);

// ---- Roots, toolbar and hooks ----------------------------------------------------------------

// Sets the tree's compare callback and adds "Project" (with "Resources") and
// "Internal" with the script engine's built-in functions by category. A
// function's entry (kind ParserHelpObject) carries its help text (the
// registration's static prototype, or null) as data: the built-in symbols
// themselves are replaced whenever a new project begins.
void TavikPlugin_BuildProjectRoots(WINDOW* tree);
// The record of the "Project" root: its window is the runtime's root object.
EditorWindowHandle* TavikPlugin_ProjectRecord();
// Forgets the record's window and tree item (at exit, before both go).
void TavikPlugin_ClearProjectRecord();
// The roots as built (null before).
TREEITEM* TavikPlugin_ProjectItem();
TREEITEM* TavikPlugin_ResourcesItem();
TREEITEM* TavikPlugin_InternalItem();

// The 'conn', 'sync', 'mmap' buttons and the 'size' and 'zoom' combos on the
// main window; the five creation buttons on the project panel.
void TavikPlugin_BuildToolbar(WINDOW* mainWindow, WINDOW* projectPanel);

// Puts the ten hooks into the engine's hook slots (context: the engine), and
// takes them out again.
void TavikPlugin_InstallHooks(ENGINE* engine);
void TavikPlugin_RemoveHooks(ENGINE* engine);

// The hooks; removed is 1 when the entity is about to go, 0 when it was added
// or changed.
void TavikPlugin_InterfaceHook(WINDOW* interface, void* context, long removed, ENGINE* engine);
void TavikPlugin_TabHook(WINDOW* tab, void* context, long removed, ENGINE* engine);
void TavikPlugin_ObjectHook(OBJECT* object, void* context, long removed, long b, long c);
void TavikPlugin_AliasHook(WINDOW* alias, void* context, long removed, ENGINE* engine);
void TavikPlugin_VariableHook(VARIABLE* variable, void* context, long removed);
void TavikPlugin_MidiHook(CUSTOMMIDI* record, void* context, long removed);
void TavikPlugin_ScriptHook(SCRIPT* script, void* context, long removed);
void TavikPlugin_ResourceHook(ProjectResource* resource, void* context, long removed);
void TavikPlugin_CurrentInterfaceHook(WINDOW* interface);
void TavikPlugin_TriggerRuleHook(void* context);

// The project-tree item of an expression, custom MIDI record, script or
// resource (the back link), null when it has none.
TREEITEM* ProjectBrowser_ItemOf(const void* entity);

// ---- Sort order ------------------------------------------------------------------------------

// The rank of an item image: parameters 1, built-in variables 2, expressions 3,
// functions 4, MIDI and scripts 5, containers 6, objects 7, the project 8, the
// internal folders 9, anything else 0.
int ProjectTree_SortRank(BITMAP* image);
// The trees' compare callback: by rank of the first image, then natural order
// of the texts.
int ProjectTree_Compare(const char* textA, const char* textB, u64 dataA, u64 dataB, BITMAP* imageA, BITMAP* imageB);
