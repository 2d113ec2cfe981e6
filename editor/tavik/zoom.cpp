// The canvas zoom: scale, scroll size and centring of the root design window,
// and its procedures in front of the runtime's.
#include "editor/tavik/zoom.h"

#include <cmath>

#include "controls/combo.h"
#include "controls/scrollbar.h"
#include "editor/canvas.h"
#include "foundation/keys.h"
#include "render/resources/resource_manager.h"
#include "runtime/engine.h"

// Index 0 must stay "Fit" and the rest must ascend, because Zoom_Step skips index 0 and relies on
// neighbouring indices and the first larger value.
const ZOOM_ENTRY Zoom_Table[ZOOM_TABLE_SIZE] = {
    {"Fit", ZOOM_FIT}, {"25%", 25},   {"50%", 50},   {"75%", 75},
    {"100%", 100},     {"125%", 125}, {"150%", 150}, {"200%", 200},
};

// One root design window at a time: the procedures find their state here.
static CANVAS_ZOOM* s_zoom = nullptr;

int Zoom_IsTableValue(i32 value)
{
    for (const ZOOM_ENTRY& e : Zoom_Table)
        if (e.value == value) return 1;
    return 0;
}

// The engine's size is written even when the result is false. False comes with no zoom or engine,
// or when either side is below 1 pixel.
static bool Zoom_ProjectSize(const CANVAS_ZOOM* zoom, i32* w, i32* h)
{
    if (!zoom || !zoom->engine) return false;
    *w = i32(zoom->engine->width);
    *h = i32(zoom->engine->height);
    return *w >= 1 && *h >= 1;
}

static bool Zoom_HasView(const CANVAS_ZOOM* zoom) { return zoom && Window_IsWindow(zoom->view); }

// The scale starts at 1.0 and only shrinks, so "Fit" never enlarges a small project. A 28-pixel
// margin comes off each view side, and max(..., 29) keeps at least 1. Example: a 828x628 view with
// a 1600x1200 project gives min(1, 800/1600, 600/1200) = 0.5.
float Zoom_FitScale(const CANVAS_ZOOM* zoom)
{
    i32 w, h;
    if (!Zoom_HasView(zoom) || !Zoom_ProjectSize(zoom, &w, &h)) return 1.0f;
    i32 W = Window_GetWidth(zoom->view), H = Window_GetHeight(zoom->view);
    float fit = 1.0f;
    fit = std::min(fit, float(std::max(W, 29) - 28) / float(w));
    fit = std::min(fit, float(std::max(H, 29) - 28) / float(h));
    return fit > 0.0f ? fit : 1.0f;
}

// The item is found through the same i64-to-u64 conversion Zoom_FillCombo used, so "Fit" (-1)
// matches its item. When no item matches, the combo is left as it is.
static void Zoom_SelectComboEntry(CANVAS_ZOOM* zoom)
{
    if (!Window_IsWindow(zoom->combo)) return;
    if (COMBOITEM* item = Combo_FindItemByData(zoom->combo, u64(i64(zoom->selection)))) ComboItem_Select(item);
}

void Zoom_FillCombo(CANVAS_ZOOM* zoom, WINDOW* combo)
{
    if (!zoom || !Window_IsWindow(combo)) return;
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    for (const ZOOM_ENTRY& e : Zoom_Table) Combo_AddItem(combo, e.text, nullptr, u64(i64(e.value)), 0);
    zoom->combo = combo;
    Zoom_SelectComboEntry(zoom);
}

void Zoom_Apply(CANVAS_ZOOM* zoom)
{
    i32 w, h;
    if (!Zoom_HasView(zoom) || !Zoom_ProjectSize(zoom, &w, &h)) return;
    WINDOW* view = zoom->view;
    bool fit = zoom->selection == ZOOM_FIT;
    float s = fit ? Zoom_FitScale(zoom) : float(zoom->selection) / 100.0f;
    // The scroll size is the scaled project rounded up: 1.25 on 801x600 gives 1002x750.
    i32 cw = i32(std::ceil(double(s) * w)), ch = i32(std::ceil(double(s) * h));
    // Rounding up can make a fitted size one pixel larger than the room Zoom_FitScale measured.
    // Clamping to that room keeps "Fit" from showing scroll bars.
    if (fit) {
        cw = std::min(cw, std::max(Window_GetWidth(view), 29) - 28);
        ch = std::min(ch, std::max(Window_GetHeight(view), 29) - 28);
    }
    Window_SetScrollSize(view, cw, ch);
    i32 vw = Window_GetViewWidth(view), vh = Window_GetViewHeight(view);
    i32 sx, sy;
    Window_GetScrollPos(view, &sx, &sy);
    i32 x = 0, y = 0, width = vw, height = vh;
    // Content narrower than the view is centred: a 800 view with 600 of content gives x 100, width
    // 600 and a horizontal scroll of 0. Wider content fills the view and keeps its scroll
    // position.
    if (vw >= cw) {
        x = (vw - cw) / 2;
        width = cw;
        sx = 0;
    }
    if (vh >= ch) {
        y = (vh - ch) / 2;
        height = ch;
        sy = 0;
    }
    Window_SetScrollPos(view, sx, sy);
    Window_SetClientRect(view, x, y, width, height);
    Window_SetScale(view, s);
    Window_SetLayer(view, 1, w, h);
}

static i32 Zoom_RoundAway(double v) { return i32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

void Zoom_Set(CANVAS_ZOOM* zoom, i32 value, int ax, int ay)
{
    if (!zoom || !Zoom_IsTableValue(value)) return;
    // Without a view only the selection and the combo change, and Zoom_Install applies the
    // selection later.
    if (!Zoom_HasView(zoom)) {
        zoom->selection = value;
        Zoom_SelectComboEntry(zoom);
        return;
    }
    WINDOW* view = zoom->view;
    if (ax < 0) ax = Window_GetWidth(view) / 2;
    if (ay < 0) ay = Window_GetHeight(view) / 2;
    i32 sx, sy;
    Window_GetScrollPos(view, &sx, &sy);
    float s = view->zoom > 0.0f ? view->zoom : 1.0f;
    // The anchor goes from view pixels to project pixels at the old scale, and is then clamped to
    // the project so an anchor outside the content cannot push scrolling past its edge.
    double px = double(sx + ax - view->clientRect.x) / s;
    double py = double(sy + ay - view->clientRect.y) / s;
    i32 w = 0, h = 0;
    Zoom_ProjectSize(zoom, &w, &h);
    px = std::clamp(px, 0.0, double(std::max(w, 0)));
    py = std::clamp(py, 0.0, double(std::max(h, 0)));
    zoom->selection = value;
    Zoom_SelectComboEntry(zoom);
    Zoom_Apply(zoom);
    // The scale Zoom_Apply just set is read back from the view, and the scroll below inverts the
    // earlier conversion. Going from 1 to 2 with anchor 400, scroll 0 and client x 0, project
    // point 400 becomes scroll 800 - 400 = 400.
    float s2 = view->zoom > 0.0f ? view->zoom : 1.0f;
    // Kept within the view's scroll range: a position past it (the content
    // now fits, or its far end is near) would show a scroll bar for nothing
    // and move a centred project off its place.
    Window_SetScrollX(view, Zoom_RoundAway(px * s2 + view->clientRect.x - ax));
    Window_SetScrollY(view, Zoom_RoundAway(py * s2 + view->clientRect.y - ay));
}

void Zoom_Step(CANVAS_ZOOM* zoom, int direction, int ax, int ay)
{
    if (!zoom) return;
    bool in = direction == 1;
    i32 current = zoom->selection, next = current;
    // From "Fit" the step goes to the table value just beyond the fitted percentage, and the 0.01
    // tolerance keeps an equal value from counting. A fit of 62.5% steps in to 75 and out to 50;
    // with no value beyond, next stays "Fit" and nothing happens.
    if (current == ZOOM_FIT) {
        i32 w, h;
        float f = Zoom_HasView(zoom) && Zoom_ProjectSize(zoom, &w, &h) ? 100.0f * Zoom_FitScale(zoom) : 100.0f;
        for (int i = 1; i < ZOOM_TABLE_SIZE; i++) {
            i32 v = Zoom_Table[i].value;
            if (!in && float(v) < f - 0.01f) next = v; // the largest below
            if (in && float(v) > f + 0.01f) {
                next = v; // the smallest above
                break;
            }
        }
    } else {
        // From a percentage the step goes to the neighbouring index with index 0 excluded, so 25
        // never steps out to "Fit" and 200 stays 200.
        for (int i = 1; i < ZOOM_TABLE_SIZE; i++) {
            if (Zoom_Table[i].value != current) continue;
            int j = in ? i + 1 : i - 1;
            if (j >= 1 && j < ZOOM_TABLE_SIZE) next = Zoom_Table[j].value;
            break;
        }
    }
    if (next != current) Zoom_Set(zoom, next, ax, ay);
}

int Zoom_HandleKey(CANVAS_ZOOM* zoom, long key)
{
    // Without Command the result is 0, so the caller still handles the key.
    if (!Sys_IsKeyDown(CANVAS_KEY_COMMAND)) return 0;
    bool alt = Sys_IsKeyDown(CANVAS_KEY_ALT), shift = Sys_IsKeyDown(CANVAS_KEY_SHIFT);
    if ((key == '=' || key == '+') && !alt) {
        Zoom_Step(zoom, 1, -1, -1);
        return 1;
    }
    if (key == '-' && !alt) {
        Zoom_Step(zoom, -1, -1, -1);
        return 1;
    }
    if (key == '0' && !alt && !shift) {
        Zoom_Set(zoom, ZOOM_FIT, -1, -1);
        return 1;
    }
    return 0;
}

void Zoom_Install(CANVAS_ZOOM* zoom, ENGINE* engine)
{
    if (!zoom || !engine || !Window_IsWindow(engine->hostWindow)) return;
    WINDOW* view = engine->hostWindow;
    zoom->engine = engine;
    zoom->view = view;
    // The runtime's procedures are saved only when ours are not already installed, so a second
    // install never records ZoomView_Message as the runtime's and calls itself.
    if (Window_GetMessageProc(view) != ZoomView_Message) {
        zoom->runtimeMessage = Window_GetMessageProc(view);
        zoom->runtimeRedraw = Window_GetRedrawProc(view);
    }
    // This is set before the procedures change, so messages they trigger find this state through
    // Zoom_Of.
    s_zoom = zoom;
    Window_SetProcs(view, ZoomView_Message, ZoomView_Paint, 0);
    Zoom_Apply(zoom);
}

void Zoom_Uninstall(CANVAS_ZOOM* zoom)
{
    if (!zoom) return;
    // The procedures are restored only while ours are still installed, so one set later by other
    // code is not overwritten.
    if (Window_IsWindow(zoom->view) && Window_GetMessageProc(zoom->view) == ZoomView_Message)
        Window_SetProcs(zoom->view, zoom->runtimeMessage, zoom->runtimeRedraw, 0);
    if (s_zoom == zoom) s_zoom = nullptr;
    zoom->view = nullptr;
    zoom->runtimeMessage = nullptr;
    zoom->runtimeRedraw = nullptr;
}

// Only the installed view gets zoom behaviour; every other window falls back to the default
// procedures.
static CANVAS_ZOOM* Zoom_Of(WINDOW* window) { return s_zoom && s_zoom->view == window ? s_zoom : nullptr; }

long ZoomView_Message(WINDOW* window, int message, long a, long b, long c)
{
    CANVAS_ZOOM* zoom = Zoom_Of(window);
    if (!zoom) return Window_DefaultMessage(window, message, a, b, c);
    // Command with the vertical wheel zooms with b and c as the anchor, and the message is not
    // passed on.
    if ((message == MSG_VWHEELUP || message == MSG_VWHEELDOWN) && Sys_IsKeyDown(CANVAS_KEY_COMMAND)) {
        Zoom_Step(zoom, message == MSG_VWHEELUP ? 1 : -1, int(b), int(c));
        return 1;
    }
    // The runtime's procedure may go away with the window (MSG_DESTROY).
    WINDOW_MESSAGEPROC before = zoom->engine ? zoom->engine->savedHostMessage : nullptr;
    long r = zoom->runtimeMessage ? zoom->runtimeMessage(window, message, a, b, c) : 0;
    // Zoom_Of is checked again because the runtime's handling may have uninstalled the zoom.
    if (message == MSG_SIZE && Zoom_Of(window)) Zoom_Apply(zoom);
    // When the runtime returned 0, the engine's saved host procedure gets the message, unless it
    // is this procedure or the window is gone.
    if (r == 0 && before && before != ZoomView_Message && Window_IsWindow(window))
        return before(window, message, a, b, c);
    return r;
}

static void Zoom_PaintLogo(CANVAS_ZOOM* zoom, WINDOW* view, int width, int height)
{
    Gfx_Driver.FillRect(0, 0, width, height, 0);
    RESOURCEMANAGER* resources = zoom->engine ? zoom->engine->linkState.skins.resources : nullptr;
    if (!resources || !Gfx_Driver.DrawBitmapScaled) return;
    RESOURCE_ENTRY* entry = Resource_GetBitmap(resources, "taviklogo/logo");
    BITMAP* logo = entry ? static_cast<BITMAP*>(entry->data) : nullptr;
    // Heights are taken after scaleShift. A logo whose doubled height reaches the project height
    // is released and swapped for the small one.
    if (logo && 2 * (logo->height >> (logo->scaleShift & 31)) >= i32(zoom->engine->height)) {
        Resource_Release(resources, entry);
        entry = Resource_GetBitmap(resources, "taviklogo/logo_small");
        logo = entry ? static_cast<BITMAP*>(entry->data) : nullptr;
    }
    if (logo) {
        float f = view->zoom;
        i32 dw = i32(std::ceil(double(logo->width >> (logo->scaleShift & 31)) * f));
        i32 dh = i32(std::ceil(double(logo->height >> (logo->scaleShift & 31)) * f));
        // The logo is centred in the scaled content, then offset by the client rect and the scroll
        // position.
        i32 x = (view->contentWidth - dw) / 2 + view->clientRect.x - view->scrollX;
        i32 y = (view->contentHeight - dh) / 2 + view->clientRect.y - view->scrollY;
        Gfx_Driver.DrawBitmapScaled(x, y, logo, dw, dh, 0xFFFFFFFF, 0);
    }
    if (entry) Resource_Release(resources, entry);
}

int ZoomView_Paint(WINDOW* window, int width, int height)
{
    CANVAS_ZOOM* zoom = Zoom_Of(window);
    if (!zoom) return Window_DefaultRedraw(window, width, height);
    if (zoom->runtimeRedraw) zoom->runtimeRedraw(window, width, height);
    if (!Gfx_Driver.FillRect) return 1;
    // The logo is painted only when window->first is null and the scale is not 1.
    if (!window->first && window->zoom != 1.0f) Zoom_PaintLogo(zoom, window, width, height);
    WINDOWRECT r = window->clientRect;
    const COLOR frame = 0x404040;
    // The frame is 2 pixels wide around the client rect; the top and bottom strips are 4 wider so
    // they cover the corners.
    Gfx_Driver.FillRect(r.x - 2, r.y - 2, r.width + 4, 2, frame);
    Gfx_Driver.FillRect(r.x - 2, r.y, 2, r.height, frame);
    Gfx_Driver.FillRect(r.x + r.width, r.y, 2, r.height, frame);
    Gfx_Driver.FillRect(r.x - 2, r.y + r.height, r.width + 4, 2, frame);
    // The overlay and scroll bars come last, so they are drawn over the frame.
    Editor_PaintContainerOverlay(window, width, height);
    ScrollBar_Redraw(window, width, height);
    return 1;
}
