// The "ERRORS" panel: a tab beside "PROJECT" listing every expression and
// script whose code does not compile, by its dotted scope path. The browser's
// hooks keep the list; the titles show the count ("PROJECT <!>",
// "ERRORS (%d)").
#pragma once

#include "foundation/base.h"

struct WINDOW;
struct TREEITEM;
class EditorObject;

// The "ERRORS" frame with its tree (id 100), docked beside the project panel.
WINDOW* TavikPlugin_CreateErrorsPanel(WINDOW* mainDock, WINDOW* projectPanel);
// The frame's procedure: selecting an entry selects its expression or
// script, opening it edits it.
long ErrorsPanel_Message(WINDOW* frame, int message, long a, long b, long c);

// Adds or updates the entry of an entity in error (path, image name, kind),
// or deletes it when inError is 0. The titles follow.
void ErrorsPanel_Update(const void* entity, int inError, const char* path, const char* image, EditorObject* kind);
// Entries listed; the entry of an entity or null.
int ErrorsPanel_Count();
TREEITEM* ErrorsPanel_Find(const void* entity);
