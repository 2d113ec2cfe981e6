// Scroll bars: paging, thumb dragging and wheel scrolling for any window
// whose flags show bars, and their painting from the skin images. Presses
// and painting use one geometry, laid along the view length so that the two
// bars do not overlap at the corner.
#include "controls/scrollbar.h"

#include <algorithm>

#include "controls/registration.h"
#include "controls/skin_names.h"
#include "render/gfx.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/window.h"

namespace {

// Indices into Skins in the order of Skin_ScrollBarImages, which ScrollBar_LoadSkins walks by
// index; reordering one without the other pairs names with the wrong slots.
enum { V_UPPER, V_LOWER, V_UP, V_CENTER, H_UPPER, H_LOWER, H_UP, H_CENTER, SKIN_COUNT };

// Filled by ScrollBar_LoadSkins; a slot can stay null when its image is missing, which is why
// Redraw tests the centre images before painting a bar.
RESOURCE_ENTRY* Skins[SKIN_COUNT];

// Put on the cursor by Press so that later moves and the release are told apart from presses the
// control itself handles.
constexpr u32 SCROLL_OWNER = FOURCC("_SRL");
// Values kept with Window_SetScrollBarPart: PART_PAGING marks a press that paged, so Drag ignores
// the following moves; only the horizontal and vertical values mean a thumb is held.
constexpr u8 PART_NONE = 0, PART_HORIZONTAL = 1, PART_VERTICAL = 4, PART_PAGING = 0xFF; // -1 in a byte
// Pixels scrolled per wheel notch when the window does not answer the scroll message itself.
constexpr int WHEEL_STEP = 10;
// Pixels across the bar the pointer may stray while dragging; beyond them, moves leave the
// position alone.
constexpr int DRAG_BAND = 100;

// The geometry of one bar of the window.
SCROLLBAR_GEOMETRY BarOf(WINDOW* w, bool horizontal)
{
    // Horizontal bars measure their images by width and vertical ones by height, so e1, e2 and k
    // are always lengths along the bar.
    if (horizontal)
        return ScrollBar_Geometry(ControlSkin_Width(Skins[H_UPPER]), ControlSkin_Width(Skins[H_LOWER]),
                                  ControlSkin_Width(Skins[H_UP]), Window_GetViewWidth(w), w->contentWidth, w->scrollX);
    return ScrollBar_Geometry(ControlSkin_Height(Skins[V_UPPER]), ControlSkin_Height(Skins[V_LOWER]),
                              ControlSkin_Height(Skins[V_UP]), Window_GetViewHeight(w), w->contentHeight, w->scrollY);
}

void ScrollTo(WINDOW* w, bool horizontal, i64 position)
{
    // The clamp keeps the value within int, and turns a page before the start into 0 (position 30
    // minus a view of 200 gives -170, then 0); it does not bound against the content.
    int p = int(std::clamp<i64>(position, 0, 0x7FFFFFFF));
    if (horizontal)
        Window_SetScrollX(w, p);
    else
        Window_SetScrollY(w, p);
}

// A press at `along` on a bar: pages or grabs the thumb.
long Press(WINDOW* w, CURSOR* cursor, bool horizontal, int along)
{
    int view = horizontal ? Window_GetViewWidth(w) : Window_GetViewHeight(w);
    i64 position = horizontal ? w->scrollX : w->scrollY;
    SCROLLBAR_GEOMETRY g = BarOf(w, horizontal);
    Cursor_SetOwnerTag(cursor, SCROLL_OWNER);
    // thumbAt is the thumb's first pixel after the first end image; thumbEnd adds the thumb and
    // both caps, the same span Redraw tiles. With e1 12, thumbStart 30, thumbLength 40 and k 6 the
    // thumb covers 42 up to 94.
    int thumbAt = g.e1 + g.thumbStart;
    int thumbEnd = thumbAt + g.thumbLength + 2 * g.k;
    u8 part = PART_PAGING;
    int grab = -1;
    // A press after the thumb pages forward, on it grabs at the offset into the thumb, and before
    // it pages back.
    if (g.track <= 0) {
        // No thumb: the bar's halves page.
        ScrollTo(w, horizontal, along < view / 2 ? position - view : position + view);
    } else if (along >= thumbEnd) {
        ScrollTo(w, horizontal, position + view);
    } else if (along >= thumbAt) {
        part = horizontal ? PART_HORIZONTAL : PART_VERTICAL;
        grab = along - thumbAt;
    } else {
        ScrollTo(w, horizontal, position - view);
    }
    // The window is checked again after scrolling, before its bar state is written and the cursor
    // captured.
    if (!Window_IsWindow(w)) return 1;
    // 0xFFFF as the grab stands for a press that paged and holds no grab offset.
    Window_SetScrollBarPart(w, part, grab < 0 ? 0xFFFF : grab);
    // The capture keeps moves and the release coming to this window while the pointer is outside
    // it.
    Cursor_Capture(cursor, w);
    return 1;
}

// A move of the grabbing pointer: the grabbed point stays under it, unless it
// is more than the band away from the bar.
void Drag(WINDOW* w, int x, int y)
{
    int part = Window_GetScrollBarPart(w);
    if (part != PART_HORIZONTAL && part != PART_VERTICAL) return;
    bool horizontal = part == PART_HORIZONTAL;
    int T = w->scrollBarSize;
    int across = horizontal ? y : x;
    int barAt = horizontal ? Window_GetViewHeight(w) : Window_GetViewWidth(w);
    // For a vertical bar with a view width of 300 and a thickness of 12, moves with x from 200 up
    // to 411 drag the thumb.
    if (across < barAt - DRAG_BAND || across >= barAt + T + DRAG_BAND) return;
    SCROLLBAR_GEOMETRY g = BarOf(w, horizontal);
    if (g.track <= 0) return;
    int along = horizontal ? x : y;
    int view = horizontal ? Window_GetViewWidth(w) : Window_GetViewHeight(w);
    i64 content = horizontal ? w->contentWidth : w->contentHeight;
    // Subtracting the grab offset and the first end image gives the track point where the thumb
    // should start. With track 200, content 1000, view 200, along 120, grab 10 and e1 12 the start
    // is 98, the position 98 * 1000 / 200 = 490, within 0..800.
    ScrollTo(w, horizontal, ScrollBar_PositionAt(g, view, content, i64(along) - Window_GetScrollBarGrab(w) - g.e1));
}

// Asks the window first (MSG_VSCROLL_UP/DOWN); scrolls by the step when it
// answers 0.
void Wheel(WINDOW* w, int message)
{
    // The horizontal directions scroll straight away; default serves MSG_VWHEELRIGHT, the only
    // other message ScrollBar_HandleMessage passes here.
    switch (message) {
    case MSG_VWHEELDOWN:
        if (!Window_SendMessage(w, MSG_VSCROLL_DOWN, 0, 0, 0) && Window_IsWindow(w))
            Window_SetScrollY(w, w->scrollY + WHEEL_STEP);
        break;
    case MSG_VWHEELUP:
        if (!Window_SendMessage(w, MSG_VSCROLL_UP, 0, 0, 0) && Window_IsWindow(w))
            Window_SetScrollY(w, w->scrollY - WHEEL_STEP);
        break;
    case MSG_VWHEELLEFT: Window_SetScrollX(w, w->scrollX - WHEEL_STEP); break;
    default: Window_SetScrollX(w, w->scrollX + WHEEL_STEP); break;
    }
}

} // namespace

// The track is what is left of the view after both end images and both caps. View 200, e1 12, e2
// 12 and k 6 give 164; with content 800 at position 300 (within 0..600) the thumb starts at 300 *
// 164 / 800 = 61 and is (164 * 200 + 799) / 800 = 41 long. An early return leaves track, start and
// length at 0.
SCROLLBAR_GEOMETRY ScrollBar_Geometry(i32 e1, i32 e2, i32 k, i32 view, i64 content, i64 position)
{
    SCROLLBAR_GEOMETRY g = {e1, e2, k, 0, 0, 0};
    i64 track = i64(view) - e1 - e2 - 2 * i64(k);
    if (track <= 0 || content <= 0 || view <= 0) return g;
    g.track = i32(track);
    position = std::clamp<i64>(position, 0, std::max<i64>(content - view, 0));
    i64 start = position * track / content;
    i64 length = (track * view + content - 1) / content;
    // Rounding the length up can push the thumb past the track's end; it is shortened to end
    // exactly there.
    if (start + length > track) length = track - start;
    g.thumbStart = i32(start);
    g.thumbLength = i32(length);
    return g;
}

i64 ScrollBar_PositionAt(const SCROLLBAR_GEOMETRY& g, i32 view, i64 content, i64 thumbStart)
{
    if (g.track <= 0) return 0;
    // Inverts the start formula of ScrollBar_Geometry; the division truncates, so a round trip can
    // land a few pixels of content short.
    i64 position = thumbStart * content / g.track;
    return std::clamp<i64>(position, 0, std::max<i64>(content - view, 0));
}

void ScrollBar_LoadSkins()
{
    const char* names[SKIN_COUNT];
    // Names are copied in table order, which must match the enum's slot order.
    for (int i = 0; i < SKIN_COUNT; i++) names[i] = Skin_ScrollBarImages[i].name;
    ControlSkin_Acquire(Skins, names, SKIN_COUNT);
}

long ScrollBar_HandleMessage(WINDOW* window, int message, long a, long b, long c)
{
    if (!Window_IsWindow(window)) return 0;
    // For pointer messages a carries the cursor; it is checked with Cursor_IsCursor before any
    // use.
    auto* cursor = reinterpret_cast<CURSOR*>(a);
    switch (message) {
    // The bar is as thick as the vertical thumb image is wide, capped at 255 because the size is
    // kept in a byte.
    case MSG_CREATE: Window_SetScrollBarSize(window, u8(std::min(ControlSkin_Width(Skins[V_UP]), 255))); return 0;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: {
        // The press lies on a bar inside the window: that is the pointer
        // being over it (a cursor entering again after a capture ended
        // outside does not carry the inside flag).
        if (!Cursor_IsCursor(cursor)) return 0;
        int T = window->scrollBarSize;
        int vw = Window_GetViewWidth(window), vh = Window_GetViewHeight(window);
        // The horizontal bar lies in the strip below the view and the vertical one in the strip to
        // its right; the corner where both strips meet belongs to neither, so a press there
        // returns 0.
        if ((window->flags & WINDOW_HSCROLL) && c >= vh && c < vh + T && b < vw)
            return Press(window, cursor, true, int(b));
        if ((window->flags & WINDOW_VSCROLL) && b >= vw && b < vw + T && c < vh)
            return Press(window, cursor, false, int(c));
        return 0;
    }
    case MSG_MOUSEMOVE:
        // Only a cursor tagged by Press drives the thumb; other moves go on to the control.
        if (!Cursor_IsCursor(cursor) || Cursor_GetOwnerTag(cursor) != SCROLL_OWNER) return 0;
        Drag(window, int(b), int(c));
        return 1;
    case MSG_LBUTTONUP:
        if (!Cursor_IsCursor(cursor) || Cursor_GetOwnerTag(cursor) != SCROLL_OWNER) return 0;
        // The tag, the part and the capture are cleared together, so a later move with this cursor
        // no longer drags.
        Cursor_SetOwnerTag(cursor, 0);
        Window_SetScrollBarPart(window, PART_NONE, 0xFFFF);
        Cursor_ReleaseCapture(cursor);
        return 1;
    case MSG_VWHEELDOWN:
    case MSG_VWHEELUP:
    case MSG_VWHEELLEFT:
    // Wheel messages are always consumed here, whether or not the window has bars.
    case MSG_VWHEELRIGHT: Wheel(window, message); return 1;
    default: return 0;
    }
}

int ScrollBar_Redraw(WINDOW* window, int width, int height)
{
    if (!Window_IsWindow(window)) return 0;
    GFX_DRIVER* gfx = &Gfx_Driver;
    int vw = Window_GetViewWidth(window), vh = Window_GetViewHeight(window);
    // Each bar is painted only when its flag is set and its centre image loaded: the first end
    // image at the start, the centre stretched between the ends, the last end image, then the
    // thumb.
    if ((window->flags & WINDOW_HSCROLL) && Skins[H_CENTER]) {
        SCROLLBAR_GEOMETRY g = BarOf(window, true);
        int th = ControlSkin_Height(Skins[H_CENTER]);
        gfx->DrawBitmap(0, vh, ControlSkin_Bitmap(Skins[H_UPPER]), 0x808080, 0);
        if (vw - g.e1 - g.e2 > 0)
            gfx->DrawBitmapRegion(g.e1, vh, ControlSkin_Bitmap(Skins[H_CENTER]), vw - g.e1 - g.e2, th, 0x808080, 0);
        gfx->DrawBitmap(vw - g.e2, vh, ControlSkin_Bitmap(Skins[H_LOWER]), 0x808080, 0);
        // The thumb image is tiled, mirrored, over the thumb and its caps, the same span Press
        // tests.
        if (g.track > 0)
            gfx->DrawBitmapTiled(g.e1 + g.thumbStart, vh, ControlSkin_Bitmap(Skins[H_UP]), g.thumbLength + 2 * g.k,
                                 ControlSkin_Height(Skins[H_UP]), 0x808080, GFX_MIRROR_X);
    }
    if ((window->flags & WINDOW_VSCROLL) && Skins[V_CENTER]) {
        SCROLLBAR_GEOMETRY g = BarOf(window, false);
        int tw = ControlSkin_Width(Skins[V_CENTER]);
        gfx->DrawBitmap(vw, 0, ControlSkin_Bitmap(Skins[V_UPPER]), 0x808080, 0);
        if (vh - g.e1 - g.e2 > 0)
            gfx->DrawBitmapRegion(vw, g.e1, ControlSkin_Bitmap(Skins[V_CENTER]), tw, vh - g.e1 - g.e2, 0x808080, 0);
        gfx->DrawBitmap(vw, vh - g.e2, ControlSkin_Bitmap(Skins[V_LOWER]), 0x808080, 0);
        if (g.track > 0)
            gfx->DrawBitmapTiled(vw, g.e1 + g.thumbStart, ControlSkin_Bitmap(Skins[V_UP]),
                                 ControlSkin_Width(Skins[V_UP]), g.thumbLength + 2 * g.k, 0x808080, GFX_MIRROR_Y);
    }
    return 0;
}
