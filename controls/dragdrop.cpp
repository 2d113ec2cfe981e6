// Drag and drop. The drag window is a transparent child of the source's
// top-level window that never counts as the window under the pointer; while
// it runs modally, every window of the program may die (timers and the idle
// work go on), so each stored window is checked before it is used.
#include "controls/dragdrop.h"

#include "render/gfx.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/modal.h"

namespace {

struct DRAGSTATE {
    bool busy = false;
    CURSOR* cursor = nullptr;
    u64 data = 0;
    BITMAP* picture = nullptr;
    WINDOW* dragWindow = nullptr;
    WINDOW* target = nullptr;
};

DRAGSTATE Drag;

constexpr COLOR PICTURE_TINT = 0xD47F7F7F;

WINDOW* LiveTarget()
{
    if (Drag.target && !Window_IsWindow(Drag.target)) Drag.target = nullptr;
    return Drag.target;
}

bool IsModalDrag(WINDOW* window) { return window && window == Drag.dragWindow && Window_GetModal() == window; }

// The message with the data and the cursor's position in the window.
long SendDrag(WINDOW* window, int message)
{
    int x = 0, y = 0;
    Window_ScreenToClient(window, Cursor_GetScreenX(Drag.cursor), Cursor_GetScreenY(Drag.cursor), &x, &y);
    return Window_SendMessage(window, message, long(Drag.data), x, y);
}

void Leave(WINDOW* window)
{
    if (window && Window_IsWindow(window)) SendDrag(window, MSG_DRAG_LEAVE);
}

// The walk from the window under the pointer (found before the drag window
// moved, which is never under it) up to (not including) its
// top-level window: the target gets a move, another window is asked to
// accept.
void Track(WINDOW* under)
{
    WINDOW* target = LiveTarget();
    if (under && under == target) {
        SendDrag(target, MSG_DRAG_MOVE);
        return;
    }
    WINDOW* root = Window_Globals.root;
    for (WINDOW* w = under; w && Window_IsWindow(w); w = Window_GetParent(w)) {
        WINDOW* parent = Window_GetParent(w);
        if (!parent || parent == root) break; // top-level windows are never asked
        if (w == LiveTarget()) {
            SendDrag(w, MSG_DRAG_MOVE);
            return;
        }
        if (SendDrag(w, MSG_DRAG_ENTER) && Window_IsWindow(w)) {
            WINDOW* previous = LiveTarget();
            Drag.target = w;
            if (previous != w) Leave(previous);
            return;
        }
        if (!Window_IsWindow(w)) break; // it died answering: the walk ends here
    }
    Leave(LiveTarget());
    Drag.target = nullptr;
}

long DragWindow_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_INIT) {
        Window_SetTransparent(window, 1);
        return 1;
    }
    if (!IsModalDrag(window)) return 0;
    switch (message) {
    case MSG_MOUSE_HIT: return -1;
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONUP:
        if (reinterpret_cast<CURSOR*>(a) != Drag.cursor) return 1;
        if (message == MSG_MOUSEMOVE) {
            // The routing of this move has just hit-tested the same point.
            WINDOW* under = Cursor_GetWindowUnder(Drag.cursor);
            int dx = Drag.cursor->screenX - Drag.cursor->prevScreenX;
            int dy = Drag.cursor->screenY - Drag.cursor->prevScreenY;
            Window_Move(window, window->rect.x + dx, window->rect.y + dy, 0);
            if (Window_IsWindow(window)) Track(under);
        } else {
            WINDOW* target = LiveTarget();
            long result = target ? SendDrag(target, MSG_DRAG_DROP) : 0;
            if (Window_IsWindow(window)) Window_EndModal(window, int(result));
        }
        return 1;
    case MSG_KEYDOWN:
        if (a != 259) return 0;
        Leave(LiveTarget());
        Drag.target = nullptr;
        if (Window_IsWindow(window)) Window_EndModal(window, 0);
        return 1;
    default: return 0;
    }
}

int Picture_Redraw(WINDOW* window, int width, int height)
{
    if (IsModalDrag(window) && Drag.picture) Gfx_Driver.DrawBitmap(0, 0, Drag.picture, PICTURE_TINT, 0);
    return 0;
}

// Each loop turn: a drag whose pointer is gone or no longer held by the drag
// window (a dying window under it may take the pointer along) ends with 0.
int Drag_Step(WINDOW* window, void*)
{
    if (!Cursor_IsActive(Drag.cursor) || !Cursor_IsCaptured(Drag.cursor) || Cursor_GetWindow(Drag.cursor) != window) {
        Leave(LiveTarget());
        Drag.target = nullptr;
        return 0;
    }
    return 1;
}

WINDOW* TopLevelOf(WINDOW* window)
{
    WINDOW* root = Window_Globals.root;
    while (window && Window_GetParent(window) && Window_GetParent(window) != root) window = Window_GetParent(window);
    return window;
}

int Run(CURSOR* cursor, BITMAP* picture, WINDOW_REDRAWPROC paint, int width, int height, u64 data, int x, int y,
        WINDOW* source)
{
    Drag = {};
    Drag.busy = true;
    Drag.cursor = cursor;
    Drag.data = data;
    Drag.picture = picture;
    WINDOW* top = TopLevelOf(source);
    int sx = 0, sy = 0, tx = 0, ty = 0;
    Window_ClientToScreen(source, x, y, &sx, &sy);
    Window_ScreenToClient(top, sx, sy, &tx, &ty);
    WINDOW* window = Window_Create(nullptr, "", top, 0, {}, Window_MakeLayout(tx, ty, width, height, 0));
    int result = 0;
    if (window) {
        Drag.dragWindow = window;
        Window_SetProcs(window, DragWindow_Message, paint, 1);
        window->userData[0] = data;
        Cursor_Capture(cursor, window);
        result = Window_DoModal(window, Drag_Step, nullptr);
        if (Cursor_IsCursor(cursor)) Cursor_ReleaseCapture(cursor);
        // A drag window that died ended the drag with nothing.
        if (Window_IsWindow(window))
            Window_Destroy(window);
        else
            result = 0;
    }
    Drag = {};
    return result;
}

} // namespace

int Window_DoDragDrop(CURSOR* cursor, BITMAP* picture, u64 data, int x, int y, WINDOW* source)
{
    if (Drag.busy || !Cursor_IsCursor(cursor) || !picture || !Window_IsWindow(source)) return 0;
    return Run(cursor, picture, Picture_Redraw, picture->width >> picture->scaleShift,
               picture->height >> picture->scaleShift, data, x, y, source);
}

int Window_DoDragDropCustom(CURSOR* cursor, WINDOW_REDRAWPROC paint, int width, int height, u64 data, int x, int y,
                            WINDOW* source)
{
    if (Drag.busy || !Cursor_IsCursor(cursor) || !paint || !Window_IsWindow(source)) return 0;
    return Run(cursor, nullptr, paint, width, height, data, x, y, source);
}

void Window_CancelDragDrop()
{
    if (!Drag.busy) return;
    Leave(LiveTarget());
    Drag.target = nullptr;
    if (Cursor_IsCursor(Drag.cursor)) Cursor_ReleaseCapture(Drag.cursor);
    if (Drag.dragWindow && Window_IsWindow(Drag.dragWindow)) Window_EndModal(Drag.dragWindow, 0);
}
