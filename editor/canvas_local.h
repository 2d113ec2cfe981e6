// What the canvas files share: the editing state beside the document's drag
// state, the pointer and key tests and the coordinate conversions.
#pragma once

#include "editor/canvas.h"
#include "editor/editor_document.h"
#include "foundation/keys.h"
#include "windows/input.h"
#include "windows/window.h"

struct CANVAS_STATE {
    u32 pendingMode = 0;          // what a press becomes once the pointer moved far enough
    i32 hoverZone = -1;           // the handle last found under the pointer
    WINDOW* dragWindow = nullptr; // the window whose press started the drag
    CURSOR* dragCursor = nullptr;
};
extern CANVAS_STATE Canvas_State;

inline bool Canvas_Key(u32 code) { return Sys_IsKeyDown(code); }
inline bool Canvas_Owned(CURSOR* c) { return Cursor_IsActive(c) && Cursor_GetOwnerTag(c) == EDITOR_CURSOR_OWNER; }
// Owned by somebody other than the editor.
inline bool Canvas_OwnedByOther(CURSOR* c)
{
    return Cursor_IsActive(c) && Cursor_GetOwnerTag(c) != 0 && Cursor_GetOwnerTag(c) != EDITOR_CURSOR_OWNER;
}
inline bool Canvas_Captured(CURSOR* c) { return Cursor_IsActive(c) && Cursor_IsCaptured(c); }
inline bool Canvas_IsArrow(long key) { return key >= 264 && key <= 267; }

// A device point in the coordinates of the container's children (their rects').
void Canvas_DeviceToChildren(WINDOW* container, int deviceX, int deviceY, int* x, int* y);
// The pointer in the coordinates of the container's children.
void Canvas_PointerInChildren(WINDOW* container, CURSOR* cursor, int* x, int* y);
// The screen scale a handle or a threshold is measured at.
float Canvas_Scale(WINDOW* window);
// Inside a locked container.
bool Canvas_InLockedContainer(WINDOW* window);

void Canvas_Claim(CURSOR* cursor, WINDOW* window);
void Canvas_Unclaim(CURSOR* cursor);

// Rubber bands (the band is the container record's working rectangle).
void Canvas_StartBand(EditorWindowHandle* record, CURSOR* cursor);
void Canvas_UpdateBand(EditorWindowHandle* record, CURSOR* cursor);
void Canvas_RemoveBand(EditorWindowHandle* record);
// Selects the caught children (without clearing); the number newly selected.
int Canvas_CatchBand(EditorWindowHandle* record);
// Escape: restores a move or resize and ends any drag; 1 when there was one.
int Canvas_Cancel(EditorWindowHandle* record, CURSOR* cursor);

// Drags and drops of both filters.
long Canvas_DragEnter(WINDOW* window, EditorWindowHandle* record, long data, bool container);
long Canvas_DragLeave(WINDOW* window, EditorWindowHandle* record);
long Canvas_Drop(WINDOW* window, EditorWindowHandle* record, long data, int x, int y, bool container);

void Canvas_RefreshGeometry();
