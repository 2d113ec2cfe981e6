// Editing on the design canvas: selection by click and rubber band, moves
// and resizes with snapping, arrow-key nudges, drag-and-drop copies and the
// drops of objects, modules and colours, and the selection painters. Every
// change the user makes ends as one committed edit.
#pragma once

#include "foundation/base.h"
#include "render/gfx.h"

struct WINDOW;
struct CURSOR;
struct EditorWindowHandle;
struct EDITOR_DOCUMENT;
class EditorObject;

// The owner tag the editor gives a pointer it drives.
constexpr u32 EDITOR_CURSOR_OWNER = FOURCC("EdiC");

// The document's canvas drag state; a resize is an or of the handle bits.
enum : u32 {
    CANVAS_IDLE = 0,
    CANVAS_PRESSED = 1,
    CANVAS_BAND = 2,
    CANVAS_MOVING = 4,
    HANDLE_TOP = 8,
    HANDLE_BOTTOM = 16,
    HANDLE_LEFT = 32,
    HANDLE_RIGHT = 64,
    HANDLE_MASK = 8 | 16 | 32 | 64,
};

// Modifier key codes as the host reports them.
enum : u32 {
    CANVAS_KEY_SHIFT = 1,
    CANVAS_KEY_COMMAND = 2,
    CANVAS_KEY_ALT = 4,
};

// Drag types the canvas takes.
constexpr u32 EDITOR_DRAG_XML = FOURCC("xml ");
constexpr u32 EDITOR_DRAG_OBJECT = FOURCC("obje");
constexpr u32 EDITOR_DRAG_COLOR = FOURCC("colo");

// The data of an 'xml ' drag (module text, kind 0, or a file path, kind 1,
// with the grab offset) or an 'obje' drag (a kind from the creation palette).
// Drags carry its address as their 64-bit value; the type comes first, as in
// every drag record.
struct EDITOR_DRAGDATA {
    u32 type;
    u32 kind; // 'xml ': 0 text, 1 path
    const char* text;
    i32 grabX, grabY;
    EditorObject* object; // 'obje'
};

// Colours of the overlays.
constexpr COLOR CANVAS_DROP_TINT = 0x3F7F2060;
constexpr COLOR CANVAS_SELECTED_TINT = 0x3F606060;
constexpr COLOR CANVAS_HANDLE_COLOR = 0x808080;
constexpr COLOR CANVAS_BAND_COLOR = 0x808080;

// The filters and painters every window with a link record gets.
long Editor_ObjectFilter(WINDOW* window, int message, long a, long b, long c);
long Editor_ContainerFilter(WINDOW* window, int message, long a, long b, long c);
int Editor_ObjectPainter(WINDOW* window, int width, int height);
int Editor_ContainerPainter(WINDOW* window, int width, int height);
int Editor_RubberBandPainter(WINDOW* window, int width, int height);
// The container painter's overlay alone (drop highlight, tab frame), for a
// procedure that draws the picture itself (the zoomed view).
void Editor_PaintContainerOverlay(WINDOW* window, int width, int height);

// The handle code under a local point (0 move, 2 rubber band, handle bits)
// and, with a cursor, its pointer shape set.
int Editor_HitTestObject(WINDOW* window, CURSOR* cursor, int x, int y);
// The handle size at the window's screen scale.
int Editor_HandleSize(WINDOW* window);

// One step of a move or resize; with commit the drag ends.
void Editor_DragSelection(CURSOR* cursor, WINDOW* window, EditorWindowHandle* record, int commit);
// Improves the best offsets that would bring (x, y) onto an edge of the
// window's parent or siblings (and, with fitChildren, onto its children's bounds).
void Editor_FindSnap(WINDOW* window, i32 x, i32 y, i32* bestDx, i32* bestDy, int includeSelected, int fitChildren);
void Editor_SaveSelectionRects();
void Editor_RestoreSelectionRects();
// Refreshes the geometry fields; with commit records the selection's move
// from the working rectangles as one "Move".
void Editor_CommitMove(int commit);
void Editor_NudgeSelection(i32 dx, i32 dy);
void Editor_EndNudge();
// Commits a nudge or drag whose key-up or button-up never came: the main
// window calls it before every command, and the filters when focus or capture goes.
void Editor_CommitPendingMove();
void Editor_SetChildrenHidden(EDITOR_DOCUMENT* document, WINDOW* container, int hidden);

// Creates an object of the kind in the target container (null or dead: the
// root design window) at a point of its client area, as a drop from the
// palette does: "Create Object", then the new window is auto-mapped and
// selected. Returns the new window, or null when nothing was recorded.
WINDOW* Editor_CreateObject(EditorObject* kind, WINDOW* target, i32 x, i32 y);

// What the main window installs: refreshing its geometry fields after a
// move (null: nothing to refresh).
extern void (*Editor_GeometryFieldsHook)();
