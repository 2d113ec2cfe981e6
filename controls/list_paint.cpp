// Painting a list: only the rows inside the view, found by index from the
// scroll position, then the header over them.
#include <algorithm>

#include "controls/scrollbar.h"
#include "controls/list.h"
#include "controls/marked_text.h"
#include "controls/row_text.h"
#include "controls/skin_images.h"
#include "render/bridge/label_view.h"
#include "render/resources/resource_manager.h"

namespace {

constexpr COLOR kLine = 0x242C2C;

BITMAP* SmallImageOf(const LISTCELL* cell)
{
    if (cell->smallImageRef) return static_cast<BITMAP*>(cell->smallImageRef->data);
    return cell->smallImage;
}

// Draws one cell (or column title) in the box x..x+width at row top y;
// a row's cell on a list of marked texts with its dimmed parts against ground.
void DrawCell(LISTWINDOW* list, const LISTCELL* cell, u32 align, i32 x, i32 y, i32 width, i32 h, COLOR color,
              const COLOR* markedGround = nullptr)
{
    i32 textX = x + 3;
    if (BITMAP* small = SmallImageOf(cell)) {
        i32 bw = small->width >> small->scaleShift, bh = small->height >> small->scaleShift;
        Gfx_Driver.DrawBitmap(x + 16 - bw, y + (h - bh) / 2, small, 0, 0);
        textX += 20;
    }
    i32 textWidth = x + width - 3 - textX;
    if (textWidth <= 0 || !cell->text.length) return;
    RESOURCE_ENTRY* font = Window_GetFont(list);
    u32 fontSize = font ? u32(font->request.size) : 0u;
    if (markedGround) {
        MarkedText_Draw(cell->text.text, fontSize, {textX, y, textWidth, h, align}, color, *markedGround);
        return;
    }
    zvOskelBridge::LabelView label(zvOskelBridge::makeFont(fontSize));
    label.setText(cell->text.text);
    label.setAlignment(zvOskelBridge::Alignment::fromRaw(align));
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(4);
    label.setWrapping(wrapping);
    label.setColor(color);
    label.setMaxSize(0, 0, textWidth, h);
    label.draw(textX, y);
}

} // namespace

// The rows are drawn first and the header after them. A row that is partly scrolled under the
// header is then covered by it, so the rows need no clipping at the top.
int ListBox_Redraw(WINDOW* window, int width, int height)
{
    LISTWINDOW* list = ListBox_Cast(window);
    if (!list) return 0;
    // The rows are settled, and their indexes rebuilt, before anything is measured or drawn, so
    // the scroll size and the row positions both use the current order.
    const std::vector<LISTROW*>& rows = ListOrder_Rows(list);
    ListBox_UpdateScrollSize(list);
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(list, &sx, &sy);
    const i32 h = list->rowTextHeight, R = ListBox_RowHeight(list), H = ListBox_HeaderHeight(list);
    const i32 V = Window_GetViewWidth(list);
    COLOR style = COLOR(Window_GetStyle(list));

    // Rows inside the view only: their indexes follow from the scroll.
    i64 first = std::max<i64>(0, (i64(sy) - H) / R);
    // The first row drawn is found by arithmetic rather than a walk. For example, with H 20, R 17
    // and sy 107, first is (107-20)/17 = 5, and row 5 lands at y = 20+85-107 = -2, where the
    // header drawn later hides it.
    i32 y = 0;
    for (i64 i = first; i < i64(rows.size()); i++) {
        y = i32(H + i * R - sy);
        if (y >= height) break;
        LISTROW* row = rows[size_t(i)];
        // The selection colour wins over a row's own background. That background wins over the
        // default, which alternates by display index and not by insertion.
        COLOR fill = row == list->selected ? 0x395580
                     : row->background     ? row->background
                                           : (i % 2 ? 0x808080 : 0x707070);
        // The fill runs from 1-sx to the view width V, so its right edge stays at V however far
        // the view is scrolled sideways.
        Gfx_Driver.FillRect(1 - sx, y, V + sx - 1, R, fill);
        i32 x = -sx;
        LISTCELL* cell = row->first;
        for (LISTCELL* column = list->columns.first; column; column = column->next) {
            // Cells are paired with columns in order. A row with fewer cells leaves its remaining
            // columns blank, and cells beyond the last column are never drawn.
            if (cell) {
                // A list-wide colour may be meant for a dark ground; the row's own stays as set.
                DrawCell(list, cell, cell->align ? cell->align : column->align, x, y, column->width + 1, h,
                         style ? RowText_Readable(style, fill) : row->textColor, list->markedText ? &fill : nullptr);
                cell = cell->next;
            }
            x += column->width;
        }
    }
    // Below the last row.
    i32 bottom = std::max<i32>(H, i32(std::min<i64>(H + i64(rows.size()) * R - sy, height)));
    if (bottom < height) Gfx_Driver.FillRect(0, bottom, width, height - bottom, 0x808080);
    i32 x = -sx;
    // A one-pixel separator is drawn at each column's right edge, from the header down to the
    // bottom.
    for (LISTCELL* column = list->columns.first; column; column = column->next) {
        x += column->width;
        Gfx_Driver.FillRect(x, H, 1, height - H, kLine);
    }

    // The header over the rows.
    Gfx_Driver.FillRect(0, 0, width, H, 0x5C5C5C);
    Gfx_Driver.FillRect(0, 0, width, 1, kLine);
    Gfx_Driver.FillRect(0, H - 1, width, 1, kLine);
    x = -sx;
    u32 index = 0;
    for (LISTCELL* column = list->columns.first; column; column = column->next, index++) {
        bool sorting = index == list->sortColumn;
        // The sort column's title is narrowed by 16 pixels so its text stops short of the arrow
        // drawn in that space.
        DrawCell(list, column, column->align, x, 2, column->width + 1 - (sorting ? 16 : 0), h, style);
        if (sorting) {
            if (BITMAP* arrow = SkinImage_Get(SKIN_ARROW_DOWN)) {
                i32 ah = arrow->height >> arrow->scaleShift;
                // The arrow sits in the column's last 16 pixels, centred in the header. The last
                // argument differs between descending (2) and ascending (0).
                Gfx_Driver.DrawBitmap(x + column->width - 16, (H - ah) / 2, arrow, 0x282828, list->descending ? 2 : 0);
            }
        }
        x += column->width;
        Gfx_Driver.FillRect(x, 0, 1, H, kLine);
    }
    Gfx_Driver.FillRect(0, 0, width, 1, kLine);
    Gfx_Driver.FillRect(0, height - 1, width, 1, kLine);
    Gfx_Driver.FillRect(0, 0, 1, height, kLine);
    Gfx_Driver.FillRect(width - 1, 0, 1, height, kLine);
    // The scroll bars are drawn last, over the frame and the content.
    ScrollBar_Redraw(list, width, height);
    return 0;
}
