// Cursor records: allocation, clearing, detaching and local positions.
#include <cstring>

#include "foundation/mem.h"
#include "host/oswindow.h"
#include "windows/cursor.h"
#include "windows/window.h"

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3, because int() truncates toward zero
// after the half is added or subtracted.
static int RoundAway(float v) { return int(v + (v < 0 ? -0.5f : 0.5f)); }

bool Cursor_IsCursor(const CURSOR* cursor) { return Mem_IsTagged(cursor, CURSOR_TAG); }

CURSOR* Cursor_Alloc()
{
    // A failed allocation returns null. Otherwise the block is zeroed first, so fields that
    // Cursor_Init does not set start at zero.
    CURSOR* c = static_cast<CURSOR*>(Mem_Alloc(sizeof(CURSOR), CURSOR_TAG));
    if (c) {
        memset(static_cast<void*>(c), 0, sizeof(CURSOR));
        Cursor_Init(c);
    }
    return c;
}

void Cursor_Free(CURSOR* cursor) { Mem_Free(cursor, CURSOR_TAG); }

void Cursor_Init(CURSOR* cursor)
{
    if (!cursor) return;
    // The list links and owner are set only here; Cursor_ClearState leaves them alone, so a
    // cleared cursor stays in whatever list it is in.
    cursor->owner = nullptr;
    cursor->prev = cursor->next = nullptr;
    Cursor_ClearState(cursor);
    // Each reserved transform starts as the identity matrix {1, 0, 0, 1} and is switched off.
    for (CURSORXFORM& x : cursor->reserved) {
        x.m[0] = 1;
        x.m[1] = 0;
        x.m[2] = 0;
        x.m[3] = 1;
        x.on = 0;
    }
}

void Cursor_ClearState(CURSOR* cursor)
{
    if (!cursor) return;
    // Resets the window binding, flags, every screen and local position, the owner tag and data,
    // the shape and the kind. The owner and the prev/next links are kept.
    cursor->window = nullptr;
    cursor->flags = 0;
    cursor->x = cursor->y = cursor->prevX = cursor->prevY = 0;
    cursor->screenX = cursor->screenY = cursor->prevScreenX = cursor->prevScreenY = 0;
    cursor->screenValid = 0;
    cursor->ownerTag = cursor->ownerData = 0;
    cursor->shape = cursor->kind = 0;
}

CURSOR* Cursor_Detach(CURSOR* cursor)
{
    if (!cursor) return nullptr;
    // Unlike Cursor_ClearState, this keeps the stored positions. It drops the window, flags, owner
    // data, shape and kind, then unlinks the cursor and returns what the unlink returns.
    cursor->window = nullptr;
    cursor->flags = 0;
    cursor->ownerTag = cursor->ownerData = 0;
    cursor->shape = cursor->kind = 0;
    return List_UnlinkNode<CURSORLIST, CURSOR>(cursor);
}

void CursorList_Clear(CURSORLIST* list)
{
    if (!list) return;
    // The loop ends only when first becomes null, so it depends on Cursor_Detach unlinking the
    // head on each pass before the record is freed.
    while (CURSOR* c = list->first) {
        Cursor_Detach(c);
        Cursor_Free(c);
    }
}

void Cursor_ReleaseCapture(CURSOR* cursor)
{
    if (!Cursor_IsCursor(cursor) || !(cursor->flags & CURSOR_CAPTURED)) return;
    cursor->flags &= ~CURSOR_CAPTURED;
    // Host mouse capture is dropped only for the global mouse cursor; other cursors just lose the
    // flag.
    if (cursor == Window_Globals.mouse) Mac_SetMouseCapture(&Gfx_Driver, nullptr);
}

void Cursor_SetLocalPosition(CURSOR* cursor, WINDOW* window, int screenX, int screenY, int prevScreenX, int prevScreenY)
{
    if (!Cursor_IsCursor(cursor)) return;
    // A scale of 0 or less, or no live window, falls back to copying the screen coordinates
    // unchanged, which also avoids dividing by zero.
    if (Window_IsWindow(window) && window->scale > 0) {
        float s = window->scale, ox = window->screenOffsetX, oy = window->screenOffsetY;
        // Local = (screen - offset) / scale, rounded away from zero. For example, scale 2, offset
        // 10 and screenX 25 give 15 / 2 = 7.5, which becomes 8.
        cursor->x = RoundAway((screenX - ox) / s);
        cursor->y = RoundAway((screenY - oy) / s);
        cursor->prevX = RoundAway((prevScreenX - ox) / s);
        cursor->prevY = RoundAway((prevScreenY - oy) / s);
    } else {
        cursor->x = screenX;
        cursor->y = screenY;
        cursor->prevX = prevScreenX;
        cursor->prevY = prevScreenY;
    }
}

void Cursor_UpdateLocalPosition(CURSOR* cursor)
{
    if (!Cursor_IsCursor(cursor)) return;
    // Recomputes the local positions from the stored screen positions against the cursor's current
    // window, whatever its tracking flag.
    Cursor_SetLocalPosition(cursor, cursor->window, cursor->screenX, cursor->screenY, cursor->prevScreenX,
                            cursor->prevScreenY);
}

void Cursor_Refresh(CURSOR* cursor)
{
    // Same recomputation as Cursor_UpdateLocalPosition, but skipped while CURSOR_NO_TRACKING is
    // set.
    if (!Cursor_IsCursor(cursor) || (cursor->flags & CURSOR_NO_TRACKING)) return;
    Cursor_SetLocalPosition(cursor, cursor->window, cursor->screenX, cursor->screenY, cursor->prevScreenX,
                            cursor->prevScreenY);
}
