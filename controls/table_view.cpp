// The TABLEVIEW class: configuring, laying out, pressing, dragging, painting.
#include "controls/control_new.h"
#include "controls/table_view.h"

#include <algorithm>

#include "controls/scrollbar.h"
#include "windows/input.h"

namespace {

// Its owner is set once registered, which TableView_Register tests to run only once.
WINDOW g_tablePrototype;

using zvOskelBridge::Alignment;
using zvOskelBridge::LabelView;

// Half-open test with the far edges summed in 64 bits, so a rectangle near the int limit cannot
// overflow.
bool Contains(const GFXRECT& r, i64 x, i64 y)
{
    return x >= r.x && y >= r.y && x < i64(r.x) + r.width && y < i64(r.y) + r.height;
}

// A negative font size is passed as 0.
void ApplyStyle(LabelView& label, const std::string& text, const TableViewTextStyle& style)
{
    label.setText(text.c_str());
    label.setColor(style.color);
    zvOskelBridge::Wrapping wrapping(0, 0);
    wrapping.set(style.wrapping);
    label.setWrapping(wrapping);
    label.setAlignment(Alignment::fromRaw(style.alignment));
    label.setFontSize(u32(std::max(0, style.fontSize)));
}

void Apply(TABLEVIEWCELL& cell)
{
    // The effective configuration is rebuilt from normal every time, so a state change never
    // builds on an earlier derived one.
    cell.effective = cell.normal.stateFunction ? cell.normal.stateFunction(cell.normal, cell.state) : cell.normal;
    const TableViewCellConfiguration& e = cell.effective;
    ApplyStyle(cell.title, e.title, e.titleStyle);
    ApplyStyle(cell.detail, e.detail, e.detailStyle);
    cell.image.tint = e.imageTint;
    cell.image.image = e.image;
    cell.image.shown = e.image ? 1 : 0;
    cell.image.fitMode = zvOskelBridge::IMAGE_FIT_INSIDE;
}

// Lays the cell out for the table's view width; its height from the
// insets and the spanned texts and image.
void Measure(TABLEVIEWWINDOW* table, TABLEVIEWCELL& cell, i32 y)
{
    const TableViewCellConfiguration& e = cell.effective;
    // A is the width between the insets. A view of 300 with insets 10 and 10 and an image 24 wide
    // with spacing 8 gives r 32 and text width 248.
    i64 A = i64(Window_GetViewWidth(table)) - e.insetLeft - e.insetRight;
    i64 r = 0, width = A;
    if (e.image) {
        r = i64(e.imageWidth) + e.imageSpacing;
        width = std::max<i64>(0, A - r);
    }
    i32 w = i32(std::clamp<i64>(width, 0, INT_MAX));
    cell.titleRect = cell.detailRect = {};
    i64 detailY = 0;
    if (!e.title.empty()) {
        zvOskelBridge::Size s = cell.title.sizeThatFits(w, INT_MAX);
        // Rectangles are relative to the content's top-left corner; the detail starts below the
        // title plus lineSpacing, or at 0 without a title.
        cell.titleRect = {i32(r), 0, s.width, s.height};
        cell.title.setMaxSize(0, 0, s.width, s.height);
        detailY = i64(s.height) + e.lineSpacing;
    }
    if (!e.detail.empty()) {
        zvOskelBridge::Size s = cell.detail.sizeThatFits(w, INT_MAX);
        cell.detailRect = {i32(r), i32(detailY), s.width, s.height};
        cell.detail.setMaxSize(0, 0, s.width, s.height);
    }
    GFXRECT imageRect{};
    if (e.image) {
        // The texts' vertical span, skipping empty rectangles; with no text at all it becomes
        // 0..0.
        i64 top = INT_MAX, bottom = INT_MIN;
        for (const GFXRECT* t : {&cell.titleRect, &cell.detailRect}) {
            if (!t->width && !t->height) continue;
            top = std::min<i64>(top, t->y);
            bottom = std::max<i64>(bottom, i64(t->y) + t->height);
        }
        if (top > bottom) top = bottom = 0;
        i64 T = bottom - top, ih = e.imageHeight;
        // A smaller image is centred on the texts: span 0..40 with image height 20 gives y 0 - 10
        // + 20 = 10. A taller one sits at 0 and the texts move down by half the difference: 60
        // over 40 moves them by 10.
        if (ih <= T) {
            imageRect = {0, i32(top - ih / 2 + T / 2), e.imageWidth, e.imageHeight};
        } else {
            imageRect = {0, 0, e.imageWidth, e.imageHeight};
            i32 shift = i32((ih - T) / 2);
            cell.titleRect.y += shift;
            cell.detailRect.y += shift;
        }
    }
    cell.image.x = imageRect.x;
    cell.image.y = imageRect.y;
    cell.image.width = imageRect.width;
    cell.image.height = imageRect.height;
    i64 top = 0, bottom = 0;
    bool any = false;
    // The content's extent is the union of the non-empty text rectangles and the image rectangle
    // when there is an image.
    for (const GFXRECT* t : {&cell.titleRect, &cell.detailRect, &imageRect}) {
        if (!t->width && !t->height && t != &imageRect) continue;
        if (t == &imageRect && !e.image) continue;
        top = any ? std::min<i64>(top, t->y) : t->y;
        bottom = any ? std::max<i64>(bottom, i64(t->y) + t->height) : i64(t->y) + t->height;
        any = true;
    }
    i64 H = i64(e.insetTop) + e.insetBottom + (bottom - top);
    // The height is the insets plus the content, at least 7, plus 1: insets 4 and 4 with content
    // 40 give 49; empty content with no insets gives 8. The frame spans the client width.
    cell.frame = {0, y, Window_GetClientWidth(table), i32(std::clamp<i64>(std::max<i64>(H, 7) + 1, 0, INT_MAX))};
}

template <class F>
void EachCell(TABLEVIEWWINDOW* table, F&& f)
{
    // Visits header, rows, then footer of each section in order; the second argument is true for
    // rows only, the third for the last row and always for headers and footers.
    for (TABLEVIEWSECTION& s : table->sections) {
        if (s.header) f(*s.header, false, true);
        for (size_t i = 0; i < s.rows.size(); i++) f(*s.rows[i].second, true, i + 1 == s.rows.size());
        if (s.footer) f(*s.footer, false, true);
    }
}

// Stacks the frames from y 0 and gives the scroll bars the total height.
void Stack(TABLEVIEWWINDOW* table, bool measure)
{
    // Cells are placed back to back from 0; without measure only their y moves and heights stay as
    // last measured.
    i64 y = 0;
    EachCell(table, [&](TABLEVIEWCELL& cell, bool, bool) {
        if (measure)
            Measure(table, cell, i32(std::min<i64>(y, INT_MAX)));
        else
            cell.frame.y = i32(std::min<i64>(y, INT_MAX));
        y += cell.frame.height;
    });
    // The scroll size is the view width by the total height, capped at INT_MAX.
    Window_SetScrollSize(table, Window_GetViewWidth(table), i32(std::min<i64>(y, INT_MAX)));
}

std::unique_ptr<TABLEVIEWCELL> MakeCell(const TableViewCellConfiguration& configuration)
{
    auto cell = std::make_unique<TABLEVIEWCELL>();
    cell->normal = configuration;
    Apply(*cell);
    return cell;
}

// Leaves at most one cell highlighted, none when only is null. Each changed cell is rebuilt and
// remeasured because its style may change its size; the stack is then redone without measuring the
// others.
void SetHighlight(TABLEVIEWWINDOW* table, TABLEVIEWCELL* only)
{
    bool changed = false;
    EachCell(table, [&](TABLEVIEWCELL& cell, bool, bool) {
        bool on = &cell == only;
        if (cell.state.highlighted == on) return;
        cell.state.highlighted = on;
        Apply(cell);
        Measure(table, cell, cell.frame.y);
        changed = true;
    });
    if (!changed) return;
    Stack(table, false);
    Window_Invalidate(table);
}

// The row whose frame holds the point (window coordinates), with its identifier.
TABLEVIEWCELL* RowAt(TABLEVIEWWINDOW* table, i32 x, i32 y, const std::string** identifier)
{
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(table, &sx, &sy);
    // Window coordinates become content coordinates by adding the scroll offset; only rows are
    // hit-tested, never headers or footers.
    i64 px = i64(x) + sx, py = i64(y) + sy;
    for (TABLEVIEWSECTION& s : table->sections)
        for (auto& row : s.rows)
            if (Contains(row.second->frame, px, py)) {
                if (identifier) *identifier = &row.first;
                return row.second.get();
            }
    return nullptr;
}

} // namespace

// Highlighted cells get a fixed background and text colours; other states return normal unchanged.
TableViewCellConfiguration
TableViewCellConfiguration::TableView_DefaultStateFunction(const TableViewCellConfiguration& normal,
                                                           TableViewCellState state)
{
    TableViewCellConfiguration copy = normal;
    if (state.highlighted) {
        copy.background = 0x3F608080;
        copy.titleStyle.color = 0;
        copy.detailStyle.color = 0x0A0A0A;
    }
    return copy;
}

TABLEVIEWWINDOW* TableView_Cast(WINDOW* window) { return Control_CastAs<TABLEVIEWWINDOW>(window, &g_tablePrototype); }

WINDOW* TableView_New() { return Control_NewInstance<TABLEVIEWWINDOW>(); }

void TableView_Delete(WINDOW* window) { delete window; }

void TableView_Register()
{
    if (g_tablePrototype.owner) return;
    Control_RegisterPrototype(&g_tablePrototype, "TABLEVIEW", TABLEVIEW_TAG, TableView_New, TableView_Delete,
                              TableView_Message, TableView_Redraw);
}

void TableView_Configure(WINDOW* window, const TableViewContent& content)
{
    TABLEVIEWWINDOW* table = TableView_Cast(window);
    if (!table) return;
    table->background = content.background;
    table->dragEnabled = content.dragEnabled;
    // The new sections are fully built, each cell with its configuration applied, before they
    // replace the old ones; all are then measured and stacked.
    std::vector<TABLEVIEWSECTION> sections;
    for (const TableViewSection& s : content.sections) {
        TABLEVIEWSECTION made;
        made.title = s.title;
        if (s.header) made.header = MakeCell(*s.header);
        for (const TableViewRow& row : s.rows) made.rows.emplace_back(row.identifier, MakeCell(row.configuration));
        if (s.footer) made.footer = MakeCell(*s.footer);
        sections.push_back(std::move(made));
    }
    table->sections = std::move(sections);
    Stack(table, true);
    Window_Invalidate(table);
}

long TableView_Message(WINDOW* window, int message, long a, long b, long c)
{
    TABLEVIEWWINDOW* table = TableView_Cast(window);
    if (!table) return 0;
    // Messages the scroll bars consume never reach the table.
    if (long r = ScrollBar_HandleMessage(window, message, a, b, c)) return r;
    switch (message) {
    case MSG_CREATE:
        table->background = 0;
        table->pendingDrag = nullptr;
        return 1;
    case MSG_SIZE:
        Stack(table, true);
        Window_Invalidate(table);
        return 1;
    case MSG_SETFOCUS: Window_Invalidate(table); return 0;
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
    case MSG_LBUTTONTRPLCLK: {
        TABLEVIEWCELL* row = RowAt(table, i32(b), i32(c), nullptr);
        if (!row) return 0;
        SetHighlight(table, row);
        // The pressing cursor is remembered so that only its moves start a drag.
        if (table->dragEnabled) table->pendingDrag = reinterpret_cast<CURSOR*>(a);
        Window_SetFocus(table, 0);
        return 1;
    }
    case MSG_MOUSEMOVE: {
        // Only a move of the cursor that pressed a row, with dragging enabled, is taken.
        if (!table->dragEnabled || !table->pendingDrag || table->pendingDrag != reinterpret_cast<CURSOR*>(a)) return 0;
        // The pressed row is reported (a fast move may already be over a
        // neighbour), from a copy that lives through the send; everything is
        // cleared first, since the parent may reconfigure or destroy the table.
        std::string identifier;
        bool found = false;
        EachCell(table, [&](TABLEVIEWCELL& cell, bool isRow, bool) {
            if (!isRow || !cell.state.highlighted || found) return;
            for (TABLEVIEWSECTION& s : table->sections)
                for (auto& row : s.rows)
                    if (row.second.get() == &cell) identifier = row.first, found = true;
        });
        // Without a highlighted row nothing is reported.
        if (!found) return 0;
        table->pendingDrag = nullptr;
        SetHighlight(table, nullptr);
        if (WINDOW* parent = Window_GetParent(table))
            Window_SendMessage(parent, MSG_ITEM_DRAGGED, Window_GetId(table), long(identifier.c_str()), a);
        return 1;
    }
    case MSG_LBUTTONUP:
        // Releasing ends any highlight and pending drag.
        SetHighlight(table, nullptr);
        table->pendingDrag = nullptr;
        return 1;
    case MSG_MOUSEENTER: return 1;
    // Leaving clears the highlight but keeps the pending drag.
    case MSG_MOUSELEAVE: SetHighlight(table, nullptr); return 1;
    default: return 0;
    }
}

int TableView_Redraw(WINDOW* window, int width, int height)
{
    TABLEVIEWWINDOW* table = TableView_Cast(window);
    if (!table) return 0;
    Gfx_Driver.FillRect(0, 0, width, height, table->background);
    i32 sx = 0, sy = 0;
    Window_GetScrollPos(table, &sx, &sy);
    // Cells are drawn at the client rectangle's origin minus the scroll offset.
    i32 ox = table->clientRect.x - sx, oy = table->clientRect.y - sy;
    EachCell(table, [&](TABLEVIEWCELL& cell, bool isRow, bool last) {
        const TableViewCellConfiguration& e = cell.effective;
        GFXRECT f = cell.frame;
        i64 top = i64(f.y) + oy;
        // The top is computed in 64 bits; cells wholly above or below the painted area are
        // skipped.
        if (top >= height || top + f.height <= 0) return;
        i32 x = f.x + ox, y = i32(top);
        Gfx_Driver.FillRect(x, y, f.width, f.height, e.background);
        i32 cx = x + e.insetLeft, cy = y + e.insetTop;
        if (!e.title.empty()) cell.title.draw(cx + cell.titleRect.x, cy + cell.titleRect.y);
        if (!e.detail.empty()) cell.detail.draw(cx + cell.detailRect.x, cy + cell.detailRect.y);
        if (e.image) zvOskelBridge::drawImageFitted(cell.image, cx, cy);
        // Separators lie on the last pixel row of every row except a section's last, inset by
        // separatorInset at both ends.
        if (isRow && !last && e.separatorShown)
            Gfx_Driver.FillRect(x + e.separatorInset, y + f.height - 1, f.width - 2 * e.separatorInset, 1,
                                e.separatorColor);
    });
    // The bars are painted last, over the cells.
    ScrollBar_Redraw(table, width, height);
    return 0;
}
