// Object creation and the project panel: the palette of kinds (drag one onto
// the canvas, or double-click it), the modal "Create Object" dialog, and the
// project panel whose tree turns notifications into calls of each item's
// kind and offers copy, cut, delete, duplicate and rename on tree items.
#pragma once

#include "editor/canvas.h"
#include "editor/editor_document.h"
#include "foundation/base.h"

struct WINDOW;
class EditorObject;

// The control id of the palette's table and of the project tree.
constexpr i32 CREATION_TABLE_ID = 100;
constexpr i32 PROJECT_TREE_ID = 100;
constexpr int CREATION_SECTIONS = 6;
// Section titles in the order of the category numbers 0 to 5.
extern const char* const CreationPalette_SectionTitles[CREATION_SECTIONS];

// The palette panel ("Palette"): creates its table on MSG_INIT, starts a drag
// of a row's kind, creates the kind at (20, 20) on a double-click.
long CreationPalette_Message(WINDOW* panel, int message, long a, long b, long c);
// Fills the creation table: one section per category, one row per kind of
// the document's category map, keyed by class name.
void Editor_BuildCreationTable(WINDOW* table);

// The project panel ("PROJECT"): creates its 'nobj' button and the project
// tree on MSG_INIT; tree notifications and the commands 'copy', 'cut ',
// 'del ', 'dupl', 'nobj', 'past', 'rena' and plug-in buttons.
long ProjectPanel_Message(WINDOW* panel, int message, long a, long b, long c);
// The core's project-tree table over the TREE control (installed by the
// project panel when it creates its tree).
extern const EDITOR_TREE ProjectTree_Table;

// The "Create Object" dialog's name field and kind list.
constexpr i32 CREATE_OBJECT_NAME_ID = 10;
constexpr i32 CREATE_OBJECT_KINDS_ID = 11;
// The "Create Object" dialog's procedure.
long CreateObject_Message(WINDOW* dialog, int message, long a, long b, long c);
// Opens the dialog under the main window and runs it (the 'nobj' command).
void Editor_RunCreateObjectDialog();
// Forgets the dialog's remembered rectangle (a new run starts centred).
void CreateObject_ForgetRectangle();

// The container a new object goes into: the anchor of the selection (the root
// design window when nothing is selected) walked up to the first window that
// numbers its children itself, else the root design window.
WINDOW* Editor_FindCreationTarget();
// Builds the kind's creation at (x, y) in target and commits it as "Create
// Object" with load mode 1; the new object then gets OnAutoMap and OnSelect,
// but only when the commit was recorded and its window lives with a record.
// 0 when the kind wrote nothing (the project is unchanged).
int Editor_CreateObject(EditorObject* kind, const char* name, WINDOW* target, i32 x, i32 y);

// A palette drag carries the canvas's drag record (editor/canvas.h) of type
// EDITOR_DRAG_OBJECT with the kind.
