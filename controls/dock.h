// DOCK: arranges child windows in rows, columns and tabbed groups (see
// dock_area.h), with draggable splitters and tabs. A dock without a parent
// is a floating dock with a border and a title strip. A docked window is a
// child of its dock and carries the property "DOCK" naming its leaf.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// Message a dock sends itself after a tab click (a = the tab's window).
constexpr int MSG_DOCK_TAB_CLICKED = 0xF00A;

// Registers the DOCK class (tab bar height from "api/dock_corner").
void Dock_Register();
WINDOW* Dock_New();
void Dock_Delete(WINDOW* dock);
long Dock_Message(WINDOW* dock, int message, long a, long b, long c);
int Dock_Redraw(WINDOW* dock, int width, int height);
// The overlay painter of a tab drag: a frame around the drop preview.
int Dock_PaintDropPreview(WINDOW* dock, int width, int height);

// Docks window beside target (a DOCK, whose first group is the target, or a
// docked window, whose group is) on the side (2 into, 4-7 left, right, above,
// below). size >= 0 gives the new group that width or height. Refused for the
// dock itself, an ancestor of it and top-level windows.
void Dock_DockWindowBeside(WINDOW* target, WINDOW* window, int side, int size, u32 flags);
// The same at a point of the dock, the target found by the drop hit test.
void Dock_DockWindowAt(WINDOW* dock, WINDOW* window, int x, int y, u32 flags);
void Dock_ActivateWindow(WINDOW* window);
void Dock_SetActiveWindow(WINDOW* dock, WINDOW* window);
void Dock_SetWindowFlags(WINDOW* window, u32 flags);
void Dock_SetWindowGroup(WINDOW* window, int group);
void Dock_SetWindowTitle(WINDOW* window, const char* title);
void Dock_ShowGroup(WINDOW* dock, int group);
void Dock_SetStyle(WINDOW* dock, u32 style);

struct DOCKAREA;
// True when a leaf with the group number inside a group of the chain (and
// below) has a visible window.
bool Dock_IsGroupVisible(DOCKAREA* first, int group);
// In every group of the chain (and below) activates the leaf of that group
// number with the highest activation stamp (the first on ties).
void Dock_ActivateGroup(DOCKAREA* first, int group);
// The program-wide activation counter, incremented by each tab click.
i32 Dock_NextActivationStamp();
