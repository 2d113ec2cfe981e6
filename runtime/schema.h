// Schema versions of project and module texts: finding them, refusing texts
// newer than this engine understands, and the one migration older texts get
// (the children of locked containers are enabled).
#pragma once

#include "foundation/base.h"

struct ENGINE;
struct WINDOW;
struct XML_TAG;

// The version this engine writes and reads (ENGINE_DEFAULT_SCHEMA).
constexpr i32 SCHEMA_VERSION_CURRENT = 5800;

// The version attribute of the first MODULE element (0 without one), or -1
// when the text holds no "<MODULE", does not parse or opens no MODULE.
i32 Project_ReadModuleVersion(const char* text);
// The version a project reader ends with after reading the text from version
// start: each PROJECT element outside the WINDOW elements, in text order,
// through Project_TakeVersion (up to a parse error, as the reader stops
// there). -1 when the text has no such element.
i32 Project_ReadProjectVersion(const char* text, u32 start = 0);
// What a PROJECT element leaves as the schema version: its version attribute
// (taken from the tag, clamped to 0 .. 2147483647), else previous. An old
// version (5399 and below) turns the backslash escapes of the rest of the
// parse off, as such texts were written without them.
u32 Project_TakeVersion(XML_TAG* tag, u32 previous);

// A window created while a module of the version is read: 0 (last error set)
// when the version is newer than this engine's; 1 otherwise, after enabling
// the window of an old module when its parent is a locked container.
int Module_CheckSchema(WINDOW* window, i32 version);
// After a project was read: 0 (last error set, nothing migrated) when its
// version is newer; otherwise the locked containers of an old project get
// their children enabled and the engine's version becomes current; 1.
int Project_CheckSchema(ENGINE* engine);
// A text about to be read from a peer or a file by a reader now at version
// start: 0, with the last error set, when its MODULE version or the PROJECT
// version the reader would end with is newer than this engine's; else 1.
// module receives the module version (-1 without one).
int Schema_CheckText(const char* text, i32* module, u32 start);

// The outermost locked container at or above the window (itself included).
WINDOW* Object_FindTopmostMarked(WINDOW* window);

// The window-tree reader's per-window callback for texts from a peer; the
// context is the module version (intptr_t). Runs the module check for kind
// 0, then the engine's window-loaded callback.
void Engine_OnLoadWindow(WINDOW* window, void* context, int kind);
