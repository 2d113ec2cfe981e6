// The pool of 64 cursors: acquisition, release, accessors.
#include "foundation/mem.h"
#include "foundation/clock.h"
#include "host/oswindow.h"
#include "windows/input.h"
#include "windows/window.h"

// Set only by a move that survives routing; read by Cursor_GetLastMoveTime.
static u32 s_lastMoveTime;

static CURSORLIST* FreeList() { return &Window_Globals.spare; }

// Active means the tag check passes and the cursor is on any list but the free list: the
// windowless list or a window's cursor list.
bool Cursor_IsActive(const CURSOR* cursor) { return Cursor_IsCursor(cursor) && cursor->owner != FreeList(); }

int Cursor_CreatePool()
{
    for (int i = 0; i < CURSOR_POOL_SIZE; i++) {
        CURSOR* c = Cursor_Alloc();
        // On a failed allocation it reports 0; the cursors already appended stay in the free list.
        if (!c) return 0;
        List_Append<CURSORLIST, CURSOR>(FreeList(), c);
    }
    return 1;
}

void Cursor_DestroyPool()
{
    // Freed rather than kept: a restarted window system makes a fresh pool of
    // 64, and pointers kept by components are refused by the tag check.
    CursorList_Clear(FreeList());
}

CURSOR* Cursor_Acquire(int x, int y, u32 buttons, u32 kind)
{
    CURSOR* c = FreeList()->first;
    // An empty pool gives no cursor.
    if (!c) return nullptr;
    List_UnlinkNode<CURSORLIST, CURSOR>(c);
    Cursor_ClearState(c);
    c->x = c->prevX = c->screenX = c->prevScreenX = x;
    c->y = c->prevY = c->screenY = c->prevScreenY = y;
    c->screenValid = 1;
    c->kind = kind;
    // Parked on the windowless list first, so the cursor counts as active before buttons and
    // routing run.
    List_Prepend<CURSORLIST, CURSOR>(&Window_Globals.windowless, c);
    if (buttons) {
        Cursor_SetButtons(c, buttons);
        // Setting buttons or moving can run handlers that release the cursor; these checks then
        // return null instead of a cursor already back on the free list.
        if (!Cursor_IsActive(c)) return nullptr;
    }
    Cursor_MoveTo(c, x, y);
    return Cursor_IsActive(c) ? c : nullptr;
}

void Cursor_Release(CURSOR* cursor)
{
    if (!Cursor_IsActive(cursor)) return;
    // The left button is let go through Cursor_SetButtons first, then the window under it gets
    // MSG_HIGHLIGHT with zeros; after each step a handler may already have released the cursor,
    // and the check stops a second return to the free list.
    if (cursor->flags & CURSOR_LEFT) {
        Cursor_SetButtons(cursor, 0);
        if (!Cursor_IsActive(cursor)) return;
    }
    if (WINDOW* w = cursor->window) {
        Window_SendMessage(w, MSG_HIGHLIGHT, 0, 0, 0);
        if (!Cursor_IsActive(cursor)) return;
    }
    List_UnlinkNode<CURSORLIST, CURSOR>(cursor);
    Cursor_ClearState(cursor);
    List_Append<CURSORLIST, CURSOR>(FreeList(), cursor);
}

void Cursor_MoveTo(CURSOR* cursor, int screenX, int screenY)
{
    if (!Cursor_IsActive(cursor)) return;
    cursor->prevScreenX = cursor->screenX;
    cursor->prevScreenY = cursor->screenY;
    cursor->screenX = screenX;
    cursor->screenY = screenY;
    cursor->screenValid = 1;
    // Routing runs before the move message, so cursor->window is the window after the move; a
    // cursor released during routing gets no message and leaves the move time unchanged.
    Cursor_Route(cursor);
    if (!Cursor_IsActive(cursor)) return;
    s_lastMoveTime = Mac_GetMilliseconds();
    if (cursor->window) Window_SendCursorMessage(cursor->window, MSG_MOUSEMOVE, cursor, screenX, screenY);
}

// ---- Accessors -----------------------------------------------------------------------

int Cursor_GetX(CURSOR* c) { return Cursor_IsCursor(c) ? c->x : 0; }

int Cursor_GetY(CURSOR* c) { return Cursor_IsCursor(c) ? c->y : 0; }

int Cursor_GetPrevX(CURSOR* c) { return Cursor_IsCursor(c) ? c->prevX : 0; }

int Cursor_GetPrevY(CURSOR* c) { return Cursor_IsCursor(c) ? c->prevY : 0; }

static int ToScreen(int v, float scale, float offset)
{
    // Rounds half away from zero: v 3, scale 1.5, offset 0 gives 4.5 and then 5; v -3 gives -4.5
    // and then -5, where a plain int() would truncate toward zero.
    float d = v * scale + offset;
    return int(d + (d < 0 ? -0.5f : 0.5f));
}

int Cursor_GetScreenX(CURSOR* c)
{
    if (!Cursor_IsCursor(c)) return 0;
    // A stored device position wins; otherwise the local position is mapped through its window's
    // scale and offset, and with no valid window the local value is returned as is.
    if (c->screenValid) return c->screenX;
    if (Window_IsWindow(c->window)) return ToScreen(c->x, c->window->scale, c->window->screenOffsetX);
    return c->x;
}

int Cursor_GetScreenY(CURSOR* c)
{
    if (!Cursor_IsCursor(c)) return 0;
    if (c->screenValid) return c->screenY;
    if (Window_IsWindow(c->window)) return ToScreen(c->y, c->window->scale, c->window->screenOffsetY);
    return c->y;
}

u32 Cursor_GetFlags(CURSOR* c) { return Cursor_IsCursor(c) ? c->flags : 0; }

WINDOW* Cursor_GetWindow(CURSOR* c) { return Cursor_IsCursor(c) ? c->window : nullptr; }

int Cursor_IsCaptured(CURSOR* c) { return Cursor_IsCursor(c) && (c->flags & CURSOR_CAPTURED) ? 1 : 0; }

u32 Cursor_GetOwnerTag(CURSOR* c) { return Cursor_IsCursor(c) ? c->ownerTag : 0; }

void Cursor_SetOwnerTag(CURSOR* c, u32 tag)
{
    if (Cursor_IsCursor(c)) c->ownerTag = tag;
}

u32 Cursor_GetOwnerData(CURSOR* c) { return Cursor_IsCursor(c) ? c->ownerData : 0; }

void Cursor_SetOwnerData(CURSOR* c, u32 data)
{
    if (Cursor_IsCursor(c)) c->ownerData = data;
}

u32 Cursor_GetShape(CURSOR* c) { return Cursor_IsCursor(c) ? c->shape : 0; }

void Cursor_SetShape(CURSOR* c, u32 shape)
{
    if (!Cursor_IsCursor(c)) return;
    c->shape = shape;
    // The host shape changes for any valid cursor, not only the mouse, and the value goes to the
    // host as given.
    Mac_SetCursorShape(int(shape));
}

void Cursor_SetTracking(CURSOR* c, int on)
{
    if (!Cursor_IsCursor(c)) return;
    if (on)
        c->flags &= ~CURSOR_NO_TRACKING;
    else
        c->flags |= CURSOR_NO_TRACKING;
}

CURSOR* Cursor_GetPrev(CURSOR* c) { return Cursor_IsCursor(c) ? c->prev : nullptr; }

CURSOR* Cursor_GetNext(CURSOR* c) { return Cursor_IsCursor(c) ? c->next : nullptr; }

CURSOR* Window_GetFirstCursor(WINDOW* window) { return Window_IsWindow(window) ? window->cursors.first : nullptr; }

CURSOR* Window_GetLastCursor(WINDOW* window) { return Window_IsWindow(window) ? window->cursors.last : nullptr; }

CURSOR* Cursor_GetMouse() { return Window_Globals.mouse; }

u32 Cursor_GetLastMoveTime() { return s_lastMoveTime; }
