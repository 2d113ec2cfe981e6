// Pointer input: cursors from a pool of 64, hit testing, routing with enter,
// leave and highlight messages, capture, and delivery of pointer messages that
// bubble up to the ancestors until one handles them.
//
// Result convention of pointer messages: above 0 handled, 0 not handled (the
// parent gets it), below 0 handled and the cursor is routed again (the message
// goes on to the window now under it).
#pragma once

#include "foundation/base.h"
#include "windows/cursor.h"
#include "render/gfx.h"

struct WINDOW;

constexpr int CURSOR_POOL_SIZE = 64;

// Button bits of Cursor_SetButtons: CURSOR_LEFT, CURSOR_MIDDLE, CURSOR_RIGHT
// and this one, which makes a left press a double click.
enum : u32 {
    CURSOR_DOUBLECLICK = 0x8,
};

// The pool (Window_Init and Window_Shutdown): 64 records on the free list.
int Cursor_CreatePool();
void Cursor_DestroyPool();

// Takes a cursor from the free list; null when all 64 are in use.
CURSOR* Cursor_Acquire(int x, int y, u32 buttons, u32 kind);
// Lifts the left button, un-highlights and returns the cursor to the free list.
void Cursor_Release(CURSOR* cursor);
void Cursor_MoveTo(CURSOR* cursor, int screenX, int screenY);
// Presses the first requested button (left, middle, right) that is not down,
// or, with none requested, lifts the first one that is down.
void Cursor_SetButtons(CURSOR* cursor, u32 buttons);
// Re-evaluates the window under the cursor.
void Cursor_Route(CURSOR* cursor);
// Captures the cursor for a window (null: the window it is in).
void Cursor_Capture(CURSOR* cursor, WINDOW* window);
void Window_ReleaseCapture(WINDOW* window);
int Window_HasCapture(WINDOW* window);
// Delivers a pointer message at a screen point, bubbling to the ancestors.
long Window_SendCursorMessage(WINDOW* window, int message, CURSOR* cursor, int screenX, int screenY);

// True for a cursor that is in use (not on the free list).
bool Cursor_IsActive(const CURSOR* cursor);

// Accessors: 0 for a null or foreign argument.
int Cursor_GetX(CURSOR* cursor);
int Cursor_GetY(CURSOR* cursor);
int Cursor_GetPrevX(CURSOR* cursor);
int Cursor_GetPrevY(CURSOR* cursor);
int Cursor_GetScreenX(CURSOR* cursor);
int Cursor_GetScreenY(CURSOR* cursor);
u32 Cursor_GetFlags(CURSOR* cursor);
WINDOW* Cursor_GetWindow(CURSOR* cursor);
int Cursor_IsCaptured(CURSOR* cursor);
u32 Cursor_GetOwnerTag(CURSOR* cursor);
void Cursor_SetOwnerTag(CURSOR* cursor, u32 tag);
u32 Cursor_GetOwnerData(CURSOR* cursor);
void Cursor_SetOwnerData(CURSOR* cursor, u32 data);
u32 Cursor_GetShape(CURSOR* cursor);
// Stores the shape and shows it through the host.
void Cursor_SetShape(CURSOR* cursor, u32 shape);
// On clears CURSOR_NO_TRACKING, off sets it (routing then does nothing).
void Cursor_SetTracking(CURSOR* cursor, int on);
CURSOR* Cursor_GetPrev(CURSOR* cursor);
CURSOR* Cursor_GetNext(CURSOR* cursor);
CURSOR* Window_GetFirstCursor(WINDOW* window);
CURSOR* Window_GetLastCursor(WINDOW* window);
CURSOR* Cursor_GetMouse();
u32 Cursor_GetLastMoveTime();

// Hit testing: the deepest visible, enabled window under a device point.
WINDOW* Window_HitTest(WINDOW* window, int screenX, int screenY);
WINDOW* Window_HitTestScreen(int screenX, int screenY);
// The window under the cursor's device point: what its routing just found when
// it has not moved since (a pointer message is delivered right after the
// routing), else hit-tested again.
WINDOW* Cursor_GetWindowUnder(CURSOR* cursor);
// Like Window_HitTest (from the root when null), but null for the start window.
WINDOW* Window_ChildFromPoint(WINDOW* window, int screenX, int screenY);
// Smallest rectangle (parent coordinates) holding every child; zeros without children.
void Window_GetChildrenBounds(WINDOW* window, GFXRECT* out);

// Destruction hands the window's cursors to its parent.
void Cursor_HandOver(WINDOW* window);
