// The COMBO class: the closed field, its keys, and the modal drop-down.
#include "controls/control_keys.h"
#include "controls/control_new.h"
#include "controls/combo.h"

#include <algorithm>

#include "controls/button.h"
#include "controls/registration.h"
#include "controls/row_text.h"
#include "controls/scrollbar.h"
#include "foundation/clock.h"
#include "render/resources/resource_manager.h"
#include "windows/input.h"
#include "windows/modal.h"
#include "windows/popup_place.h"

namespace {

// The prototype for both the field and its drop-down; Combo_Cast checks against it, and
// Combo_Register does nothing once its owner is set.
WINDOW g_comboPrototype;

// The tallest the drop-down gets, in pixels; longer lists scroll.
constexpr i32 kMaxDropDown = 400;

// Captions and rows keep to one line, cut at the box's edge (mode 4): a text
// wider than the field must not wrap onto a second line the field cannot show.
zvOskelBridge::Wrapping OneLine()
{
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(4);
    return wrapping;
}

void SetRowHeight(COMBOWINDOW* combo)
{
    RESOURCE_ENTRY* font = Window_GetFont(combo);
    zvOskelBridge::FontMetrics metrics(font ? u32(font->request.size) : 0u);
    // The row height is the font's line metrics plus 5; a window without a font is measured at
    // size 0.
    combo->rowHeight = metrics.lineMetrics() + 5;
}

// The combo whose items a window shows: itself, or a drop-down's live owner.
COMBOWINDOW* ItemsOf(COMBOWINDOW* combo) { return combo->owner ? Combo_Cast(combo->owner) : combo; }

// A linear walk; answers -1 when the item is not in this list.
i32 IndexOf(COMBOWINDOW* items, const COMBOITEM* item)
{
    i32 i = 0;
    for (COMBOITEM* it = items->items.first; it; it = it->next, i++)
        if (it == item) return i;
    return -1;
}

// A linear walk; answers null for a negative index or one past the end.
COMBOITEM* At(COMBOWINDOW* items, i64 index)
{
    i64 i = 0;
    for (COMBOITEM* it = items->items.first; it; it = it->next, i++)
        if (i == index) return it;
    return nullptr;
}

// The item a key moves to from the current one (the selection, else the first).
COMBOITEM* KeyTarget(COMBOWINDOW* window, COMBOWINDOW* items, long key, bool* handled)
{
    *handled = true;
    // A selection from another combo's list counts as none.
    COMBOITEM* current = ComboItem_Check(window->selection);
    if (current && current->combo != items) current = nullptr;
    COMBOITEM* first = items->items.first;
    // An empty list answers null with handled still true.
    if (!first) return nullptr;
    // page is the number of rows that fit in the view. For example, a view 100 high with rows of
    // 20 gives 5, so from index 7 Page Up goes to index 2 and Page Down to index 12 or the last
    // item.
    i32 page = window->rowHeight > 0 ? Window_GetViewHeight(window) / window->rowHeight : 0;
    i64 count = items->items.count, at = current ? IndexOf(items, current) : -1;
    switch (key) {
    case CONTROL_KEY_LEFT:
    // Moving past either end stays on the current item. With no current item, every movement key
    // except End goes to the first item; End then answers null, still handled.
    case CONTROL_KEY_UP: return current ? (current->prev ? current->prev : current) : first;
    case CONTROL_KEY_RIGHT:
    case CONTROL_KEY_DOWN: return current ? (current->next ? current->next : current) : first;
    case CONTROL_KEY_PREVIOUS: return current ? At(items, std::max<i64>(0, at - page)) : first;
    case CONTROL_KEY_NEXT: return current ? At(items, std::min<i64>(count - 1, at + page)) : first;
    case CONTROL_KEY_END: return current ? items->items.last : nullptr;
    case CONTROL_KEY_BEGIN: return first;
    default: *handled = false; return nullptr;
    }
}

// Scrolls the drop-down so that the item's row is wholly in view.
void ShowRow(COMBOWINDOW* drop, COMBOWINDOW* items, const COMBOITEM* item)
{
    i32 index = item ? IndexOf(items, item) : -1;
    if (index < 0) return;
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(drop, &sx, &sy);
    // For example, rows of 20, index 10, view 100 and scroll 0: the row's top is 200, below the
    // view, so the list scrolls to 200+20-100 = 120 and the row sits at the bottom. A row above
    // the view scrolls to its top.
    i64 R = std::max(1, drop->rowHeight), top = index * R, view = Window_GetViewHeight(drop);
    i64 to = top < sy ? top : top + R > sy + view ? top + R - view : sy;
    if (to != sy) Window_SetScrollPos(drop, sx, i32(std::clamp<i64>(to, 0, INT_MAX)));
}

bool Over(WINDOW* window, long cursor, i32 x, i32 y)
{
    // a may carry a cursor. A live cursor answers from its inside flag; otherwise the coordinates
    // are tested against the window's size.
    auto* c = reinterpret_cast<CURSOR*>(cursor);
    if (Cursor_IsCursor(c)) return (Cursor_GetFlags(c) & CURSOR_INSIDE) != 0;
    return x >= 0 && y >= 0 && x < Window_GetWidth(window) && y < Window_GetHeight(window);
}

COMBOITEM* RowAt(COMBOWINDOW* drop, COMBOWINDOW* items, i32 y)
{
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(drop, &sx, &sy);
    i64 p = i64(y) + sy, R = std::max(1, drop->rowHeight);
    i64 i = 0;
    for (COMBOITEM* it = items->items.first; it; it = it->next, i++)
        if (i * R - 2 <= p && p < (i + 1) * R + 2) return it;
    return nullptr;
}

long DropDown_Message(COMBOWINDOW* drop, int message, long a, long b, long c)
{
    // A drop-down's owner must still be a combo; if it is not, every message except create and
    // destroy ends the drop-down with no choice.
    COMBOWINDOW* items = ItemsOf(drop);
    if (!items) {
        // The owner is gone: no choice.
        if (message != MSG_DESTROY && message != MSG_CREATE) Window_EndModal(drop, 0);
        return 0;
    }
    // The scroll bar sees messages first; when it takes a button message, the cursor capture taken
    // at open is dropped.
    if (long r = ScrollBar_HandleMessage(drop, message, a, b, c)) {
        if (message == MSG_LBUTTONDOWN || message == MSG_LBUTTONDBLCLK || message == MSG_LBUTTONUP ||
            message == MSG_MBUTTONDOWN || message == MSG_RBUTTONDOWN) {
            auto* cursor = reinterpret_cast<CURSOR*>(a);
            if (Cursor_IsCursor(cursor)) Cursor_Capture(cursor, nullptr);
        }
        return r;
    }
    i32 x = i32(b), y = i32(c);
    switch (message) {
    case MSG_MOUSEMOVE:
        // Hovering moves the drop-down's highlight, not the field's selection.
        if (Over(drop, a, x, y))
            if (COMBOITEM* row = RowAt(drop, items, y)) drop->selection = row, Window_Invalidate(drop);
        return 1;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_MBUTTONDOWN:
    case MSG_RBUTTONDOWN:
        // A right press, or any press outside, cancels; a press inside highlights the row under
        // it.
        if (message == MSG_RBUTTONDOWN || !Over(drop, a, x, y)) {
            Window_EndModal(drop, 0);
            return 1;
        }
        if (COMBOITEM* row = RowAt(drop, items, y)) drop->selection = row, Window_Invalidate(drop);
        return 1;
    case MSG_LBUTTONUP: {
        // The unsigned subtraction keeps the time right across the wraparound of the millisecond
        // counter.
        u32 t = Mac_GetMilliseconds() - drop->openTime; // modulo 2^32
        if (Over(drop, a, x, y)) {
            // A release inside within 200 ms of opening is ignored, so the press that opened the
            // list does not choose when it is let go quickly. A later release chooses the row
            // under it, or else the current highlight.
            if (t > 200) {
                if (COMBOITEM* row = RowAt(drop, items, y)) drop->selection = row;
                Window_EndModal(drop, 1);
            }
        } else if (t > 500) {
            Window_EndModal(drop, 0);
        }
        return 1;
    }
    case MSG_KEYDOWN: {
        if (a == CONTROL_KEY_ESCAPE) {
            Window_EndModal(drop, 0);
            return 1;
        }
        if (a == CONTROL_KEY_RETURN) {
            // Return confirms only when the highlight is an item.
            if (ComboItem_Check(drop->selection)) Window_EndModal(drop, 1);
            return 1;
        }
        bool handled = false;
        // Other keys move the highlight and scroll it into view; unknown keys answer 0.
        if (COMBOITEM* to = KeyTarget(drop, items, a, &handled)) {
            drop->selection = to;
            ShowRow(drop, items, to);
            Window_Invalidate(drop);
        }
        return handled ? 1 : 0;
    }
    default: return 0;
    }
}

void Open(COMBOWINDOW* combo, long cursor)
{
    const i32 W = Window_GetWidth(combo), H = Window_GetHeight(combo), R = std::max(1, combo->rowHeight);
    // A is the width of the arrow area: three quarters of the height, at most 20; height 24 gives
    // 18.
    i32 A = std::min(3 * H / 4, 20);
    // The list is at least as wide as the field less the arrow area, and wider for an item whose
    // text plus 5 (plus 16 for a picture) needs more.
    i64 w = W - A;
    i32 index = 0;
    for (COMBOITEM* it = combo->items.first; it; it = it->next, index++) {
        it->rowY = index * R;
        w = std::max<i64>(w, it->textWidth + (ComboItem_Picture(it) ? 16 : 0) + 5);
    }
    // L is the full list height and D the shown height, capped at kMaxDropDown.
    i64 L = i64(combo->items.count) * R;
    i32 D = i32(std::min<i64>(L, kMaxDropDown));
    i32 bar = 0;
    RESOURCE_ENTRY* barImage = Resource_GetBitmap(&Resource_Manager, "api/scroll_v_center");
    // The scroll bar's width comes from its image, reduced by the scale shift; the reference is
    // released at once.
    if (auto* b = barImage ? static_cast<BITMAP*>(barImage->data) : nullptr) bar = b->width >> b->scaleShift;
    if (barImage) Resource_Release(&Resource_Manager, barImage);
    // On the work area: below the field, else above it, else shortened on
    // the roomier side, where it scrolls and so needs its bar.
    WINDOWRECT anchor;
    Window_GetScreenRect(combo, &anchor);
    WINDOWRECT area = Window_GetWorkAreaAt(anchor, combo);
    bool scrolls = L > D;
    WINDOWRECT placed =
        Window_PlacePopup(anchor, i32(w + 1 + (scrolls ? bar : 0)), D, area, POPUP_FLIP | POPUP_SHORTEN);
    // A list that fit but was shortened must now scroll, so it is placed again, wide enough for
    // the bar.
    if (!scrolls && placed.height < D) {
        scrolls = true;
        placed = Window_PlacePopup(anchor, i32(w + 1 + bar), D, area, POPUP_FLIP | POPUP_SHORTEN);
    }
    if (scrolls) w += bar;
    // The drop-down is itself a COMBO window; once its owner is set, Combo_Message sends its
    // messages to DropDown_Message. Its height is at least 1.
    WINDOW* made = Window_Create("COMBO", "", nullptr, 0, nullptr,
                                 Window_MakeLayout(placed.x, placed.y, placed.width, std::max(placed.height, 1), 0));
    COMBOWINDOW* drop = Combo_Cast(made);
    if (!drop) return;
    drop->owner = combo;
    combo->dropDown = drop;
    Window_SetFocus(drop, 0);
    Window_SetFont(drop, Window_GetFont(combo));
    drop->rowHeight = combo->rowHeight;
    // The highlight starts on the field's selection, else on the first item.
    drop->selection = combo->selection ? combo->selection : combo->items.first;
    Window_SetScrollSize(drop, i32(w), i32(std::min<i64>(L, INT_MAX)));
    ShowRow(drop, combo, drop->selection);
    auto* c = reinterpret_cast<CURSOR*>(cursor);
    // The capture lets the drop-down see the release of the press that opened it.
    if (Cursor_IsCursor(c)) Cursor_Capture(c, drop);
    // The start time for the release delays in DropDown_Message.
    drop->openTime = Mac_GetMilliseconds();
    Window_Invalidate(drop);

    // Runs until Window_EndModal; a nonzero result means an item was confirmed.
    int result = Window_DoModal(drop, nullptr, nullptr);
    // The combo may have been cleared or destroyed while the loop ran.
    bool alive = Window_IsWindow(combo) && Combo_Cast(combo) == combo;
    COMBOITEM* chosen = nullptr;
    if (Window_IsWindow(drop)) {
        // The highlight is read before the drop-down is destroyed, and the owner is cleared first
        // so the drop-down stops reading the combo's items.
        chosen = ComboItem_Check(drop->selection);
        drop->owner = nullptr;
        Window_ReleaseCapture(drop);
        Window_Destroy(drop);
    }
    if (!alive) return;
    combo->dropDown = nullptr;
    // A highlight from another combo's list, which can follow a clear during the loop, is dropped.
    if (chosen && chosen->combo != combo) chosen = nullptr;
    WINDOW* top = combo;
    while (Window_GetParent(top) && Window_GetParent(top) != Window_Globals.root) top = Window_GetParent(top);
    Window_BringToFront(top);
    Window_SetFocus(combo, 0);
    Window_Invalidate(combo);
    // Combo_Choose runs only for a confirmed result with a surviving item, and after the focus is
    // back.
    if (result && chosen) Combo_Choose(combo, chosen);
}

} // namespace

COMBOWINDOW* Combo_Cast(WINDOW* window) { return Control_CastAs<COMBOWINDOW>(window, &g_comboPrototype); }

WINDOW* Combo_New() { return Control_NewInstance<COMBOWINDOW>(); }

void Combo_FreeItems(COMBOWINDOW* combo);

void Combo_Delete(WINDOW* window)
{
    if (COMBOWINDOW* combo = Combo_Cast(window)) {
        // An open drop-down is ended with result 0 and unlinked, so it no longer reads this combo.
        if (COMBOWINDOW* drop = Combo_Cast(combo->dropDown)) {
            // The open drop-down ends with no choice and forgets its owner.
            drop->owner = nullptr;
            Window_EndModal(drop, 0);
        }
        // Only a field frees items; a drop-down shows its owner's items and frees none of them.
        if (!combo->owner) Combo_FreeItems(combo);
    }
    delete window;
}

void Combo_Register()
{
    // Once the prototype has an owner, a second registration does nothing.
    if (g_comboPrototype.owner) return;
    Control_RegisterPrototype(&g_comboPrototype, "COMBO", COMBO_TAG, Combo_New, Combo_Delete, Combo_Message,
                              Combo_Redraw);
}

long Combo_Message(WINDOW* window, int message, long a, long b, long c)
{
    COMBOWINDOW* combo = Combo_Cast(window);
    if (!combo) return 0;
    // A window with an owner is a drop-down, and all its messages go to DropDown_Message.
    if (combo->owner) return DropDown_Message(combo, message, a, b, c);
    switch (message) {
    case MSG_CREATE:
        combo->compare = Combo_DefaultCompare;
        SetRowHeight(combo);
        Window_SetTransparent(combo, 1);
        return 1;
    case MSG_SETFONT:
        SetRowHeight(combo);
        // Each item keeps its own row height, so a font change updates every one.
        for (COMBOITEM* it = combo->items.first; it; it = it->next) it->rowHeight = combo->rowHeight;
        return 0;
    case MSG_SETFOCUS: Window_Invalidate(combo); return 0;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
        // Opens only when there are items and no drop-down is already open; a is passed on as the
        // cursor.
        if (combo->items.first && !Window_IsWindow(combo->dropDown)) Open(combo, a);
        return 1;
    case MSG_MBUTTONDOWN:
    // Middle and right presses are swallowed.
    case MSG_RBUTTONDOWN: return 1;
    case MSG_KEYDOWN: {
        // Return is swallowed; movement keys choose an item directly, without opening the list.
        if (a == CONTROL_KEY_RETURN) return 1;
        bool handled = false;
        COMBOITEM* to = KeyTarget(combo, combo, a, &handled);
        if (to) Combo_Choose(combo, to);
        return handled ? 1 : 0;
    }
    case MSG_VSCROLL_UP:
    case MSG_VSCROLL_DOWN: {
        i32 sx = 0, sy = 0;
        Window_GetScrollPos(combo, &sx, &sy);
        // Three rows per wheel step.
        i32 step = 3 * combo->rowHeight;
        Window_SetScrollPos(combo, sx, message == MSG_VSCROLL_UP ? sy - step : sy + step);
        return 1;
    }
    default: return 0;
    }
}

int Combo_Redraw(WINDOW* window, int W, int H)
{
    COMBOWINDOW* combo = Combo_Cast(window);
    if (!combo) return 0;
    RESOURCE_ENTRY* font = Window_GetFont(combo);
    u32 size = font ? u32(font->request.size) : 0u;
    // When enabled, the text colour is the window's style.
    COLOR color = Window_IsEnabled(combo) ? COLOR(Window_GetStyle(combo)) : 0x606060;
    if (!combo->owner) {
        // The same arrow-area width as in Open.
        i32 A = std::min(3 * H / 4, 20);
        RESOURCE_ENTRY* corner = Resource_GetBitmap(&Resource_Manager, "api/edit_corner");
        if (auto* b = static_cast<BITMAP*>(corner->data)) Gfx_Driver.DrawBitmapTiled(1, 1, b, W - 2, H - 2, 0, 3);
        Resource_Release(&Resource_Manager, corner);
        // Disabled, the arrow and the picture fade as a button's picture does.
        COLOR tint = Window_IsEnabled(combo) ? 0 : Button_FadedTint(0);
        RESOURCE_ENTRY* arrow = Resource_GetBitmap(&Resource_Manager, "api/arrow_down");
        if (auto* b = static_cast<BITMAP*>(arrow->data))
            Gfx_Driver.DrawBitmap(W - A + (A - (b->width >> b->scaleShift)) / 2, (H - (b->height >> b->scaleShift)) / 2,
                                  b, tint, 0);
        Resource_Release(&Resource_Manager, arrow);
        // A one-pixel separator at the left edge of the arrow area.
        Gfx_Driver.FillRect(W - A, 1, 1, H - 2, 0x404040);
        // With no selection the first item's picture is shown; the caption is always the field's
        // own text.
        COMBOITEM* shown = combo->selection ? combo->selection : combo->items.first;
        i32 x = 4;
        if (BITMAP* picture = shown ? ComboItem_Picture(shown) : nullptr) {
            Gfx_Driver.DrawBitmap(3, (H - (picture->height >> picture->scaleShift)) / 2 + 1, picture, tint,
                                  shown->pictureFlags);
            // The text moves from 4 to 19 when a picture is shown.
            x = 19;
        }
        combo->caption.setText(combo->text.text);
        combo->caption.setFontSize(size);
        combo->caption.setAlignment(zvOskelBridge::Alignment::fromRaw(0xD0));
        combo->caption.setWrapping(OneLine());
        combo->caption.setColor(color);
        // The caption box ends 4 pixels before the arrow area, and its width never goes below
        // zero.
        combo->caption.setMaxSize(0, 0, std::max(0, W - A - x - 4), H - 4);
        combo->caption.draw(x, 2);
        return 0;
    }
    // The drop-down: only the rows inside the view.
    COMBOWINDOW* items = ItemsOf(combo);
    Gfx_Driver.FillRect(0, 0, W, H, 0x808080);
    i32 sx = 0, S = 0;
    Window_GetScrollPos(combo, &sx, &S);
    const i32 R = std::max(1, combo->rowHeight), V = Window_GetViewWidth(combo);
    i64 index = 0;
    // Every item's row position and height are refreshed, but only rows that overlap the view are
    // drawn; with scroll 40, height 100 and rows of 20, rows 1 to 6 are drawn.
    for (COMBOITEM* it = items ? items->items.first : nullptr; it; it = it->next, index++) {
        i64 y = index * R;
        it->rowY = i32(std::min<i64>(y, INT_MAX));
        it->rowHeight = R;
        if (!(y < i64(S) + H && y + R >= S)) continue;
        i32 top = i32(y - S);
        // The highlighted row gets a darker fill inside a one-pixel frame as wide as the view.
        if (it == combo->selection) {
            Gfx_Driver.FillRect(1, top + 1, V - 2, R - 2, 0x606060);
            Gfx_Driver.FillRect(0, top, V, 1, 0x404040);
            Gfx_Driver.FillRect(0, top, 1, R, 0x404040);
            Gfx_Driver.FillRect(V - 1, top, 1, R, 0x404040);
            Gfx_Driver.FillRect(0, top + R - 1, V, 1, 0x404040);
        }
        i32 x = 3;
        if (BITMAP* picture = ComboItem_Picture(it)) {
            // A picture without text is centred in the row; with text it sits at 3 and the text
            // starts at 19.
            i32 px = it->text.length ? 3 : (V - (picture->width >> picture->scaleShift)) / 2;
            Gfx_Driver.DrawBitmap(px, top + (R - (picture->height >> picture->scaleShift)) / 2, picture, 0,
                                  it->pictureFlags);
            x = 19;
        }
        zvOskelBridge::LabelView label(zvOskelBridge::makeFont(size));
        label.setText(it->text.text);
        // The owner's caption colour may be meant for a dark ground; judged
        // against the list's ground, so a highlighted row keeps its colour.
        label.setColor(RowText_Readable(COLOR(Window_GetStyle(items)), 0x808080));
        label.setAlignment(zvOskelBridge::Alignment::fromRaw(0xD0));
        label.setWrapping(OneLine());
        label.setMaxSize(0, 0, W, R);
        label.draw(x, top);
    }
    // The border is drawn after the rows, and the scroll bar goes over everything last.
    Gfx_Driver.FillRect(0, 0, W, 1, 0x242C2C);
    Gfx_Driver.FillRect(0, 0, 1, H, 0x242C2C);
    Gfx_Driver.FillRect(W - 1, 0, 1, H, 0x242C2C);
    Gfx_Driver.FillRect(1, H - 1, W - 2, 1, 0x242C2C);
    ScrollBar_Redraw(combo, W, H);
    return 0;
}
