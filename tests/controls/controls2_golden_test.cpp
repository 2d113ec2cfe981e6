// The look of the table view, the open combo box, the 2-D colour picker, a
// tree's drop target and the docks (a tab drag's drop preview and the
// transparent style too) through the GL driver on Mesa llvmpipe.
#include <functional>
#include <memory>
#include <string>

#include "controls/combo.h"
#include "controls/dock.h"
#include "controls/dock_area.h"
#include "controls/dock_layout.h"
#include "controls/rgb_color.h"
#include "controls/table_view.h"
#include "controls/tree.h"
#include "tests/controls/controls_golden_fixture.h"
#include "tests/controls/dock_fixture.h"
#include "windows/input.h"
#include "windows/modal.h"

namespace {

// A picture that is a framed two-colour square, so the image's place shows.
class SquareImage : public zvOskelBridge::ImageResource {
public:
    zvOskelBridge::Size size() const override { return {24, 24}; }
    void draw(i32 x, i32 y, i32 width, i32 height, COLOR) const override
    {
        Gfx_Driver.FillRect(x, y, width, height, 0x7F4010);
        Gfx_Driver.FillRect(x + 4, y + 4, width - 8, height - 8, 0x103060);
    }
};

long AcceptDrops(WINDOW*, int message, long, long, long)
{
    return message == MSG_CREATE || message == MSG_ITEM_DRAGENTER ? 1 : 0;
}

// A docked panel: a flat colour from its id.
int Panel_Redraw(WINDOW* window, int width, int height)
{
    static const COLOR colors[] = {0x202838, 0x283020, 0x382420, 0x302838, 0x203430};
    Gfx_Driver.FillRect(0, 0, width, height, colors[Window_GetId(window) % 5]);
    return 0;
}

// The desk under a transparent dock: 8-pixel squares of two colours that no
// dock paints.
int Checkered_Redraw(WINDOW*, int width, int height)
{
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8) Gfx_Driver.FillRect(x, y, 8, 8, ((x ^ y) & 8) ? 0x8C7A1C : 0x1C4A8C);
    return 0;
}

class Controls2GoldenTest : public ControlsGoldenTest {
protected:
    WINDOW* Panel(WINDOW* dock, const char* title, int id)
    {
        WINDOW* w = Make(dock, 0, 0, 100, 80, u32(id));
        w->layout.minWidth = 20;
        w->layout.minHeight = 20;
        Window_SetText(w, title);
        w->Redraw = Panel_Redraw;
        return w;
    }
    // A row of a tabbed group (Project, Objects) and a column of two groups
    // (Canvas over Inspector) filling the dock, made from a layout.
    void RowAndColumn(WINDOW* dock, int width, int height)
    {
        const char* names[] = {"Project", "Objects", "Canvas", "Inspector"};
        for (int i = 0; i < 4; i++) Panel(dock, names[i], i);
        const int left = width * 2 / 5, right = width - left - 4, top = height / 2, bottom = height - top - 4;
        auto rect = [](int x, int y, int w, int h) {
            return "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
                   "\" height=\"" + std::to_string(h) + "\"";
        };
        std::string layout = "<HORIZONTAL " + rect(0, 0, width, height) + "><GROUP " + rect(0, 0, left, height) +
                             "><WINDOW text=\"Project\" visible=\"1\"/><WINDOW text=\"Objects\" visible=\"0\"/></GROUP>"
                             "<VERTICAL " +
                             rect(left + 4, 0, right, height) + "><GROUP " + rect(left + 4, 0, right, top) +
                             "><WINDOW text=\"Canvas\" visible=\"1\"/></GROUP><GROUP " +
                             rect(left + 4, top + 4, right, bottom) +
                             "><WINDOW text=\"Inspector\" visible=\"1\"/></GROUP></VERTICAL></HORIZONTAL>";
        Dock_LoadLayout(dock, layout.c_str());
        CheckDockInvariants(dock);
    }
};

// Two sections: the first with a header, a pictured row, a pressed
// (highlighted) row and a footer; the second with rows only.
TEST_F(Controls2GoldenTest, TableView)
{
    WINDOW* desk = Make(nullptr, 0, 0, 320, 360);
    WINDOW* table = Create("TABLEVIEW", "", desk, 10, 10, 300, 340, 4);
    ASSERT_NE(TableView_Cast(table), nullptr);
    auto cell = [](const char* title, const char* detail) {
        TableViewCellConfiguration c;
        c.title = title;
        c.detail = detail;
        c.titleStyle.color = 0x7F7F7F;
        c.detailStyle.color = 0x505050;
        c.background = 0x181818;
        return c;
    };
    TableViewContent content;
    content.background = 0x0C0C0C;
    TableViewSection first;
    first.header = cell("Objects", "");
    first.header->background = 0x303040;
    first.footer = cell("3 objects", "on this page");
    first.footer->background = 0x202020;
    TableViewRow fader{"fader", cell("Fader", "a vertical slider")};
    fader.configuration.image = std::make_shared<SquareImage>();
    fader.configuration.imageWidth = 24;
    fader.configuration.imageHeight = 24;
    first.rows = {fader, {"knob", cell("Knob", "a rotary control")}, {"pads", cell("Pads", "")}};
    TableViewSection second;
    second.rows = {{"text", cell("Text", "a label")}, {"menu", cell("Menu", "a list of choices")}};
    content.sections = {first, second};
    TableView_Configure(table, content);
    // Pressing the knob's row highlights it.
    TABLEVIEWCELL& knob = *TableView_Cast(table)->sections[0].rows[1].second;
    ASSERT_EQ(Window_SendMessage(table, MSG_LBUTTONDOWN, 0, 20, knob.frame.y + 4), 1);
    ASSERT_TRUE(knob.state.highlighted);
    PaintAll(320, 360);
    Expect("table_view");
}

// The combo's drop-down, shown under it while its modal loop runs: the rows
// and the selected one highlighted.
TEST_F(Controls2GoldenTest, OpenComboBox)
{
    WINDOW* desk = Make(nullptr, 0, 0, 240, 200);
    WINDOW* combo = Create("COMBO", "", desk, 10, 10, 160, 20, 3);
    ASSERT_NE(combo, nullptr);
    // Mid grey: the drop-down paints its rows in the combo's text colour on white.
    Window_SetStyle(combo, 0x404040);
    for (const char* item : {"Channel 1", "Channel 2", "Channel 3", "Channel 10", "Channel 16"})
        Combo_AddItem(combo, item, nullptr, 0, 0);
    ComboItem_Select(Combo_FindItemByText(combo, "Channel 3"));
    static std::function<void()> shoot;
    static bool shown;
    shoot = [this] {
        PaintAll(240, 200);
        Expect("combo_open");
    };
    shown = false;
    Window_SetIdleHook(
        [](WINDOW* modal, void*) {
            if (!modal) return;
            if (!shown) {
                shown = true;
                shoot();
            }
            Window_EndModal(modal, 0);
        },
        nullptr);
    Window_SendMessage(combo, MSG_LBUTTONDOWN, 0, 5, 5);
    Window_SetIdleHook(nullptr, nullptr);
    EXPECT_TRUE(shown) << "the drop-down ran its loop";
    EXPECT_EQ(Combo_Cast(combo)->dropDown, nullptr);
}

// The 2-D picker (the mode menu's fifth entry) alone and with the palette,
// over a saturated and a pale colour.
TEST_F(Controls2GoldenTest, TwoDimensionalPicker)
{
    WINDOW* desk = Make(nullptr, 0, 0, 400, 120);
    const struct {
        u32 style;
        COLOR value;
    } pickers[] = {{0, 0x184060}, {RGBCOLOR_STYLE_PALETTE, 0x6A5A40}};
    int x = 10;
    for (const auto& p : pickers) {
        WINDOW* picker = Create("RGBCOLOR", "", desk, x, 10, 180, 100, 10);
        ASSERT_NE(picker, nullptr);
        RGBColor_SetStyle(picker, p.style);
        Window_SendMessage(picker, MSG_COMMAND, long(FOURCC("2d  ")), 0, 0);
        RGBColor_SetValue(picker, p.value);
        x += 200;
    }
    ASSERT_EQ(RGBColor_GetLastMode(), u32(RGBCOLOR_MODE_2D));
    PaintAll(400, 120);
    Expect("picker_2d");
}

// A drag over "Knob" that the parent accepts marks it as the drop target,
// beside the selected "Fader".
TEST_F(Controls2GoldenTest, TreeDropTarget)
{
    WINDOW* desk = Make(nullptr, 0, 0, 200, 140);
    Window_SetProcs(desk, AcceptDrops, nullptr, 0);
    WINDOW* tree = Create("TREE", "", desk, 10, 10, 180, 120, 2);
    ASSERT_NE(tree, nullptr);
    TreeView_SetStyle(tree, TREE_STYLE_ARROWS);
    TREEITEM* page = TreeView_InsertItem(tree, "Page 1", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
    TREEITEM* fader = TreeView_InsertItem(tree, "Fader", nullptr, nullptr, page, 0, 0, nullptr, 0);
    TREEITEM* knob = TreeView_InsertItem(tree, "Knob", nullptr, nullptr, page, 0, 0, nullptr, 0);
    TreeView_InsertItem(tree, "Page 2", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
    TreeView_SetItemExpanded(page, 1);
    TreeView_SelectItem(fader, 1);
    TreeView_LayOut(TreeView_Cast(tree));
    ASSERT_EQ(Window_SendMessage(tree, MSG_DRAG_ENTER, 5, knob->x + 20, knob->y + 4), 1);
    ASSERT_TRUE(knob->state & TREEITEM_DROPTARGET);
    PaintAll(200, 140);
    Expect("tree_drop_target");
}

// A main dock with the default arrangement (a tab strip of two, a splitter
// between each group, a collapsed group in the right column), a large-style
// dock beside it, and a floating dock with its border and title strip.
TEST_F(Controls2GoldenTest, Docks)
{
    WINDOW* desk = Make(nullptr, 0, 0, 660, 400);
    WINDOW* dock = Create("DOCK", "", desk, 0, 0, 420, 400, 1);
    ASSERT_NE(dock, nullptr);
    const char* names[] = {"Project", "Objects", "Canvas", "Inspector", "Mapping"};
    for (int i = 0; i < 5; i++) Panel(dock, names[i], i);
    Dock_LoadLayout(dock, "<HORIZONTAL x=\"0\" y=\"0\" width=\"420\" height=\"400\">"
                          "<GROUP x=\"0\" y=\"0\" width=\"100\" height=\"400\">"
                          "<WINDOW text=\"Project\" visible=\"1\"/><WINDOW text=\"Objects\" visible=\"0\"/></GROUP>"
                          "<GROUP x=\"104\" y=\"0\" width=\"180\" height=\"400\">"
                          "<WINDOW text=\"Canvas\" visible=\"1\" group=\"1\"/></GROUP>"
                          "<VERTICAL x=\"288\" y=\"0\" width=\"132\" height=\"400\">"
                          "<GROUP x=\"288\" y=\"0\" width=\"132\" height=\"200\">"
                          "<WINDOW text=\"Inspector\" visible=\"1\"/></GROUP>"
                          "<GROUP x=\"288\" y=\"204\" width=\"132\" height=\"196\">"
                          "<WINDOW text=\"Mapping\" visible=\"1\" group=\"2\"/></GROUP>"
                          "</VERTICAL></HORIZONTAL>");
    // Fold the inspector's group to its tab bar: a press in its collapse zone.
    DOCKAREA* column = Dock_Cast(dock)->root.first->last;
    ASSERT_EQ(column->kind, DOCK_VERTICAL);
    DOCKAREA* top = column->first;
    Cursor_CreatePool();
    CURSOR* press = Cursor_Acquire(top->rect.x + top->rect.width - 5, top->rect.y + 3, 0, 0);
    ASSERT_NE(press, nullptr);
    Cursor_SetButtons(press, CURSOR_LEFT);
    Cursor_SetButtons(press, 0);
    Cursor_Release(press);
    Cursor_DestroyPool();
    EXPECT_TRUE(top->flags & DOCKAREA_COLLAPSED);

    WINDOW* large = Create("DOCK", "", desk, 430, 0, 230, 180, 2);
    ASSERT_NE(large, nullptr);
    Dock_SetStyle(large, DOCK_STYLE_LARGE);
    WINDOW* a = Panel(large, "Large A", 1);
    WINDOW* b = Panel(large, "Large B", 3);
    Dock_DockWindowBeside(large, a, DOCK_SIDE_INTO, -1, 0);
    Dock_DockWindowBeside(a, b, DOCK_SIDE_INTO, -1, 0);
    Dock_ActivateWindow(b);

    WINDOW* floating = Create("DOCK", "Floating", nullptr, 440, 200, 210, 190, 5);
    ASSERT_NE(floating, nullptr);
    WINDOW* f = Panel(floating, "Floating", 4);
    Dock_DockWindowBeside(floating, f, DOCK_SIDE_INTO, -1, 0);
    for (WINDOW* d : {dock, large, floating}) CheckDockInvariants(d);
    PaintAll(660, 400);
    Expect("docks");
}

// The "Objects" tab dragged over the bottom edge of the "Canvas" group: the
// grid frame of the drop preview over the lower part of that group, painted
// over the panels while the button is still down.
TEST_F(Controls2GoldenTest, DockDropPreview)
{
    WINDOW* desk = Make(nullptr, 0, 0, 360, 240);
    WINDOW* dock = Create("DOCK", "", desk, 0, 0, 360, 240, 1);
    ASSERT_NE(dock, nullptr);
    RowAndColumn(dock, 360, 240);
    DOCKWINDOW* d = Dock_Cast(dock);
    DOCKAREA* row = Dock_FirstRoot(d);
    ASSERT_EQ(row->kind, DOCK_HORIZONTAL);
    DOCKAREA* tabs = row->first;
    DOCKAREA* canvas = row->last->first;
    ASSERT_EQ(canvas->kind, DOCK_GROUP);
    Cursor_CreatePool();
    CURSOR* cursor = Cursor_Acquire(tabs->rect.x + tabs->first->tabWidth + 4, tabs->rect.y + 3, 0, 0);
    ASSERT_NE(cursor, nullptr);
    Cursor_SetButtons(cursor, CURSOR_LEFT);
    Cursor_MoveTo(cursor, canvas->rect.x + 20, canvas->rect.y + 40);
    Cursor_MoveTo(cursor, canvas->rect.x + canvas->rect.width / 2, canvas->rect.y + canvas->rect.height - 3);
    EXPECT_EQ(d->dropSide, DOCK_SIDE_BELOW);
    EXPECT_EQ(d->target, canvas);
    EXPECT_EQ(Window_GetOverlayPainter(dock), Dock_PaintDropPreview);
    PaintAll(360, 240);
    Expect("dock_drop_preview");
    Cursor_SetButtons(cursor, 0);
    Cursor_Release(cursor);
    Cursor_DestroyPool();
    EXPECT_EQ(Window_GetOverlayPainter(dock), nullptr);
    CheckDockInvariants(dock);
}

// Transparent docks, the plain style and the large one, over a checkered
// desk: it shows through the splitters and, in the large style, around each
// group's rounded frame; the tab bars and panels cover the rest.
TEST_F(Controls2GoldenTest, TransparentDocks)
{
    WINDOW* desk = Make(nullptr, 0, 0, 500, 220);
    desk->Redraw = Checkered_Redraw;
    int x = 10;
    for (u32 style : {u32(DOCK_STYLE_TRANSPARENT), u32(DOCK_STYLE_TRANSPARENT | DOCK_STYLE_LARGE)}) {
        WINDOW* dock = Create("DOCK", "", desk, x, 10, 235, 200, x);
        ASSERT_NE(dock, nullptr);
        Dock_SetStyle(dock, style);
        EXPECT_TRUE(Window_IsTransparent(dock));
        RowAndColumn(dock, 235, 200);
        x += 245;
    }
    PaintAll(500, 220);
    Expect("dock_transparent");
}

} // namespace
