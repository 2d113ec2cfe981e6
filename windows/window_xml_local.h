// Helpers shared by the window-tree XML writer, reader and edits.
#pragma once

#include "foundation/str.h"
#include "windows/window_xml.h"

// Characters written with a backslash before them inside a text value.
#define WINDOW_XML_ESCAPES "\"\\"

// Names of the attributes the reader takes, built once.
struct WINDOW_XML_NAMES {
    cstring<16> cls, text, x, y, z, width, height, id, state, group, font, deltaX, deltaY;
};
const WINDOW_XML_NAMES& WindowXml_Names();

// The name of the window's class prototype, "" for a plain window.
const char* WindowXml_ClassName(WINDOW* window);

// Stops the read: the reason goes to the last error, and every later event is
// passed over.
void WindowXml_Fail(WINDOW_XML_READER* reader, const char* reason);

// Adds the inverse of one edit to the read's undo text. The inverses of one
// read go last-first, so that edits which depend on each other (renaming a
// window and then its child, two ids traded) are undone in the right order.
void WindowXml_AddUndo(WINDOW_XML_READER* reader, const string* fragment);

// Writes the path of window relative to the read parent for an undo text and
// returns its depth; -1, with the read stopped, when no undo text read there
// could name the window, or a level of the path would find another window.
int WindowXml_WriteUndoPath(WINDOW_XML_READER* reader, WINDOW* window, string* out);

// True when a WINDOW element with this class, text and id, read below the
// window's parent, would find window itself once it answers with that text
// and id: it is of the class and no sibling before it matches. An edit checks
// this before it renames a window, so that its undo can name it.
bool WindowXml_NamesWindow(WINDOW* window, const char* className, const string* text, u32 id);

// The reason given when an edit's undo text could not tell the edited window
// from its siblings.
#define WINDOW_XML_UNNAMEABLE "Edit cannot be undone: window cannot be told apart from its siblings"

// The class prototype named name (ASCII case ignored, cut to 15 characters),
// or null.
WINDOW* WindowXml_FindClass(const char* name);
// True when both texts hold the same bytes (null reads as empty).
bool WindowXml_SameText(const string* a, const string* b);

// Window_FindChildByClass for a read: below a parent with many children it
// looks the element up in the read's index of that parent (built on first
// use) instead of walking the siblings. Finds what the walk finds.
WINDOW* WindowXml_FindChild(WINDOW_XML_READER* reader, WINDOW* parent, const char* className, const string* text,
                            u32 id);
// Forgets the index of parent after an edit of the read changed a child's
// text, id or place.
void WindowXml_DropIndex(WINDOW_XML_READER* reader, WINDOW* parent);
// Window_Destroy for a window named inside a DELETE, keeping its parent's
// index good.
void WindowXml_DestroyChild(WINDOW_XML_READER* reader, WINDOW* window);
// Frees the read's indexes.
void WindowXml_FreeIndex(WINDOW_XML_READER* reader);
