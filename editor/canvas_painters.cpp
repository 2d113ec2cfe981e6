// The overlays of the canvas: selection frames, the drop highlight, resize
// handles and the rubber band, drawn after the window's own picture.
#include <algorithm>

#include "editor/canvas_local.h"
#include "render/resources/resource_manager.h"

// Containers of this class are framed even without a drop highlight.
static const u32 TAB_CLASS = FOURCC("vdt ");

// A frame of the given thickness inside (0, 0, width, height), textured with
// the selection grid (a plain fill of the tint without it).
static void Canvas_Frame(int x, int y, int width, int height, int thickness, COLOR tint)
{
    GFX_DRIVER* g = &Gfx_Driver;
    // The top and bottom bars span the full width, and the side bars fit between them so the
    // corners are not drawn twice. A 100×50 frame of thickness 4 has a top (0,0,100,4), a bottom
    // (0,46,100,4) and a left (0,4,4,42).
    const WINDOWRECT sides[4] = {
        {x, y, width, thickness},
        {x, y + height - thickness, width, thickness},
        {x, y + thickness, thickness, height - 2 * thickness},
        {x + width - thickness, y + thickness, thickness, height - 2 * thickness},
    };
    // The grid bitmap is fetched only when the driver can tile it.
    RESOURCE_ENTRY* grid =
        g->DrawBitmapTiled ? Resource_GetBitmap(&Resource_Manager, "editor/selection_grid") : nullptr;
    BITMAP* bitmap = grid ? static_cast<BITMAP*>(grid->data) : nullptr;
    for (const WINDOWRECT& r : sides) {
        // Skips sides with no area, such as when the height is under twice the thickness.
        if (r.width <= 0 || r.height <= 0) continue;
        if (bitmap)
            g->DrawBitmapTiled(r.x, r.y, bitmap, r.width, r.height, tint, 0);
        else if (g->FillRect)
            g->FillRect(r.x, r.y, r.width, r.height, tint ? tint : CANVAS_HANDLE_COLOR);
    }
    if (grid) Resource_Release(&Resource_Manager, grid);
}

static void Canvas_SelectionFrame(EditorWindowHandle* h, int width, int height)
{
    // A drop highlight takes precedence over the selection frames. The anchor entry gets a 4-pixel
    // frame, and other selected windows get 2 pixels.
    if (h->dropHighlight) return Canvas_Frame(0, 0, width, height, 4, CANVAS_DROP_TINT);
    if (!h->selected) return;
    if (h == Editor_AnchorEntry())
        Canvas_Frame(0, 0, width, height, 4, 0);
    else
        Canvas_Frame(0, 0, width, height, 2, CANVAS_SELECTED_TINT);
}

// One handle: the outer shape (one or two rectangles) and the same inset by a pixel.
static void Canvas_Handle(const WINDOWRECT* parts, int count, bool inverted)
{
    GFX_DRIVER* g = &Gfx_Driver;
    // Inverting swaps the outer and inner colours.
    COLOR outer = inverted ? 0 : CANVAS_HANDLE_COLOR, inner = inverted ? CANVAS_HANDLE_COLOR : 0;
    for (int i = 0; i < count; i++) g->FillRect(parts[i].x, parts[i].y, parts[i].width, parts[i].height, outer);
    // The inset is drawn only when both sides exceed 2.
    for (int i = 0; i < count; i++)
        if (parts[i].width > 2 && parts[i].height > 2)
            g->FillRect(parts[i].x + 1, parts[i].y + 1, parts[i].width - 2, parts[i].height - 2, inner);
}

static void Canvas_Handles(WINDOW* window, int w, int h)
{
    if (!Gfx_Driver.FillRect) return;
    int s = Editor_HandleSize(window);
    // The corner arm thickness is about 4 screen pixels, rounded up and clamped to [1, s]. At
    // scale 2 this is 2; at scale 0.5 it is 8, or s if smaller.
    int t = std::max(1, std::min(s, int(4.0f / Canvas_Scale(window) + 0.999f)));
    int mx = (w - s) / 2, my = (h - s) / 2;
    struct HANDLE {
        int zone;
        WINDOWRECT parts[2];
        int count;
    };
    // Edge handles are centred squares. Corner handles are L-shapes of two bars of thickness t.
    const HANDLE handles[8] = {
        {HANDLE_LEFT, {{0, my, s, s}}, 1},
        {HANDLE_RIGHT, {{w - s, my, s, s}}, 1},
        {HANDLE_TOP, {{mx, 0, s, s}}, 1},
        {HANDLE_BOTTOM, {{mx, h - s, s, s}}, 1},
        {HANDLE_TOP | HANDLE_LEFT, {{0, 0, s, t}, {0, 0, t, s}}, 2},
        {HANDLE_BOTTOM | HANDLE_LEFT, {{0, h - t, s, t}, {0, h - s, t, s}}, 2},
        {HANDLE_TOP | HANDLE_RIGHT, {{w - s, 0, s, t}, {w - t, 0, t, s}}, 2},
        {HANDLE_BOTTOM | HANDLE_RIGHT, {{w - s, h - t, s, t}, {w - t, h - s, t, s}}, 2},
    };
    // The handle whose zone equals hoverZone is drawn inverted.
    for (const HANDLE& hd : handles) Canvas_Handle(hd.parts, hd.count, hd.zone == Canvas_State.hoverZone);
}

int Editor_ObjectPainter(WINDOW* window, int width, int height)
{
    // The window's own picture is drawn first, so the overlays lie on top. Nothing is overlaid in
    // live mode.
    int r = Window_CallClassRedraw(window, width, height);
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h || Editor_Document.liveMode) return r;
    Canvas_SelectionFrame(h, width, height);
    if (window->cursors.first) Canvas_Handles(window, width, height);
    return r;
}

void Editor_PaintContainerOverlay(WINDOW* window, int width, int height)
{
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h || Editor_Document.liveMode) return;
    // Containers show a frame only while highlighted or when they are of the tab class.
    if (h->dropHighlight || Window_IsClass(window, TAB_CLASS)) Canvas_SelectionFrame(h, width, height);
}

int Editor_ContainerPainter(WINDOW* window, int width, int height)
{
    int r = Window_CallClassRedraw(window, width, height);
    Editor_PaintContainerOverlay(window, width, height);
    return r;
}

int Editor_RubberBandPainter(WINDOW* window, int, int)
{
    EditorWindowHandle* h = Editor_GetHandle(window);
    if (!h || Editor_Document.liveMode || !Gfx_Driver.FillRect) return 0;
    // The working rectangle is scaled by zoom, with zoom <= 0 treated as 1, and offset by the
    // client origin minus the scroll. workX 10, zoom 2, client x 5 and no scroll give x 25.
    float z = window->zoom > 0 ? window->zoom : 1.0f;
    int x = window->clientRect.x - window->scrollX + int(float(h->workX) * z);
    int y = window->clientRect.y - window->scrollY + int(float(h->workY) * z);
    int w = int(float(h->workWidth) * z), ht = int(float(h->workHeight) * z);
    GFX_DRIVER* g = &Gfx_Driver;
    // Four 2-pixel bars drawn just outside the band rectangle.
    g->FillRect(x - 2, y - 2, w + 4, 2, CANVAS_BAND_COLOR);
    g->FillRect(x - 2, y + ht, w + 4, 2, CANVAS_BAND_COLOR);
    g->FillRect(x - 2, y, 2, ht, CANVAS_BAND_COLOR);
    g->FillRect(x + w, y, 2, ht, CANVAS_BAND_COLOR);
    return 1;
}
