// Painting a tree: the laid-out rows inside the view only, found by their
// 32-bit positions.
#include <algorithm>

#include "controls/marked_text.h"
#include "controls/scrollbar.h"
#include "controls/skin_images.h"
#include "controls/tree.h"
#include "render/bridge/label_view.h"
#include "render/resources/resource_manager.h"

namespace {

// Draws the bitmap centred in a 16-pixel-wide slot and vertically in a row of height h, using its
// size shifted down by scaleShift. For example, a width of 12 at shift 0 gives x + 2. A null
// bitmap draws nothing, but the callers still advance x.
void DrawCentred(BITMAP* b, i32 x, i32 y, i32 h)
{
    if (!b) return;
    i32 w = b->width >> b->scaleShift, bh = b->height >> b->scaleShift;
    Gfx_Driver.DrawBitmap(x + (16 - w) / 2, y + (h - bh) / 2, b, 0, 0);
}

} // namespace

// Clears the whole area to the tree background first, so an empty tree still paints. It lays the
// tree out again on every paint, then draws only the rows that overlap the view. Every path
// returns 0.
int TreeView_Redraw(WINDOW* window, int width, int height)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    if (!tree) return 0;
    Gfx_Driver.FillRect(0, 0, width, height, tree->background);
    if (!tree->root.first) return 0;
    TreeView_LayOut(tree);
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(tree, &sx, &sy);
    // Each row takes step pixels, its text height plus 3, in both the visibility test and the
    // fills.
    const i32 h = tree->rowTextHeight, step = h + 3;
    const i32 V = Window_GetViewWidth(tree);
    // Computed in 64 bits so that subtracting a large scroll offset from a row position cannot
    // overflow i32. Both carry a 2-pixel margin.
    const i64 ox = 2 - i64(sx), oy = 2 - i64(sy);
    RESOURCE_ENTRY* font = Window_GetFont(tree);
    // The first row not entirely above the top.
    auto it = std::partition_point(tree->rows.begin(), tree->rows.end(),
                                   [&](const TREEITEM* r) { return oy + r->y + step <= 0; });
    // This relies on rows being in ascending y. The loop stops at the first row whose top is at or
    // below height.
    for (; it != tree->rows.end(); ++it) {
        TREEITEM* item = *it;
        i64 top = oy + item->y;
        if (top >= height) break;
        i32 y = i32(top), x = i32(ox + item->x);
        if (item->background) Gfx_Driver.FillRect(x, y, V, step, item->background);
        if (tree->state & TREE_STYLE_ARROWS) {
            bool shownChild = false;
            // An arrow is drawn only when at least one child has TREEITEM_SHOWN. The 20-pixel slot
            // is still reserved at the next step, so text stays aligned across rows.
            for (TREEITEM* c = item->first; c && !shownChild; c = c->next) shownChild = c->state & TREEITEM_SHOWN;
            if (shownChild)
                DrawCentred(SkinImage_Get((item->state & TREEITEM_EXPANDED) ? SKIN_ARROW_DOWN : SKIN_ARROW_RIGHT), x, y,
                            h);
            x += 20;
        }
        if (TreeItem_FirstImage(item)) {
            DrawCentred(TreeItem_ShownImage(item), x, y, h);
            x += 20;
        }
        if ((tree->state & TREE_STYLE_CHECKBOXES) && (item->state & TREEITEM_CHECKBOX)) {
            BITMAP* box = SkinImage_Get((item->state & TREEITEM_CHECKED) ? SKIN_TREECHECK_ON : SKIN_TREECHECK_OFF);
            if (box) Gfx_Driver.DrawBitmap(x, y + (h - (box->height >> box->scaleShift)) / 2, box, 0, 0);
            x += 20;
        }
        // With full-width style the box runs from x to the view width. Otherwise it is the text
        // width plus 3 pixels each side, matching the text drawn at x + 3.
        i32 boxWidth = (tree->state & TREE_STYLE_FULL_WIDTH) ? V - x : item->textWidth + 6;
        if (item->state & (TREEITEM_SELECTED | TREEITEM_DROPTARGET)) {
            COLOR frame = (tree->state & TREE_STYLE_KEEP_SELECTION) ? 0x505050 : 0x282828;
            // The fill is inset by one pixel; the four 1-pixel rectangles that follow draw the
            // frame around it.
            Gfx_Driver.FillRect(x + 1, y + 1, boxWidth - 2, h - 2, tree->selectionColor);
            Gfx_Driver.FillRect(x, y, boxWidth, 1, frame);
            Gfx_Driver.FillRect(x, y + h - 1, boxWidth, 1, frame);
            Gfx_Driver.FillRect(x, y, 1, h, frame);
            Gfx_Driver.FillRect(x + boxWidth - 1, y, 1, h, frame);
        }
        u32 fontSize = font ? u32(font->request.size) : 0u;
        if (tree->markedText) {
            // The colour actually behind the text is chosen in order: selection, then the item's
            // own background, then the tree background.
            COLOR ground = (item->state & (TREEITEM_SELECTED | TREEITEM_DROPTARGET)) ? tree->selectionColor
                           : item->background                                        ? item->background
                                                                                     : tree->background;
            MarkedText_Draw(item->text.text, fontSize, {x + 3, y, 9999, h, 0xC0}, item->textColor, ground);
        } else {
            zvOskelBridge::LabelView label(zvOskelBridge::makeFont(fontSize));
            label.setText(item->text.text);
            label.setColor(item->textColor);
            label.setAlignment(zvOskelBridge::Alignment::fromRaw(0xC0));
            label.setMaxSize(0, 0, 9999, h);
            label.draw(x + 3, y);
        }
        // Stores where this paint put the text. Rows outside the view keep whatever was stored on
        // an earlier paint.
        item->textX = x + 3;
        item->textY = y;
    }
    // Drawn last so it lies over the rows.
    ScrollBar_Redraw(tree, width, height);
    return 0;
}
