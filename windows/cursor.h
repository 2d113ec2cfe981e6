// CURSOR: one pointer (the mouse or a touch point). A cursor lives in exactly
// one list: the free list, the list of windowless cursors, or the cursor list
// of the window it is over or captured by.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct WINDOW;
struct CURSOR;

struct CURSORLIST : list<CURSORLIST, CURSOR> {};

enum : u32 {
    CURSOR_LEFT = 0x1,
    CURSOR_MIDDLE = 0x2,
    CURSOR_RIGHT = 0x4,
    CURSOR_NO_TRACKING = 0x2000,
    CURSOR_CAPTURED = 0x4000,
    CURSOR_INSIDE = 0x8000,
};

struct CURSORXFORM {
    float m[4]; // 2 x 2, identity (1, 0, 0, 1) at start-up
    u8 on;
};

struct CURSOR : element<CURSORLIST, CURSOR> {
    WINDOW* window; // the window under it or that captured it
    u32 flags;
    i32 x, y; // unscaled screen coordinates of its window
    i32 prevX, prevY;
    i32 screenX, screenY; // device pixels
    i32 prevScreenX, prevScreenY;
    u32 screenValid;
    u32 ownerTag;
    u32 ownerData;
    u32 shape; // 0..7
    u32 kind;  // 1: detached from its window when the left button goes up
    CURSORXFORM reserved[4];
};

// Record helpers (tracked blocks tagged '_CUR').
CURSOR* Cursor_Alloc();
void Cursor_Free(CURSOR* cursor);
void Cursor_Init(CURSOR* cursor);
void Cursor_ClearState(CURSOR* cursor);
CURSOR* Cursor_Detach(CURSOR* cursor);
void CursorList_Clear(CURSORLIST* list);
void Cursor_ReleaseCapture(CURSOR* cursor);
void Cursor_UpdateLocalPosition(CURSOR* cursor);
void Cursor_Refresh(CURSOR* cursor);
bool Cursor_IsCursor(const CURSOR* cursor);

// Stores the screen positions converted into a window's unscaled coordinates
// (as they are for a null window). Input routing owns it.
void Cursor_SetLocalPosition(CURSOR* cursor, WINDOW* window, int screenX, int screenY, int prevScreenX,
                             int prevScreenY);
