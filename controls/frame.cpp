// FRAME. Presses start a move, a resize or an icon press (flags 27-31 of
// the state word); the release ends them and acts on the icon still under
// the pointer. Escape during a move or resize puts the frame back and, like
// a release, clears all five flags.
#include "controls/frame.h"

#include <algorithm>

#include "controls/registration.h"
#include "controls/scrollbar.h"
#include "controls/skin_names.h"
#include "foundation/keys.h"
#include "render/bridge/font_metrics.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/modal.h"

namespace {

// Bits 0-10 are style switches and bits 27-31 are press flags in the same state word. This is why
// Frame_SetStyle keeps bits 24-31 and the XML messages touch only the low 16 bits. MSG_CREATE's
// 0x85 is title, title drag and border.
enum : u32 {
    STYLE_TITLE = 0x1,
    STYLE_BLACK = 0x2,
    STYLE_TITLE_DRAG = 0x4,
    STYLE_RESIZABLE = 0x8,
    STYLE_DRAG_ANYWHERE = 0x10,
    STYLE_ICONS = 0x20,
    STYLE_DIALOG_KEYS = 0x40,
    STYLE_BORDER = 0x80,
    STYLE_SKIN_TOP = 0x100,
    STYLE_SKIN_BORDER = 0x200,
    STYLE_INVISIBLE = 0x400,

    // Press sets these. Release, and the Escape path in DialogKey, clear all five at once through
    // PRESS_FLAGS.
    FLAG_RESIZING = 1u << 27,
    FLAG_MOVING = 1u << 28,
    FLAG_CLOSE = 1u << 29,
    FLAG_MAXIMIZE = 1u << 30,
    FLAG_REDUCE = 1u << 31,
    PRESS_FLAGS = FLAG_RESIZING | FLAG_MOVING | FLAG_CLOSE | FLAG_MAXIMIZE | FLAG_REDUCE,
};

// Indexes into Skins. Frame_Register fills Skins from Skin_FrameImages in this same order, so the
// enum and that table must stay aligned.
enum {
    CLOSE_ON,
    CLOSE,
    REDUCE_ON,
    REDUCE,
    ENLARGE_ON,
    ENLARGE,
    GRIP,
    TITLE,
    TITLE_OFF,
    TOP_CORNER,
    TOP_BORDER,
    BOTTOM_CORNER,
    SKIN_COUNT
};

enum { ZONE_NONE, ZONE_CLOSE, ZONE_REDUCE, ZONE_ENLARGE, ZONE_TITLE };

// anchor is the press point in frame coordinates. origin is what the press started from: the
// position for a move, the size for a resize, and Escape puts it back. restore holds x, y, width
// and height for Frame_Maximize to toggle back to.
struct FRAMEWINDOW : CONTROLWINDOW {
    u32 state = 0;
    COLOR background = 0x515151;
    i32 anchor[2] = {};
    i32 origin[2] = {};
    u32 hover = ZONE_NONE;
    i32 restore[4] = {};
    zvOskelBridge::LabelView title;
};

WINDOW Frame_Prototype;
RESOURCE_ENTRY* Skins[SKIN_COUNT];

FRAMEWINDOW* AsFrame(WINDOW* window) { return Control_CastAs<FRAMEWINDOW>(window, &Frame_Prototype); }

// All three icon slots are laid out with the close icon's width.
int IconWidth() { return ControlSkin_Width(Skins[CLOSE]); }

bool IsTopLevel(WINDOW* w) { return Window_GetParent(w) == Window_Globals.root; }

// The parent's client rectangle, or the display's usable one for a
// top-level frame; the top goes up to the platform window's frame.
WINDOWRECT Bounds(FRAMEWINDOW* f, bool forDrag)
{
    WINDOWRECT r;
    WINDOW* parent = Window_GetParent(f);
    if (!parent || IsTopLevel(f)) {
        r = Window_GetDisplayBounds();
    } else {
        Window_GetClientRect(parent, &r);
        r.x = r.y = 0;
    }
    // For a drag, the top may rise to the platform window's frame when that frame starts higher:
    // r.y 24 and os.y 0 give 0. An empty platform frame is ignored.
    if (forDrag) {
        WINDOWRECT os = Window_GetOSWindowFrame(f);
        if (os.width > 0 && os.height > 0) r.y = std::min(r.y, os.y);
    }
    return r;
}

void SetInset(FRAMEWINDOW* f)
{
    bool border = (f->state & (STYLE_BORDER | STYLE_SKIN_TOP | STYLE_SKIN_BORDER)) != 0;
    // Margins are 1 with any border style and 0 without. A title replaces only the top margin,
    // with the title bar height.
    int b = border ? 1 : 0;
    WINDOWLAYOUT& L = f->clientLayout;
    L.marginTop = (f->state & STYLE_TITLE) ? Frame_GetTitleBarHeight(f) : b;
    L.marginLeft = L.marginRight = L.marginBottom = b;
    Window_SetClientLayout(f, L.x, L.y, L.width, L.height, 0x33);
}

u32 ZoneAt(FRAMEWINDOW* f, int x, int y)
{
    // Zones exist only with icons and only inside the title bar height. Slots are cw wide and 6 px
    // apart, with strict bounds: cw 16 gives close 7-21, reduce 29-43, enlarge 51-65 and title
    // from 73. The gaps between slots answer ZONE_NONE.
    if (!(f->state & STYLE_ICONS) || y < 0 || y >= Frame_GetTitleBarHeight(f)) return ZONE_NONE;
    int cw = IconWidth();
    if (x > 6 && x < cw + 6) return ZONE_CLOSE;
    if (x > cw + 12 && x < 2 * cw + 12) return ZONE_REDUCE;
    if (x > 2 * cw + 18 && x < 3 * cw + 18) return ZONE_ENLARGE;
    if (x > 3 * cw + 24) return ZONE_TITLE;
    return ZONE_NONE;
}

bool InCorner(FRAMEWINDOW* f, int x, int y)
{
    // The grip area starts one pixel before the grip image, where Frame_Redraw draws it. A 100x80
    // frame with a 12x12 grip answers true from (87, 67).
    if (!(f->state & STYLE_RESIZABLE)) return false;
    return x >= Window_GetWidth(f) - ControlSkin_Width(Skins[GRIP]) - 1 &&
           y >= Window_GetHeight(f) - ControlSkin_Height(Skins[GRIP]) - 1;
}

// A top-level resizable frame also toggles from the bottom strip left of
// the corner.
bool InBottomStrip(FRAMEWINDOW* f, int x, int y)
{
    // x has no lower bound and y no upper one here, so Release also checks that the pointer is
    // inside the frame.
    if (!IsTopLevel(f) || !(f->state & STYLE_RESIZABLE)) return false;
    return x < Window_GetWidth(f) - ControlSkin_Width(Skins[GRIP]) - 1 &&
           y >= Window_GetHeight(f) - ControlSkin_Height(Skins[GRIP]) - 1;
}

CURSOR* CapturingCursor(FRAMEWINDOW* f)
{
    for (CURSOR* c = Window_GetFirstCursor(f); c; c = Cursor_GetNext(c))
        if (Cursor_IsCaptured(c) && Cursor_GetWindow(c) == f) return c;
    return nullptr;
}

long Press(FRAMEWINDOW* f, CURSOR* cursor, int message, int x, int y)
{
    // Checks run in priority order: the resize corner beats the icons, the icons beat maximize by
    // title double-click or bottom strip, and any remaining title or drag-anywhere press starts a
    // move. hover must already be current from the last MSG_MOUSEMOVE. An unclaimed press returns
    // 0 so it goes on. A claimed one captures the cursor, so moves and the release come back here.
    int W = Window_GetWidth(f), H = Window_GetHeight(f);
    if (InCorner(f, x, y)) {
        f->anchor[0] = x, f->anchor[1] = y;
        f->origin[0] = W, f->origin[1] = H;
        f->state |= FLAG_RESIZING;
    } else if (f->hover == ZONE_ENLARGE) {
        f->state |= FLAG_MAXIMIZE;
    } else if (f->hover == ZONE_REDUCE) {
        f->state |= FLAG_REDUCE;
    } else if (f->hover == ZONE_CLOSE) {
        f->state |= FLAG_CLOSE;
    } else if ((message == MSG_LBUTTONDBLCLK && f->hover == ZONE_TITLE) || InBottomStrip(f, x, y)) {
        f->state |= FLAG_MAXIMIZE;
    } else if ((y < Frame_GetTitleBarHeight(f) && (f->state & STYLE_TITLE_DRAG)) || (f->state & STYLE_DRAG_ANYWHERE)) {
        f->anchor[0] = x, f->anchor[1] = y;
        f->origin[0] = f->rect.x, f->origin[1] = f->rect.y;
        f->state |= FLAG_MOVING;
    } else {
        return 0;
    }
    if (Cursor_IsCursor(cursor)) Cursor_Capture(cursor, f);
    return 1;
}

long Release(FRAMEWINDOW* f, CURSOR* cursor, int x, int y)
{
    // Only the release of the cursor that captured this frame counts. A captured release with no
    // flag held is still consumed.
    if (!Cursor_IsCursor(cursor) || !Cursor_IsCaptured(cursor) || Cursor_GetWindow(cursor) != f) return 0;
    Cursor_ReleaseCapture(cursor);
    u32 held = f->state & PRESS_FLAGS;
    if (!held) return 1;
    f->state &= ~PRESS_FLAGS;
    // An icon acts only if the pointer is still over the same zone, since Hover keeps updating
    // hover while an icon is held. over bounds the bottom strip test.
    bool over = x >= 0 && y >= 0 && x < Window_GetWidth(f) && y < Window_GetHeight(f);
    if ((held & FLAG_CLOSE) && f->hover == ZONE_CLOSE) {
        Window_SendMessage(f, MSG_CLOSE, 0, 0, 0);
    } else if ((held & FLAG_MAXIMIZE) &&
               (f->hover == ZONE_ENLARGE || f->hover == ZONE_TITLE || (over && InBottomStrip(f, x, y)))) {
        Frame_Maximize(f);
    } else if ((held & FLAG_REDUCE) && f->hover == ZONE_REDUCE) {
        Window_MinimizeOSWindow(f);
    }
    return 1;
}

void DragStep(FRAMEWINDOW* f, int x, int y)
{
    // A move adds the pointer's offset from the anchor to the current position. Edges within 8 px
    // of a bound snap to it: L 0 and nx 5 give 0, and R 800, W 300 and nx 495 give 500.
    WINDOWRECT b = Bounds(f, true);
    int L = b.x, T = b.y, R = b.x + b.width, Bot = b.y + b.height;
    int W = Window_GetWidth(f), H = Window_GetHeight(f);
    if (f->state & FLAG_MOVING) {
        int nx = f->rect.x + (x - f->anchor[0]);
        int ny = f->rect.y + (y - f->anchor[1]);
        if (L - 8 < nx && nx < L + 8)
            nx = L;
        else if (R - 8 < nx + W && nx + W < R + 8)
            nx = R - W;
        // At least 40 px stay inside horizontally: L 0 and W 300 allow nx down to -260. The top
        // never goes above T, and never lower than 40 px above the bottom bound.
        if (nx < L - W + 40)
            nx = L - W + 40;
        else if (nx > R - 40)
            nx = std::max(0, R - 40);
        if (ny < T)
            ny = T;
        else if (Bot - 8 < ny + H && ny + H < Bot + 8)
            ny = Bot - H;
        else if (ny > Bot - 40)
            ny = std::max(0, Bot - 40);
        Window_Move(f, nx, ny, 0);
    } else if (f->state & FLAG_RESIZING) {
        // A resize measures from the size and anchor taken at the press. Right and bottom edges
        // snap within 8 px of the bounds, as in a move; otherwise a far edge is capped at the
        // bound minus 40 plus the current size.
        int nw = f->origin[0] + (x - f->anchor[0]);
        int nh = f->origin[1] + (y - f->anchor[1]);
        int fx = f->rect.x, fy = f->rect.y;
        if (R - 8 < fx + nw && fx + nw < R + 8)
            nw = R - fx;
        else if (fx + nw > R - 40 + W)
            nw = R - 40 + W - fx;
        if (Bot - 8 < fy + nh && fy + nh < Bot + 8)
            nh = Bot - fy;
        else if (fy + nh > Bot - 40 + H)
            nh = Bot - 40 + H - fy;
        Window_SetSize(f, nw, nh, 0);
    }
}

long Hover(FRAMEWINDOW* f, CURSOR* cursor, int x, int y)
{
    // Hover tracking pauses during a move or resize, so hover keeps its value from the press.
    if (f->state & (FLAG_RESIZING | FLAG_MOVING)) return 0;
    u32 zone = ZoneAt(f, x, y);
    if (Cursor_IsCursor(cursor)) Cursor_SetShape(cursor, InCorner(f, x, y) ? 5 : 0);
    if (zone != f->hover) {
        // Only icons are highlighted, so moving between no zone and the title needs no repaint.
        bool onlyTitle = (zone == ZONE_NONE || zone == ZONE_TITLE) && (f->hover == ZONE_NONE || f->hover == ZONE_TITLE);
        f->hover = zone;
        if (!onlyTitle) Window_Invalidate(f);
    }
    return 1;
}

// Return and Escape push the dialog's button of that id, when it can be.
long PushButton(FRAMEWINDOW* f, u32 id)
{
    WINDOW* button = Window_FindById(f, id);
    // With no button of that id, 0 lets the key go on. A disabled or hidden button swallows the
    // key without a notice.
    if (!button) return 0;
    if (!Window_IsEnabled(button) || !Window_IsVisible(button)) return 1;
    Window_SendMessage(f, MSG_BUTTON_PUSHED, long(id), 0, 0);
    return 1;
}

long DialogKey(FRAMEWINDOW* f, long key)
{
    // Return is ignored during a move or resize. Escape during one releases capture and puts
    // origin back; otherwise Escape pushes button 2, as Return pushes button 1.
    CURSOR* capture = CapturingCursor(f);
    switch (key) {
    case 13:
        if (capture && (f->state & (FLAG_MOVING | FLAG_RESIZING))) return 0;
        return PushButton(f, 1);
    case 259:
        if (capture) {
            Cursor_ReleaseCapture(capture);
            if (f->state & FLAG_RESIZING)
                Window_SetSize(f, f->origin[0], f->origin[1], 0);
            else if (f->state & FLAG_MOVING)
                Window_Move(f, f->origin[0], f->origin[1], 0);
            // The release will not come to the frame any more: clear what it would.
            if (Window_IsWindow(f)) f->state &= ~PRESS_FLAGS;
            return 1;
        }
        return PushButton(f, 2);
    case 258: {
        WINDOW* before = Window_GetFocus();
        // Moves focus forward, or backward while key 1 is down, and claims the key only if focus
        // actually changed.
        WINDOW* after = Sys_IsKeyDown(1) ? Window_FocusPrev(before) : Window_FocusNext(before);
        return after && after != before ? 1 : 0;
    }
    default: return 0;
    }
}

void DrawIcon(int x, int y, int on, int off, bool hover)
{
    // A missing skin bitmap leaves the icon undrawn, but its zone stays clickable.
    BITMAP* b = ControlSkin_Bitmap(Skins[hover ? on : off]);
    if (b) Gfx_Driver.DrawBitmap(x, y, b, 0x808080, 0);
}

} // namespace

WINDOW* Frame_New()
{
    auto* f = new FRAMEWINDOW();
    if (!f) return nullptr;
    f->Message = Frame_Message;
    f->Redraw = Frame_Redraw;
    return f;
}

void Frame_Delete(WINDOW* window)
{
    if (window) delete window;
}

void Frame_Register()
{
    const char* names[SKIN_COUNT];
    for (int i = 0; i < SKIN_COUNT; i++) names[i] = Skin_FrameImages[i].name;
    // A missing image is drawn as nothing (a body as the plain background):
    // the frame still registers, so a window that holds one still opens.
    ControlSkin_AcquireEach(Skins, names, SKIN_COUNT);
    Control_RegisterPrototype(&Frame_Prototype, "FRAME", FRAME_TAG, Frame_New, Frame_Delete, Frame_Message,
                              Frame_Redraw);
}

int Frame_GetTitleBarHeight(WINDOW* window)
{
    RESOURCE_ENTRY* font = Window_GetFont(window);
    // A window without a font gets metrics for size 0.
    zvOskelBridge::FontMetrics metrics(font ? u32(font->request.size) : 0u);
    return metrics.lineMetrics() + 8;
}

void Frame_SetStyle(WINDOW* frame, u32 style)
{
    FRAMEWINDOW* f = AsFrame(frame);
    if (!f) return;
    // The high byte keeps any press flags, so a style change during a drag does not end the drag.
    f->state = (f->state & 0xFF000000u) | (style & 0xFFFFFF);
    SetInset(f);
    Window_Invalidate(f);
}

void Frame_SetBackgroundColor(WINDOW* frame, COLOR color)
{
    FRAMEWINDOW* f = AsFrame(frame);
    if (!f) return;
    f->background = color;
    Window_Invalidate(f);
}

void Frame_Maximize(WINDOW* frame)
{
    FRAMEWINDOW* f = AsFrame(frame);
    if (!f) return;
    // The frame counts as maximized when each edge is within 10 px of the drag bounds, e.g. bounds
    // 0,0 1000x800 and frame 5,5 985x790. Then it goes back to restore; otherwise it saves its
    // rectangle there and fills the bounds. The size is set only if the frame still exists after
    // the move.
    WINDOWRECT b = Bounds(f, true);
    WINDOWRECT r = f->rect;
    if (r.x <= b.x + 10 && r.y <= b.y + 10 && r.width >= b.width - 20 && r.height >= b.height - 20) {
        Window_Move(f, f->restore[0], f->restore[1], 0);
        if (Window_IsWindow(f)) Window_SetSize(f, f->restore[2], f->restore[3], 0);
    } else {
        f->restore[0] = r.x, f->restore[1] = r.y, f->restore[2] = r.width, f->restore[3] = r.height;
        Window_Move(f, b.x, b.y, 0);
        if (Window_IsWindow(f)) Window_SetSize(f, b.width, b.height, 0);
    }
}

long Frame_Message(WINDOW* window, int message, long a, long b, long c)
{
    FRAMEWINDOW* f = AsFrame(window);
    if (!f) return 0;
    // Scroll bars see every message first, and anything they claim goes no further.
    if (long r = ScrollBar_HandleMessage(f, message, a, b, c)) return r;
    if (!Window_IsWindow(f)) return 0;
    auto* cursor = reinterpret_cast<CURSOR*>(a);
    switch (message) {
    case MSG_CREATE: {
        f->state = 0x85;
        f->background = 0x515151;
        WINDOWRECT p = Bounds(f, false);
        // The restore rectangle starts as the middle two thirds of the bounds: 1200x900 gives
        // 800x600 at 200,150.
        f->restore[0] = p.x + p.width / 6, f->restore[1] = p.y + p.height / 6;
        f->restore[2] = 2 * p.width / 3, f->restore[3] = 2 * p.height / 3;
        Window_SetAutoId(f, 1);
        Window_SetStyle(f, 0x808080);
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 12, 1);
        Window_SetFont(f, font);
        Resource_Release(&Resource_Manager, font);
        Window_SetNoFocus(f);
        // Sets bits 4-7 of flags, which Frame_Redraw passes to Control_SetUpCaption for the title.
        f->flags = (f->flags & ~0xF0u) | 0xF0;
        SetInset(f);
        return 1;
    }
    case MSG_SETFOCUS:
        if (a) Window_BringToFront(f);
        return 0;
    case MSG_HIGHLIGHT:
        // When the highlight goes away, a lit icon is cleared so it does not stay drawn as
        // hovered.
        if (a == 0 && f->hover != ZONE_NONE) {
            f->hover = ZONE_NONE;
            Window_Invalidate(f);
        }
        return 0;
    case MSG_XML_READ: {
        // Margins are recomputed because the title and border bits may have changed.
        long r = Control_ReadStyle(a, &f->state, 0xFFFF);
        if (r) {
            SetInset(f);
            Window_Invalidate(f);
        }
        return r;
    }
    case MSG_XML_WRITE: return Control_WriteStyle(a, f->state, 0xFFFF);
    case MSG_MOUSEMOVE:
        // Moves of the capturing cursor during a move or resize go to DragStep.
        if (Cursor_IsCursor(cursor) && Cursor_IsCaptured(cursor) && Cursor_GetWindow(cursor) == f &&
            (f->state & (FLAG_MOVING | FLAG_RESIZING))) {
            DragStep(f, int(b), int(c));
            return 1;
        }
        // Also while an icon is held: a release off the icon must not act.
        return Hover(f, cursor, int(b), int(c));
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK: return Press(f, cursor, message, int(b), int(c));
    case MSG_LBUTTONUP: return Release(f, cursor, int(b), int(c));
    case MSG_KEYDOWN: return (f->state & STYLE_DIALOG_KEYS) ? DialogKey(f, a) : 0;
    default: return 0;
    }
}

int Frame_Redraw(WINDOW* window, int width, int height)
{
    FRAMEWINDOW* f = AsFrame(window);
    // Draws the title bar, icons and caption, then the body, grip, border and scroll bars in that
    // order. An invisible frame draws nothing, not even its scroll bars.
    if (!f || (f->state & STYLE_INVISIBLE)) return 0;
    GFX_DRIVER* gfx = &Gfx_Driver;
    int W = width, H = height, T = 0;
    if (f->state & STYLE_TITLE) {
        int TH = Frame_GetTitleBarHeight(f);
        WINDOW* modal = Window_GetModal();
        // The title uses the inactive image while a modal window exists and this frame is outside
        // its scope.
        bool active = !modal || Window_IsInModalScope(f);
        BITMAP* title = ControlSkin_Bitmap(Skins[active ? TITLE : TITLE_OFF]);
        if (title) gfx->DrawBitmapTiled(0, 0, title, W, TH, 0x808080, GFX_MIRROR_X | GFX_MIRROR_Y);
        if (f->state & STYLE_ICONS) {
            int cw = IconWidth();
            // Icons are centered vertically, never above the bar's top. Reduce and enlarge are
            // drawn only for a resizable frame.
            int y = std::max(0, (TH - ControlSkin_Height(Skins[CLOSE])) / 2);
            DrawIcon(6, y, CLOSE_ON, CLOSE, f->hover == ZONE_CLOSE);
            if (f->state & STYLE_RESIZABLE) {
                DrawIcon(cw + 12, y, REDUCE_ON, REDUCE, f->hover == ZONE_REDUCE);
                DrawIcon(cw + ControlSkin_Width(Skins[REDUCE]) + 18, y, ENLARGE_ON, ENLARGE, f->hover == ZONE_ENLARGE);
            }
        }
        Control_SetUpCaption(f, f->title, f->text.text, f->flags & 0xF0);
        f->title.setMaxSize(0, 0, W, TH);
        f->title.draw(0, 0);
        T = TH;
    }
    // A skinned body whose images are missing is filled as a plain one.
    BITMAP* topCorner = ControlSkin_Bitmap(Skins[TOP_CORNER]);
    BITMAP* topBorder = ControlSkin_Bitmap(Skins[TOP_BORDER]);
    BITMAP* bottomCorner = ControlSkin_Bitmap(Skins[BOTTOM_CORNER]);
    bool skinned = false;
    if (f->state & STYLE_SKIN_TOP) {
        skinned = topCorner != nullptr;
        if (skinned) gfx->DrawBitmapTiled(0, T, topCorner, W, H - T, 0x808080, GFX_MIRROR_X | GFX_MIRROR_Y);
    } else if (f->state & STYLE_SKIN_BORDER) {
        skinned = topBorder && bottomCorner;
        // The border skin tiles the top image down to the bottom corner's height, then draws that
        // corner across the bottom. Both images are needed.
        int bh = ControlSkin_Height(Skins[BOTTOM_CORNER]);
        if (skinned) {
            gfx->DrawBitmapTiled(0, T, topBorder, W, H - T - bh, 0x808080, GFX_MIRROR_X | GFX_CLAMP_Y);
            gfx->DrawBitmapTiled(0, H - bh, bottomCorner, W, bh, 0x808080, GFX_MIRROR_X);
        }
    }
    if (!skinned) Window_FillRect(f, 0, T, W, H - T, (f->state & STYLE_BLACK) ? 0 : f->background);
    if (f->state & STYLE_RESIZABLE) {
        BITMAP* grip = ControlSkin_Bitmap(Skins[GRIP]);
        if (grip)
            gfx->DrawBitmap(W - ControlSkin_Width(Skins[GRIP]) - 1, H - ControlSkin_Height(Skins[GRIP]) - 1, grip,
                            0x808080, 0);
    }
    if (f->state & STYLE_BORDER) {
        // The top line is drawn only without a title, since the title bar already fills the top.
        if (!(f->state & STYLE_TITLE)) gfx->FillRect(0, T, W, 1, 0x242C2C);
        gfx->FillRect(0, T, 1, H - T, 0x242C2C);
        gfx->FillRect(W - 1, T, 1, H - T, 0x242C2C);
        gfx->FillRect(1, H - 1, W - 2, 1, 0x242C2C);
    }
    ScrollBar_Redraw(f, width, height);
    return 0;
}
