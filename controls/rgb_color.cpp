// The RGBCOLOR class: a swatch that opens a popup picker, or an inline
// picker with tracks in five modes, a preview swatch and a shared palette.
#include "controls/control_new.h"
#include "controls/rgb_color.h"

#include <algorithm>
#include <cstring>

#include "controls/control_keys.h"
#include "controls/dragdrop.h"
#include "controls/menu.h"
#include "controls/registration.h"
#include "foundation/mem.h"
#include "windows/cursor.h"
#include "windows/hint.h"
#include "windows/input.h"
#include "windows/popup_place.h"

namespace {

// The class prototype that Cast compares against; RGBColor_Register sets it up.
WINDOW g_prototype;
// The mode a new picker starts in; ChangeMode updates it, so pickers and popups open in the mode
// last chosen.
u32 g_lastMode = RGBCOLOR_MODE_2D;
// One palette shared by every picker; only the first g_paletteCount entries are shown, picked or
// read back, and Release keeps them contiguous by appending at the count.
COLOR g_palette[RGBCOLOR_PALETTE_SIZE];
i32 g_paletteCount = 0;

// The popup's size, which Press also uses to tell whether an outside press still fell within a
// popup-sized area.
constexpr i32 kPopupWidth = 196, kPopupHeight = 80;

} // namespace

struct RGBCOLORWINDOW : CONTROLWINDOW {
    u32 pickerStyle = 0;
    u32 mode = 0;
    i32 rgb[3] = {};   // RGB mode: 0-255
    HSVCOLOR hsv = {}; // HSV, Hue and 2D
    i32 grey = 0;      // Grayscale: 0-255
    // The live colour, passed through NonZero on each store and pick; committed is the colour that
    // Escape returns to.
    COLOR value = 0x010101;
    COLOR committed = 0x010101;
    // One cursor per track and one for the preview swatch (in swatch style, the pressing cursor);
    // a band already held ignores a second cursor.
    CURSOR* track[3] = {};
    CURSOR* swatchCursor = nullptr;
    CURSOR* menuCursor = nullptr;
    WINDOW* owner = nullptr; // a popup's swatch
    WINDOW* popup = nullptr; // a swatch's open popup
    u32 pending = 0;         // MSG_CHANGE_END for the owner when closed by an outside press
    // The 2D field image: a BITMAP header with its pixels right after it in one block, so
    // FreeField releases both with a single Sys_Free.
    BITMAP* field = nullptr;
};

namespace {

RGBCOLORWINDOW* Cast(WINDOW* window) { return Control_CastAs<RGBCOLORWINDOW>(window, &g_prototype); }

// Keeps bits 0-23 and turns black into 0x010101, so a stored colour is never 0.
COLOR NonZero(COLOR c)
{
    c &= 0xFFFFFF;
    return c ? c : 0x010101;
}

// The width left for tracks and preview: the palette column takes 65 pixels, 64 for four 16-pixel
// cells and 1 for its border line.
i32 WorkingWidth(RGBCOLORWINDOW* p)
{
    return Window_GetWidth(p) - ((p->pickerStyle & RGBCOLOR_STYLE_PALETTE) ? 65 : 0);
}

void FreeField(RGBCOLORWINDOW* p)
{
    if (!p->field) return;
    Bitmap_ReleaseTexture(p->field);
    Sys_Free(p->field);
    p->field = nullptr;
}

// Widens 7-bit channels to 8 bits and sets alpha to opaque; channels above 127 count as 127.
// Example: 64 becomes 64*255/127 = 128, and 127 becomes 255.
u32 Pixel(COLOR c)
{
    auto up = [](u32 ch) { return (std::min(ch, 127u) * 255u) / 127u; };
    return 0xFF000000u | up((c >> 16) & 0xFF) << 16 | up((c >> 8) & 0xFF) << 8 | up(c & 0xFF);
}

// Only 2D mode has a field; any other mode just loses its field. The field is W-2 wide so it sits
// inside the 1-pixel border, and it is 48 rows tall.
void BuildField(RGBCOLORWINDOW* p)
{
    FreeField(p);
    if (p->mode != RGBCOLOR_MODE_2D) return;
    i32 W = WorkingWidth(p);
    if (W < 4) return;
    i32 width = W - 2, rows = 48;
    void* block = Sys_Calloc(1, sizeof(BITMAP) + size_t(width) * rows * 4);
    if (!block) return;
    auto* b = static_cast<BITMAP*>(block);
    b->format = 0x8888;
    b->width = u16(std::min(width, 65535));
    b->height = u16(rows);
    auto* px = reinterpret_cast<u32*>(b + 1);
    // Column x carries hue x*360/(W-3), the same scale Pick and the crosshair use: column 0 is hue
    // 0 and column W-3 is hue 360.
    for (i32 y = 0; y < rows; y++) {
        // Row 0 is white, saturation rises until about row 23, then value falls to black at row
        // 47. With u = 2y/47, y=12 gives s 0.51, v 1, and y=35 gives s 1, v 0.51.
        float u = 2.0f * float(y) / 47.0f;
        float s = std::min(u, 1.0f), v = u <= 1.0f ? 1.0f : 2.0f - u;
        for (i32 x = 0; x < width; x++)
            px[y * width + x] = Pixel(Color_FromHSV({i32(i64(x) * 360 / std::max(1, W - 3)), s, v}));
    }
    p->field = b;
}

// Derives the current mode's components from value. RGB components are twice the 7-bit channel
// (0..254); Hue mode replaces only the hue and keeps saturation and value; any other mode leaves
// the components as they are.
void Recompute(RGBCOLORWINDOW* p)
{
    COLOR c = p->value;
    switch (p->mode) {
    case RGBCOLOR_MODE_RGB:
        p->rgb[0] = i32((c >> 16) & 0xFF) * 2;
        p->rgb[1] = i32((c >> 8) & 0xFF) * 2;
        p->rgb[2] = i32(c & 0xFF) * 2;
        break;
    case RGBCOLOR_MODE_HSV:
    case RGBCOLOR_MODE_2D: p->hsv = Color_ToHSV(c); break;
    case RGBCOLOR_MODE_HUE: p->hsv.hue = Color_ToHSV(c).hue; break;
    default: break;
    }
}

// Stores a value: components follow, and the committed value too.
void Store(RGBCOLORWINDOW* p, COLOR c)
{
    p->value = NonZero(c);
    p->committed = p->value;
    Recompute(p);
    Window_Invalidate(p);
}

// Where notifications go: a popup reports for its swatch.
void Send(RGBCOLORWINDOW* p, int message, long value)
{
    // A popup whose owner is still a live picker reports under the owner's parent and id;
    // otherwise the picker reports for itself. The value travels as b, and c is 0.
    WINDOW* from = Cast(p->owner) ? p->owner : p;
    if (WINDOW* parent = Window_GetParent(from)) Window_SendMessage(parent, message, Window_GetId(from), value, 0);
}

void ClosePopup(RGBCOLORWINDOW* popup)
{
    // The owner's popup pointer is cleared first, so the swatch never points at a destroyed
    // window.
    if (RGBCOLORWINDOW* owner = Cast(popup->owner)) owner->popup = nullptr;
    Window_Destroy(popup);
}

// Picks at a point of a track; true when the value changed.
bool Pick(RGBCOLORWINDOW* p, i32 trackIndex, i32 x, i32 y)
{
    // L is the track length in steps, and t = (x-1)/L, clamped to 0..1. Example: W=131 gives
    // L=128, and x=65 gives t=0.5.
    i32 L = WorkingWidth(p) - 3;
    if (L <= 0) return false; // no track to pick on
    float t = x < 1 ? 0.0f : float(std::min(x - 1, L)) / float(L);
    COLOR c = p->value;
    switch (p->mode) {
    case RGBCOLOR_MODE_RGB:
        // Example: t=0.5 gives 127, and the channel becomes 127/2 = 63.
        p->rgb[trackIndex] = i32(t * 255.0f);
        c = COLOR(p->rgb[0] / 2) << 16 | COLOR(p->rgb[1] / 2) << 8 | COLOR(p->rgb[2] / 2);
        break;
    case RGBCOLOR_MODE_HSV:
        if (trackIndex == 0) p->hsv.hue = i32(t * 360.0f);
        if (trackIndex == 1) p->hsv.saturation = t;
        if (trackIndex == 2) p->hsv.value = t;
        c = Color_FromHSV(p->hsv);
        break;
    case RGBCOLOR_MODE_HUE:
        // Hue mode picks the pure hue, whatever saturation and value are stored.
        p->hsv.hue = i32(t * 360.0f);
        c = Color_FromHSV({p->hsv.hue, 1, 1});
        break;
    case RGBCOLOR_MODE_GRAY: {
        p->grey = i32(t * 255.0f);
        COLOR g = COLOR(p->grey / 2);
        c = g << 16 | g << 8 | g;
        break;
    }
    default: {
        // 2D: y follows the field's rows, shifted by its 1-pixel border, and u above 1 trades
        // value for saturation as in BuildField. Points above the field clamp to white and points
        // below it to black.
        p->hsv.hue = i32(t * 360.0f);
        float u = 2.0f * float(y - 1) / 47.0f;
        if (u < 0)
            p->hsv.saturation = 0, p->hsv.value = 1;
        else if (u <= 1)
            p->hsv.saturation = u, p->hsv.value = 1;
        else if (u <= 2)
            p->hsv.saturation = 1, p->hsv.value = 2 - u;
        else
            p->hsv.saturation = 1, p->hsv.value = 0;
        c = Color_FromHSV(p->hsv);
        break;
    }
    }
    // A colour that is unchanged after NonZero sends no notification.
    c = NonZero(c);
    if (c == p->value) return false;
    p->value = c;
    // A popup's owner shows the live value, while its committed value stays put for Escape.
    if (RGBCOLORWINDOW* owner = Cast(p->owner)) owner->value = c, Window_Invalidate(owner);
    Window_Invalidate(p);
    return true;
}

// The band under a press: 0-2 a track, 3 the preview swatch, -1 none.
i32 Band(RGBCOLORWINDOW* p, i32 y)
{
    switch (p->mode) {
    // Tracks are 15 pixels tall, one every 20 pixels; the preview starts at 60 (RGB, HSV), 20
    // (Hue, Gray) or 55 (2D), as Redraw draws it. Gaps between them give -1.
    case RGBCOLOR_MODE_RGB:
    case RGBCOLOR_MODE_HSV:
        if (y >= 0 && y <= 14) return 0;
        if (y >= 21 && y <= 34) return 1;
        if (y >= 41 && y <= 54) return 2;
        return y >= 61 ? 3 : -1;
    case RGBCOLOR_MODE_HUE:
    case RGBCOLOR_MODE_GRAY:
        if (y >= 0 && y <= 14) return 0;
        return y >= 21 && y <= 39 ? 3 : -1;
    default:
        if (y >= 0 && y <= 49) return 0;
        return y >= 56 && y <= 74 ? 3 : -1;
    }
}

bool Captured(RGBCOLORWINDOW* p, CURSOR* c)
{
    // A null cursor is never held.
    if (!c) return false;
    return c == p->swatchCursor || c == p->track[0] || c == p->track[1] || c == p->track[2];
}

void OpenPopup(RGBCOLORWINDOW* swatch, CURSOR* cursor)
{
    // Climbs to the ancestor just below the root, so the popup becomes a child of the top-level
    // window.
    WINDOW* top = swatch;
    while (Window_GetParent(top) && Window_GetParent(top) != Window_Globals.root) top = Window_GetParent(top);
    // Below the swatch, else above it, on the window and the work area.
    WINDOWRECT anchor;
    Window_GetScreenRect(swatch, &anchor);
    WINDOWRECT placed = Window_PlaceChildPopup(top, anchor, kPopupWidth, kPopupHeight, POPUP_FLIP);
    i32 x = placed.x, y = placed.y;
    u32 mode = swatch->mode;
    WINDOW* made =
        Window_Create("RGBCOLOR", "", top, 0, nullptr, Window_MakeLayout(x, y, kPopupWidth, kPopupHeight, 0));
    RGBCOLORWINDOW* popup = Cast(made);
    // After creation the swatch is used only if it is still a window.
    if (!popup || !Window_IsWindow(swatch)) return;
    // The popup draws as a full picker, since the swatch bit is off, and keeps the palette bit.
    popup->pickerStyle = swatch->pickerStyle & ~RGBCOLOR_STYLE_SWATCH;
    popup->owner = swatch;
    popup->mode = mode;
    // Escape in the popup restores owner->committed, so this marks the value to go back to.
    swatch->committed = swatch->value;
    // MSG_CREATE built a field for g_lastMode; it is rebuilt for the copied mode before Store
    // recomputes the components.
    BuildField(popup);
    Store(popup, swatch->value);
    // The releasing cursor is captured, so its events go to the popup; Press treats its presses
    // outside the popup as a close.
    if (Cursor_IsCursor(cursor)) Cursor_Capture(cursor, popup);
    swatch->popup = popup;
    Window_SetFocus(popup, 0);
}

long Press(RGBCOLORWINDOW* p, long a, i32 x, i32 y)
{
    auto* c = reinterpret_cast<CURSOR*>(a);
    // A swatch records only the first pressing cursor and captures it; Release opens the popup
    // when that cursor lets go.
    if (p->pickerStyle & RGBCOLOR_STYLE_SWATCH) {
        if (!p->swatchCursor) p->swatchCursor = c;
        if (Cursor_IsCursor(c)) Cursor_Capture(c, p);
        return 1;
    }
    RGBCOLORWINDOW* owner = Cast(p->owner);
    if (p->owner) {
        Window_CloseHint();
        // In a popup a press counts as inside by its coordinates or, for a live cursor, by its
        // CURSOR_INSIDE flag.
        bool over = x >= 0 && y >= 0 && x < Window_GetWidth(p) && y < Window_GetHeight(p);
        if (Cursor_IsCursor(c)) over = (Cursor_GetFlags(c) & CURSOR_INSIDE) != 0;
        if (!over) {
            // A press outside closes the popup; the pending end goes out for the swatch.
            u32 pending = p->pending;
            // The pending message and the owner are read before ClosePopup destroys p; the end
            // goes out only while the swatch lives and has a parent.
            WINDOW* from = owner;
            ClosePopup(p);
            if (pending && Window_IsWindow(from) && Window_GetParent(from))
                Window_SendMessage(Window_GetParent(from), int(pending), Window_GetId(from), 0, 0);
            // 1 when the point still lies within a popup-sized area from the popup's origin, else
            // -1.
            return x >= 0 && y >= 0 && x < kPopupWidth && y < kPopupHeight ? 1 : -1;
        }
        if (Cursor_IsCursor(c)) Cursor_Capture(c, p);
    }
    if ((p->pickerStyle & RGBCOLOR_STYLE_PALETTE) && x > Window_GetWidth(p) - 64) {
        // Example: with w=200, a press at x=170, y=20 gives column 2, row 1, cell 6. A press on a
        // cell at or past the count is ignored.
        i32 column = (x - (Window_GetWidth(p) - 64)) / 16, row = (y - 1) / 16;
        i32 cell = row * 4 + column;
        if (row < 0 || row > 3 || column < 0 || column > 3 || cell >= g_paletteCount) return 1;
        COLOR color = g_palette[cell];
        p->value = color;
        Recompute(p);
        if (owner) owner->value = color, Window_Invalidate(owner);
        Window_Invalidate(p);
        // The end is left pending, so an outside press that closes a popup still sends
        // MSG_CHANGE_END.
        p->pending = MSG_CHANGE_END;
        Send(p, MSG_POS_CHANGED, long(p->value));
        return 1;
    }
    i32 band = Band(p, y);
    if (band < 0) return 1;
    CURSOR*& slot = band == 3 ? p->swatchCursor : p->track[band];
    if (slot) return 1;
    slot = c;
    // Outside a popup, committed marks the value at the start of the drag, which is what Escape
    // restores.
    if (!owner) p->committed = p->value;
    Window_SetFocus(p, 0);
    Window_Invalidate(p);
    if (Cursor_IsCursor(c)) Cursor_Capture(c, p);
    // The preview swatch (band 3) does not pick; dragging it starts a drag and drop in Move.
    if (band != 3 && Pick(p, band, x, y)) Send(p, MSG_POS_CHANGED, long(p->value));
    return 1;
}

// The record a dragged colour travels in: kind 'colo', the colour 8 bytes on.
struct COLORDRAG {
    u32 kind;
    u32 reserved;
    COLOR color;
};

// PaintChip gets only a window and a size, so the dragged colour reaches it through this global.
COLOR g_dragColor;

int PaintChip(WINDOW*, int w, int h)
{
    Gfx_Driver.FillRect(0, 0, w, h, 0);
    Gfx_Driver.FillRect(1, 1, w - 2, h - 2, g_dragColor);
    return 0;
}

long Move(RGBCOLORWINDOW* p, long a, i32 x, i32 y)
{
    auto* c = reinterpret_cast<CURSOR*>(a);
    // Only cursors this picker holds are handled; any other cursor gets 0.
    if (!Captured(p, c)) return 0;
    Window_Invalidate(p);
    // In a popup the swatch cursor only repaints, which moves the chip that Redraw draws under it.
    if (c == p->swatchCursor && !p->owner && Cursor_IsCursor(c)) {
        // The preview swatch is dragged out; the record lives through the drag.
        COLORDRAG record{FOURCC("colo"), 0, p->value};
        g_dragColor = p->value;
        WINDOW* self = p;
        // The call returns when the drag ends. p may have been destroyed by then, so it is checked
        // as the same live picker before its cursor is cleared.
        Window_DoDragDropCustom(c, PaintChip, 30, 30, u64(&record), Cursor_GetScreenX(c), Cursor_GetScreenY(c), p);
        if (Window_IsWindow(self) && Cast(self) == p) p->swatchCursor = nullptr;
        return 1;
    }
    for (i32 i = 0; i < 3; i++)
        if (p->track[i] == c) {
            if (Pick(p, i, x, y)) Send(p, MSG_POS_CHANGED, long(p->value));
            return 1;
        }
    return 1;
}

long Release(RGBCOLORWINDOW* p, long a, i32 x, i32 y)
{
    auto* c = reinterpret_cast<CURSOR*>(a);
    // In swatch style, the release of the pressing cursor opens the popup when none is open.
    if ((p->pickerStyle & RGBCOLOR_STYLE_SWATCH) && !p->popup && p->swatchCursor == c) {
        p->swatchCursor = nullptr;
        OpenPopup(p, c);
        return 1;
    }
    if (!Captured(p, c)) return 0;
    Window_Invalidate(p);
    // A popup keeps its capture; a standalone picker releases it.
    if (!p->owner && Cursor_IsCursor(c)) Cursor_ReleaseCapture(c);
    for (CURSOR*& t : p->track)
        if (t == c) t = nullptr;
    if (c == p->swatchCursor) {
        p->swatchCursor = nullptr;
        // Dropping the preview swatch on the palette stores the value. A cell at or past the count
        // appends at the count: with count 3, cell 9 fills cell 3 and the count becomes 4. Rows
        // and columns below 4 keep the count at most 16.
        if ((p->pickerStyle & RGBCOLOR_STYLE_PALETTE) && x > Window_GetWidth(p) - 64) {
            i32 column = (x - (Window_GetWidth(p) - 64)) / 16, row = (y - 1) / 16;
            i32 k = row * 4 + column;
            if (row >= 0 && row < 4 && column >= 0 && column < 4) {
                if (k >= g_paletteCount) k = g_paletteCount++;
                g_palette[k] = p->value;
            }
        }
        return 1;
    }
    if (!p->owner) {
        // A standalone picker ends the change now; the end is sent only if the parent's handling
        // of MSG_POS_CHANGED left the picker alive.
        Send(p, MSG_POS_CHANGED, long(p->value));
        if (Window_IsWindow(p)) Send(p, MSG_CHANGE_END, 0);
    } else {
        // A popup defers the end: it goes out on Return, or when an outside press closes the
        // popup.
        if (RGBCOLORWINDOW* owner = Cast(p->owner)) Window_Invalidate(owner);
        p->pending = MSG_CHANGE_END;
        Send(p, MSG_POS_CHANGED, long(p->value));
    }
    return 1;
}

long Key(RGBCOLORWINDOW* p, long key)
{
    // Return ends a popup's change for its swatch without closing the popup; elsewhere the key is
    // not handled.
    if (key == CONTROL_KEY_RETURN) {
        if (!p->owner) return 0;
        Send(p, MSG_CHANGE_END, 0);
        return 1;
    }
    if (key != CONTROL_KEY_ESCAPE) return 0;
    bool captured = p->track[0] || p->track[1] || p->track[2] || p->swatchCursor;
    // With nothing held and no popup, Escape only drops the focus.
    if (!captured && !p->owner) {
        Window_SetFocus(nullptr, 0);
        return 1;
    }
    // A popup restores its owner's committed value from before the popup opened; a standalone
    // picker restores the value from its last drag start or store.
    COLOR restored = p->committed;
    RGBCOLORWINDOW* owner = Cast(p->owner);
    if (owner) restored = owner->committed;
    p->value = restored;
    Recompute(p);
    if (owner) owner->value = restored, Window_Invalidate(owner);
    Window_ReleaseCapture(p);
    for (CURSOR*& t : p->track) t = nullptr;
    p->swatchCursor = nullptr;
    Window_Invalidate(p);
    // Notify for the swatch, or the picker; the second only to a live parent.
    WINDOW* from = owner ? static_cast<WINDOW*>(owner) : p;
    // The parent and id are read before ClosePopup destroys p.
    WINDOW* parent = Window_GetParent(from);
    u32 id = Window_GetId(from);
    if (owner) ClosePopup(p);
    if (Window_IsWindow(parent)) Window_SendMessage(parent, MSG_POS_CHANGED, id, long(restored), 0);
    if (Window_IsWindow(parent)) Window_SendMessage(parent, MSG_CHANGE_CANCEL, id, 0, 0);
    return 1;
}

// The steps of a mode change; a mode above 2D keeps the mode but still
// rebuilds and restores the display (an unknown menu code).
void ChangeMode(RGBCOLORWINDOW* p, u32 mode)
{
    if (mode <= RGBCOLOR_MODE_2D) g_lastMode = p->mode = mode;
    BuildField(p);
    Store(p, p->value);
}

} // namespace

int RGBColor_Redraw(WINDOW* window, int w, int h);

long RGBColor_Message(WINDOW* window, int message, long a, long b, long c)
{
    RGBCOLORWINDOW* p = Cast(window);
    if (!p) return 0;
    switch (message) {
    case MSG_CREATE:
        Window_SetTextAlign(p, 0x50);
        // A new picker starts in the mode last chosen; OpenPopup then sets a popup's mode from its
        // swatch.
        p->mode = g_lastMode;
        BuildField(p);
        return 1;
    // The field's width follows the window's.
    case MSG_SIZE: BuildField(p); return 1;
    case MSG_DESTROY:
        // A popup dies first with its top-level window: its swatch forgets it.
        if (RGBCOLORWINDOW* owner = Cast(p->owner))
            if (owner->popup == p) owner->popup = nullptr;
        // A swatch being destroyed takes its open popup with it.
        if (Window_IsWindow(p->popup)) Window_Destroy(p->popup);
        p->popup = nullptr;
        FreeField(p);
        return 0;
    case MSG_SETFOCUS: Window_Invalidate(p); return 0;
    case MSG_COMMAND: {
        static const u32 codes[] = {FOURCC("rgb "), FOURCC("hsv "), FOURCC("hue "), FOURCC("grs "), FOURCC("2d  ")};
        // The menu code becomes an index 0-4, or 5 when it matches no entry.
        u32 mode = 0;
        while (mode < 5 && u32(a) != codes[mode]) mode++;
        // The setter refuses 2D; the menu offers it, and rebuilds on any code.
        if (mode <= RGBCOLOR_MODE_GRAY)
            RGBColor_SetMode(p, mode);
        else
            ChangeMode(p, mode);
        if (RGBCOLORWINDOW* owner = Cast(p->owner)) {
            // The swatch takes the popup's mode, so the next popup opens in it.
            owner->mode = p->mode;
            // The menu took the pointer: the popup holds it again.
            if (Cursor_IsCursor(p->menuCursor)) Cursor_Capture(p->menuCursor, p);
        }
        return 1;
    }
    case MSG_RBUTTONUP: {
        // A swatch offers no mode menu.
        if (p->pickerStyle & RGBCOLOR_STYLE_SWATCH) return 0;
        static const MENUENTRY modes[] = {{"RGB", nullptr, FOURCC("rgb ")},
                                          {"HSV", nullptr, FOURCC("hsv ")},
                                          {"Hue", nullptr, FOURCC("hue ")},
                                          {"Grayscale", nullptr, FOURCC("grs ")},
                                          {"2D", nullptr, FOURCC("2d  ")}};
        auto* cursor = reinterpret_cast<CURSOR*>(a);
        // The menu's cursor is kept, so MSG_COMMAND can give it back to a popup.
        p->menuCursor = Cursor_IsCursor(cursor) ? cursor : nullptr;
        Menu_Popup(p, p->menuCursor, modes, 5);
        return 1;
    }
    case MSG_GETHINT: return long(p->hint.text);
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: return Press(p, a, i32(b), i32(c));
    case MSG_MOUSEMOVE: return Move(p, a, i32(b), i32(c));
    case MSG_LBUTTONUP: return Release(p, a, i32(b), i32(c));
    case MSG_KEYDOWN: return Key(p, a);
    default: return 0;
    }
}

WINDOW* RGBColor_New() { return Control_NewInstance<RGBCOLORWINDOW>(); }

void RGBColor_Delete(WINDOW* window)
{
    // FreeField runs only for a window that Cast accepts; the window is deleted in either case.
    if (RGBCOLORWINDOW* p = Cast(window)) FreeField(p);
    delete window;
}

void RGBColor_Register()
{
    if (g_prototype.owner) return;
    Control_RegisterPrototype(&g_prototype, "RGBCOLOR", RGBCOLOR_TAG, RGBColor_New, RGBColor_Delete, RGBColor_Message,
                              RGBColor_Redraw);
}

void RGBColor_SetStyle(WINDOW* window, u32 style)
{
    RGBCOLORWINDOW* p = Cast(window);
    if (!p) return;
    p->pickerStyle = style;
    // The field is rebuilt because the palette bit changes the working width.
    BuildField(p);
    Window_Invalidate(p);
}

void RGBColor_SetValue(WINDOW* window, COLOR color)
{
    RGBCOLORWINDOW* p = Cast(window);
    if (!p) return;
    Store(p, color);
    // An open popup takes the value too, and its committed value with it.
    if (RGBCOLORWINDOW* popup = Cast(p->popup)) Store(popup, color);
}

COLOR RGBColor_GetValue(WINDOW* window)
{
    RGBCOLORWINDOW* p = Cast(window);
    return p ? p->value : 0;
}

void RGBColor_SetMode(WINDOW* window, u32 mode)
{
    RGBCOLORWINDOW* p = Cast(window);
    if (!p || mode > RGBCOLOR_MODE_GRAY) return;
    ChangeMode(p, mode);
    // An open popup keeps its own mode and takes only the value.
    if (RGBCOLORWINDOW* popup = Cast(p->popup)) Store(popup, p->value);
}

u32 RGBColor_GetLastMode() { return g_lastMode; }

void RGBColor_SetCustomColors(const COLOR* colors, i32 n)
{
    // The count is set even when colors is null or is the palette itself; the entries already held
    // then stay as they are, without NonZero. Example: n=20 gives a count of 16.
    g_paletteCount = std::clamp(n, 0, RGBCOLOR_PALETTE_SIZE);
    if (!colors || colors == g_palette) return;
    for (i32 i = 0; i < g_paletteCount; i++) g_palette[i] = NonZero(colors[i]);
}

i32 RGBColor_GetCustomColors(COLOR* out, i32 n)
{
    // Copies at most n entries and returns how many it copied.
    if (n < 1 || !out) return 0;
    i32 count = std::min(n, g_paletteCount);
    std::memcpy(out, g_palette, size_t(count) * sizeof(COLOR));
    return count;
}

// ---- Painting ---------------------------------------------------------------------

namespace {

// Draws a 13-pixel strip of W-2 one-pixel columns coloured by at(t) for t = (x-1)/L, over an
// optional black bar, then a black marker at 1 + L*marker. Hue and Gray draw no bar.
void Track(RGBCOLORWINDOW* p, i32 y, COLOR (*at)(RGBCOLORWINDOW*, i32, float), i32 index, float marker, bool bar)
{
    i32 W = WorkingWidth(p), L = W - 3;
    if (bar) Gfx_Driver.FillRect(0, y, W, 15, 0);
    for (i32 x = 1; x <= W - 2 && L > 0; x++)
        Gfx_Driver.FillRect(x, y + 1, 1, 13, at(p, index, float(x - 1) / float(L)));
    if (L > 0) Gfx_Driver.FillRect(1 + i32(float(L) * marker), y, 1, 14, 0);
}

// The current colour with channel i replaced by t*127, at shift 16, 8 or 0 for i = 0, 1, 2.
// Example: i=1 and t=0.5 put 63 in bits 8-15.
COLOR RgbAt(RGBCOLORWINDOW* p, i32 i, float t)
{
    COLOR c = p->value;
    u32 ch = u32(t * 127.0f);
    u32 shift = 16 - 8 * u32(i);
    return (c & ~(0xFFu << shift)) | ch << shift;
}

// The hue track shows pure hues whatever the stored saturation and value; the other two tracks
// vary one component of the current triple.
COLOR HsvAt(RGBCOLORWINDOW* p, i32 i, float t)
{
    HSVCOLOR h = p->hsv;
    if (i == 0) return Color_FromHSV({i32(t * 360.0f), 1, 1});
    if (i == 1) h.saturation = t;
    if (i == 2) h.value = t;
    return Color_FromHSV(h);
}

COLOR GreyAt(RGBCOLORWINDOW*, i32, float t)
{
    COLOR g = COLOR(t * 127.0f);
    return g << 16 | g << 8 | g;
}

} // namespace

int RGBColor_Redraw(WINDOW* window, int w, int h)
{
    RGBCOLORWINDOW* p = Cast(window);
    if (!p) return 0;
    // Swatch style draws only the value inside a black frame.
    if (p->pickerStyle & RGBCOLOR_STYLE_SWATCH) {
        Gfx_Driver.FillRect(0, 0, w, h, 0);
        Gfx_Driver.FillRect(1, 1, w - 2, h - 2, p->value);
        return 0;
    }
    Gfx_Driver.FillRect(0, 0, w, h, 0x515151);
    i32 W = WorkingWidth(p), L = W - 3;
    i32 preview = 60;
    switch (p->mode) {
    case RGBCOLOR_MODE_RGB:
        // The marker is the 7-bit channel over 127, so a channel of 127 puts it at the track's
        // end.
        for (i32 i = 0; i < 3; i++) Track(p, 20 * i, RgbAt, i, float((p->value >> (16 - 8 * i)) & 0xFF) / 127.0f, true);
        break;
    case RGBCOLOR_MODE_HSV:
        Track(p, 0, HsvAt, 0, float(p->hsv.hue) / 360.0f, true);
        Track(p, 20, HsvAt, 1, p->hsv.saturation, true);
        Track(p, 40, HsvAt, 2, p->hsv.value, true);
        break;
    case RGBCOLOR_MODE_HUE:
        Track(p, 0, HsvAt, 0, float(p->hsv.hue) / 360.0f, false);
        preview = 20;
        break;
    case RGBCOLOR_MODE_GRAY:
        Track(p, 0, GreyAt, 0, float(p->grey) / 255.0f, false);
        preview = 20;
        break;
    default: {
        if (p->field) Gfx_Driver.DrawBitmap(1, 1, p->field, 0, 0);
        i32 cx = L > 0 ? i32(float(L) * float(p->hsv.hue) / 360.0f) : 0;
        // The crosshair row mirrors the field: saturation*24 below full saturation, else
        // (2-value)*24. Example: saturation 1 and value 0.5 give row 36.
        i32 cy = i32((p->hsv.saturation >= 1.0f ? 2.0f - p->hsv.value : p->hsv.saturation) * 24.0f);
        Gfx_Driver.FillRect(cx - 2, cy, 5, 1, 0);
        Gfx_Driver.FillRect(cx, cy - 2, 1, 5, 0);
        preview = 55;
        break;
    }
    }
    Gfx_Driver.FillRect(0, preview, W, 20, 0);
    Gfx_Driver.FillRect(1, preview + 1, W - 2, 18, p->value);
    // The palette is a 4x4 grid of 15-pixel cells with 1-pixel black lines; unused cells are grey
    // with a dark diagonal.
    if (p->pickerStyle & RGBCOLOR_STYLE_PALETTE) {
        Gfx_Driver.FillRect(w - 65, 0, 1, 65, 0);
        Gfx_Driver.FillRect(w - 65, 0, 65, 1, 0);
        for (i32 k = 0; k < RGBCOLOR_PALETTE_SIZE; k++) {
            i32 x = w - 64 + 16 * (k % 4), y = 16 * (k / 4) + 1;
            if (k < g_paletteCount) {
                Gfx_Driver.FillRect(x, y, 15, 15, g_palette[k]);
            } else {
                Gfx_Driver.FillRect(x, y, 15, 15, 0x606060);
                Gfx_Driver.DrawLine(x, y + 14, x + 14, y, 0x282828);
            }
            Gfx_Driver.FillRect(x + 15, y, 1, 16, 0);
            Gfx_Driver.FillRect(x, y + 15, 16, 1, 0);
        }
    }
    // In a popup the swatch cursor carries a chip of the value.
    if (p->owner && Cursor_IsCursor(p->swatchCursor) && (Cursor_GetFlags(p->swatchCursor) & CURSOR_LEFT)) {
        i32 cx = 0, cy = 0;
        Window_ScreenToClient(p, Cursor_GetScreenX(p->swatchCursor), Cursor_GetScreenY(p->swatchCursor), &cx, &cy);
        Gfx_Driver.FillRect(cx - 8, cy - 8, 16, 16, 0);
        Gfx_Driver.FillRect(cx - 7, cy - 7, 14, 14, p->value);
    }
    return 0;
}
