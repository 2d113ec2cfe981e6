// Focus, focus cycling, the marked window and opening the hint window.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "render/resources/resource_manager.h"
#include "render/bitmap_font.h"
#include "render/bridge/font_metrics.h"
#include "windows/window.h"

// Swaps the focus before telling anyone. The old window gets MSG_SETFOCUS with 1st argument 0 and
// the new one with 1, both carrying reason. Null clears the focus. A stale pointer changes nothing
// and returns the current focus. The result is the focus as it stands after the new window's
// handler ran, since that handler may move it again.
WINDOW* Window_SetFocus(WINDOW* window, int reason)
{
    WINDOWGLOBALS& g = Window_Globals;
    if (window && !Window_IsWindow(window)) return g.focus;
    if (window == g.focus) return window;
    WINDOW* old = g.focus;
    g.prevFocus = old;
    g.focus = window;
    if (old) Window_SendMessage(old, MSG_SETFOCUS, 0, reason, 0);
    // g.focus is read again because the old window's handler may have cleared it or destroyed the
    // target. In either case the new window is not told, and null is returned.
    if (!window || !g.focus || !Window_IsWindow(window)) return nullptr;
    Window_SendMessage(window, MSG_SETFOCUS, 1, reason, 0);
    return g.focus;
}

WINDOW* Window_GetFocus() { return Window_Globals.focus; }

WINDOW* Window_GetPrevFocus() { return Window_Globals.prevFocus; }

static bool CanTakeFocus(const WINDOW* w)
{
    // All three bits are masked and the result must equal VISIBLE alone. For example,
    // VISIBLE|DISABLED compares unequal, so that window is skipped.
    return (w->flags & (WINDOW_VISIBLE | WINDOW_DISABLED | WINDOW_NOFOCUS)) == WINDOW_VISIBLE;
}

// With a focused window other than window, the search runs over the focus's siblings after it
// (before it when going back). It then wraps to the first (or last) sibling, which can land on the
// focus itself. Otherwise window's own children are searched from the near end. The match is
// focused with reason 0.
static WINDOW* Cycle(WINDOW* window, bool forward)
{
    if (!Window_IsWindow(window)) return nullptr;
    WINDOW* focus = Window_Globals.focus;
    WINDOW* match = nullptr;
    if (Window_IsWindow(focus) && focus != window) {
        for (WINDOW* s = forward ? focus->next : focus->prev; s && !match; s = forward ? s->next : s->prev)
            if (CanTakeFocus(s)) match = s;
        WINDOW* start = forward ? Window_GetFirstSibling(focus) : Window_GetLastSibling(focus);
        for (WINDOW* s = start; s && !match; s = forward ? s->next : s->prev)
            if (CanTakeFocus(s)) match = s;
    } else {
        for (WINDOW* c = forward ? window->first : window->last; c && !match; c = forward ? c->next : c->prev)
            if (CanTakeFocus(c)) match = c;
    }
    return match ? Window_SetFocus(match, 0) : nullptr;
}

WINDOW* Window_FocusNext(WINDOW* window) { return Cycle(window, true); }

WINDOW* Window_FocusPrev(WINDOW* window) { return Cycle(window, false); }

WINDOW* Window_GetHover() { return Window_Globals.hover; }

void Window_SetMarkedWindow(WINDOW* window)
{
    WINDOWGLOBALS& g = Window_Globals;
    if (window && !Window_IsWindow(window)) return;
    if (window == g.marked) return;
    // Both the old and the new marked window are repainted. Window_MarkDirty refuses null and
    // stale pointers, so a first mark or an unmark needs no check.
    Window_MarkDirty(g.marked, 1);
    Window_MarkDirty(window, 1);
    g.marked = window;
}

WINDOW* Window_GetMarkedWindow() { return Window_Globals.marked; }

void Window_ShowHint(WINDOW* target, const string* text)
{
    WINDOWGLOBALS& g = Window_Globals;
    // The target is recorded and any open hint is destroyed before the text is checked. Null or
    // empty text therefore just closes the hint and stamps hintCloseTime.
    g.hintTarget = target;
    if (g.hintWindow) {
        WINDOW* open = g.hintWindow;
        g.hintWindow = nullptr;
        Window_Destroy(open);
        g.hintCloseTime = Mac_GetMilliseconds();
    }
    if (!target || !text || !text->text || !text->text[0] || !Window_IsWindow(target)) return;
    // Walks up to the ancestor directly under the root, which becomes the hint's parent.
    WINDOW* top = target;
    while (top->owner && top->owner != g.root) top = top->owner;

    const BITMAPFONT* font = g.defaultFont ? static_cast<const BITMAPFONT*>(g.defaultFont->data) : nullptr;
    FONTSIZE size = {};
    if (font) {
        Font_MeasureText(&Gfx_Driver, font, &size, text->text, -1, 0);
    } else {
        // Without a loaded bitmap font the hint's own label font sizes it;
        // measured as nothing, the hint would open as an empty 4-pixel box.
        std::vector<std::string> lines;
        for (const char *p = text->text, *end;; p = end + 1) {
            end = std::strchr(p, '\n');
            lines.emplace_back(p, end ? size_t(end - p) : std::strlen(p));
            if (!end) break;
        }
        std::vector<const char*> pointers;
        for (const std::string& line : lines) pointers.push_back(line.c_str());
        zvOskelBridge::FontMetrics metrics(10);
        zvOskelBridge::Size measured = metrics.measureLines(pointers.data(), i32(pointers.size()));
        size.width = measured.width;
        size.height = measured.height;
    }
    // Adds 4 to each measured dimension: text measured as 60x12 gives a 64x16 hint.
    int hw = size.width + 4, hh = size.height + 4;

    WINDOWRECT r;
    Window_GetScreenRect(target, &r);
    int px, py;
    Window_ScreenToClient(top, r.x, r.y, &px, &py);
    px = px - top->clientRect.x + top->scrollX;
    py = py - top->clientRect.y + top->scrollY;
    // Centred under the target and kept inside top's client width. For example, px 10, target
    // width 100 and hw 64 give x = 10 + 18 = 28. It goes above the target when placing it below
    // would pass the client bottom.
    int x = px + ((r.width - hw) >> 1);
    if (x < 0)
        x = 0;
    else if (x + hw > top->clientRect.width)
        x = top->clientRect.width - hw;
    int y = py + r.height;
    if (y + hh > top->clientRect.height) y = py - hh;

    WINDOW* hint = Window_CreateFromString("HINT", text, top, 0, WINDOW_INIT(), Window_MakeLayout(x, y, hw, hh, 0));
    if (!hint) return;
    g.hintWindow = hint;
    // The reference taken by Resource_GetFont is released right after Window_SetFont.
    if (RESOURCE_ENTRY* f = Resource_GetFont(&Resource_Manager, nullptr, 10, 0)) {
        Window_SetFont(hint, f);
        Resource_Release(&Resource_Manager, f);
    }
    Window_SetTextAlign(hint, WINDOW_TEXTALIGN);
}
