// Painting a dock: background, a floating dock's frame and title strip, the
// groups' tab bars with their titles, and the drop preview.
#include "controls/dock.h"
#include "controls/dock_area.h"
#include "controls/dock_skin.h"
#include "render/bridge/label_view.h"
#include "render/resources/resource_manager.h"
#include "windows/modal.h"

namespace {

// Tiles a named skin bitmap over the rectangle; a missing bitmap draws nothing.
void Strip(const char* name, int x, int y, int width, int height, u32 mode)
{
    if (BITMAP* b = DockSkin_Bitmap(name)) Gfx_Driver.DrawBitmapTiled(x, y, b, width, height, 0, mode);
}

void DrawTitle(DOCKWINDOW* dock, DOCKAREA* leaf, int x, int y, COLOR color)
{
    RESOURCE_ENTRY* font = Window_GetFont(dock);
    // The bold title font takes its size from the dock's font, or 9 when the dock has none.
    u32 size = font ? u32(font->request.size) : 9u;
    zvOskelBridge::LabelView label(zvOskelBridge::makeBoldFont(size));
    label.setText(leaf->title.text);
    label.setColor(color);
    label.setAlignment(zvOskelBridge::Alignment::fromRaw(0xF0));
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(4);
    label.setWrapping(wrapping);
    // Titles are clipped to their tab's width and the tab bar's height, and drawn one pixel down.
    label.setMaxSize(0, 0, leaf->tabWidth, Dock_GetTabBarHeight());
    label.draw(x, y + 1);
}

void PaintGroup(DOCKWINDOW* dock, DOCKAREA* group, int ox, int oy)
{
    const int T = Dock_GetTabBarHeight();
    bool large = dock->dockStyle & DOCK_STYLE_LARGE;
    int x = group->rect.x + ox, y = group->rect.y + oy, w = group->rect.width, h = group->rect.height;
    if (large) {
        Strip(DOCK_SKIN_LARGE_TOPCORNER, x, y, w, h, 3);
        const char* icon = (group->flags & DOCKAREA_COLLAPSED) ? DOCK_SKIN_LARGE_UNCOLLAPSE : DOCK_SKIN_LARGE_COLLAPSE;
        // The collapse icon is centred horizontally within the rightmost DOCK_COLLAPSE_ZONE
        // pixels, the same zone PressHit treats as the collapse zone.
        if (BITMAP* b = DockSkin_Bitmap(icon))
            Gfx_Driver.DrawBitmap(x + w - DOCK_COLLAPSE_ZONE + (DOCK_COLLAPSE_ZONE - DockSkin_Width(icon)) / 2, y + 6,
                                  b, 0, 0);
    } else {
        Strip(DOCK_SKIN_TOPCORNER, x, y, w, T, 1);
    }
    DOCKAREA* visible = DockArea_VisibleLeaf(group);
    // Tabs are laid out from the group's left edge, each advancing by its width, in the order
    // PressHit tests them.
    int tx = x;
    for (DOCKAREA* leaf = group->first; leaf; leaf = leaf->next) {
        bool shown = leaf == visible;
        int tw = leaf->tabWidth;
        COLOR color;
        if (large) {
            // In large style a lone leaf's tab is painted across the whole group width, and the
            // highlight fill appears only when there are two or more tabs.
            if (group->count == 1) tw = w;
            if (shown && group->count >= 2) Gfx_Driver.FillRect(tx + 3, y + 3, tw - 6, T + 3, DOCK_LARGE_SHOWN_FILL);
            color = DOCK_LARGE_TITLE;
        } else {
            // In small style the shown tab gets the corner strip. The first hidden tab gets the
            // off-corner bitmap aligned to the tab's right edge when that bitmap exists; any other
            // hidden tab has it tiled.
            if (shown)
                Strip(DOCK_SKIN_CORNER, tx, y, tw, T, 1);
            else if (leaf == group->first && DockSkin_Bitmap(DOCK_SKIN_CORNER_OFF))
                Gfx_Driver.DrawBitmap(tx + tw - DockSkin_Width(DOCK_SKIN_CORNER_OFF), y,
                                      DockSkin_Bitmap(DOCK_SKIN_CORNER_OFF), 0, 1);
            else
                Strip(DOCK_SKIN_CORNER_OFF, tx, y, tw, T, 1);
            color = shown ? DOCK_TITLE_SHOWN : DOCK_TITLE_HIDDEN;
        }
        DrawTitle(dock, leaf, tx, y, color);
        tx += tw;
    }
}

// Groups are painted and containers are recursed into. Leaves are skipped because their group
// paints their tabs.
void PaintAreas(DOCKWINDOW* dock, DOCKAREA* first, int ox, int oy)
{
    for (DOCKAREA* a = first; a; a = a->next) {
        if (a->kind == DOCK_GROUP)
            PaintGroup(dock, a, ox, oy);
        else if (a->kind != DOCK_LEAF)
            PaintAreas(dock, a->first, ox, oy);
    }
}

} // namespace

int Dock_Redraw(WINDOW* window, int width, int height)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    if (!dock) return 0;
    // Leaves are pruned first so that removed areas are not painted.
    Dock_PruneLeaves(dock);
    if (!(dock->dockStyle & DOCK_STYLE_TRANSPARENT))
        Gfx_Driver.FillRect(0, 0, width, height, (dock->dockStyle & DOCK_STYLE_LARGE) ? 0x111111 : 0x515151);
    // A floating dock gets a one-pixel border on all four sides and the title strip across the
    // top.
    if (dock->floating) {
        Gfx_Driver.FillRect(0, 0, width, 1, 0x242C2C);
        Gfx_Driver.FillRect(0, height - 1, width, 1, 0x242C2C);
        Gfx_Driver.FillRect(0, 0, 1, height, 0x242C2C);
        Gfx_Driver.FillRect(width - 1, 0, 1, height, 0x242C2C);
        Strip(DOCK_SKIN_CORNER, 0, 0, width, Dock_GetTabBarHeight(), 1);
    }
    // Only the first root area is painted.
    if (DOCKAREA* root = Dock_FirstRoot(dock)) {
        if (root->kind == DOCK_GROUP)
            PaintGroup(dock, root, dock->clientRect.x, dock->clientRect.y);
        else
            PaintAreas(dock, root->first, dock->clientRect.x, dock->clientRect.y);
    }
    return 0;
}

int Dock_PaintDropPreview(WINDOW* window, int width, int height)
{
    DOCKWINDOW* dock = Dock_Cast(window);
    // Nothing is drawn while there is no drop side, including when the pointer is outside the
    // window.
    if (!dock || dock->dropSide < 0) return 0;
    const WINDOWRECT& r = dock->dropRect;
    BITMAP* grid = DockSkin_Bitmap(DOCK_SKIN_GRID);
    auto bar = [&](int x, int y, int w, int h) {
        if (grid)
            Gfx_Driver.DrawBitmapRegion(x, y, grid, w, h, 0, 0);
        else
            Gfx_Driver.FillRect(x, y, w, h, 0x808080);
    };
    // Four bars, each 4 pixels thick, outline the preview. The side bars run between the top and
    // bottom bars: for a height of 50 they start 4 pixels down and are 42 pixels tall.
    bar(r.x, r.y, r.width, 4);
    bar(r.x, r.y + r.height - 4, r.width, 4);
    bar(r.x, r.y + 4, 4, r.height - 8);
    bar(r.x + r.width - 4, r.y + 4, 4, r.height - 8);
    return 0;
}
