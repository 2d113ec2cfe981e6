// The gallery's Controls II frame: a list of many rows ("Row n" in a shuffled
// order, each row's data its n), a tree, a table view, a combo box, a colour
// picker and a swatch; and a second top-level frame with another tree.
// Selections print the row's, item's or entry's data; the picker and the
// swatch print their positions, ends and cancels. A tree item dragged onto an
// item of the other tree prints "TREE id MSG_ITEM_DRAGDROP target dragged"
// (the items' data); a table row dragged out prints its identifier.
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "controls/combo.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "controls/dragdrop.h"
#include "controls/rgb_color.h"
#include "controls/table_view.h"
#include "controls/tree.h"
#include "render/resources/resource_manager.h"
#include "tools/gallery/gallery.h"
#include "windows/window.h"

namespace {

enum : u32 {
    ID_FRAME = 3,
    ID_TREES = 4,
    ID_LIST = 901,
    ID_TREE = 902,
    ID_COMBO = 904,
    ID_PICKER = 905,
    ID_SWATCH = 906,
    ID_TREE2 = 907,
    ID_TABLE = 908,
};

// A tree item dragged out carries its data; a drop on the other tree's item
// prints both and answers 1.
long TreeDrag(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_ITEM_DRAGGED: {
        auto* cursor = reinterpret_cast<CURSOR*>(c);
        WINDOW* tree = Window_FindById(frame, u32(a));
        long data = long(TreeView_GetItemData(reinterpret_cast<TREEITEM*>(b)));
        RESOURCE_ENTRY* picture = Resource_GetBitmap(&Resource_Manager, "api/arrow_right");
        int result = Window_DoDragDrop(cursor, static_cast<BITMAP*>(picture->data), u64(data), 8, 8, tree);
        Resource_Release(&Resource_Manager, picture);
        Gallery_Print("DRAG", a, "RESULT", result, 0);
        return 1;
    }
    case MSG_ITEM_DRAGENTER: return 1;
    case MSG_ITEM_DRAGLEAVE: return 1;
    case MSG_ITEM_DRAGDROP:
        Gallery_Print("TREE", a, Window_MessageName(message),
                      long(TreeView_GetItemData(reinterpret_cast<TREEITEM*>(b))), c);
        return 1;
    default: return 0;
    }
}

long Frame_ControlsIIMessage(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_ITEM_SELECTED:
        // The data: the row's number, the tree item's or the entry's value.
        if (a == ID_TREE)
            Gallery_Print("TREE", a, Window_MessageName(message),
                          long(TreeView_GetItemData(reinterpret_cast<TREEITEM*>(b))), 0);
        else
            Gallery_Print(Gallery_ClassOf(frame, a), a, Window_MessageName(message), c, 0);
        return 1;
    case MSG_ITEM_CHECKED: Gallery_Print("TREE", a, Window_MessageName(message), c, 0); return 1;
    case MSG_ITEM_DRAGGED:
        if (a == ID_TABLE) {
            printf("TABLEVIEW %ld %s %s\n", a, Window_MessageName(message), reinterpret_cast<const char*>(b));
            fflush(stdout);
            return 1;
        }
        return TreeDrag(frame, message, a, b, c);
    case MSG_ITEM_DRAGENTER:
    case MSG_ITEM_DRAGLEAVE:
    case MSG_ITEM_DRAGDROP: return TreeDrag(frame, message, a, b, c);
    case MSG_POS_CHANGED:
    case MSG_CHANGE_END:
    case MSG_CHANGE_CANCEL: Gallery_Print(Gallery_ClassOf(frame, a), a, Window_MessageName(message), b, 0); return 1;
    default: return Window_CallClassMessage(frame, message, a, b, c);
    }
}

// The second window: its tree only takes drops and prints selections.
long Frame_TreesMessage(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_ITEM_SELECTED:
        Gallery_Print("TREE", a, Window_MessageName(message),
                      long(TreeView_GetItemData(reinterpret_cast<TREEITEM*>(b))), 0);
        return 1;
    case MSG_ITEM_DRAGENTER:
    case MSG_ITEM_DRAGLEAVE:
    case MSG_ITEM_DRAGDROP: return TreeDrag(frame, message, a, b, c);
    default: return Window_CallClassMessage(frame, message, a, b, c);
    }
}

TableViewCellConfiguration Cell(const char* title, const char* detail, COLOR background)
{
    TableViewCellConfiguration c;
    c.title = title;
    c.detail = detail;
    c.titleStyle.color = 0x7F7F7F;
    c.titleStyle.fontSize = 12;
    c.detailStyle.color = 0x505050;
    c.detailStyle.fontSize = 10;
    c.background = background;
    c.insetTop = c.insetBottom = 3;
    return c;
}

// Prints "PLACE name x y width height" for an item's row (screen pixels).
void PlaceItem(const char* name, WINDOW* window, TREEITEM* item)
{
    TREEWINDOW* tree = TreeView_Cast(window);
    TreeView_LayOut(tree);
    WINDOWRECT r;
    Window_GetScreenRect(window, &r);
    printf("PLACE %s %d %d %d %d\n", name, r.x + item->x, r.y + item->y - window->scrollY, item->rowWidth,
           tree->rowTextHeight);
}

WINDOW* Make(const char* className, WINDOW* parent, u32 id, int x, int y, int w, int h)
{
    return Window_Create(className, "", parent, int(id), {}, Window_MakeLayout(x, y, w, h, 0));
}

} // namespace

WINDOW* Gallery_BuildControlsII(int rows)
{
    WINDOW* frame =
        Window_Create("FRAME", "Controls II", nullptr, ID_FRAME, {}, Window_MakeLayout(560, 280, 720, 470, 0));
    if (!frame) return nullptr;
    Frame_SetStyle(frame, 0x1C5);
    Window_SetMessageProc(frame, Frame_ControlsIIMessage, 0);

    WINDOW* list = Make("LIST", frame, ID_LIST, 12, 8, 300, 420);
    if (!list) return nullptr;
    ListBox_SetColumnWidth(ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr), 200);
    std::vector<int> order(size_t(std::max(rows, 0)));
    for (size_t i = 0; i < order.size(); i++) order[i] = int(i);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (int n : order) {
        char text[32];
        snprintf(text, sizeof text, "Row %d", n);
        ListBox_AddRow(list, text, nullptr, u64(n), 0, nullptr);
    }

    WINDOW* tree = Make("TREE", frame, ID_TREE, 324, 8, 160, 240);
    if (!tree) return nullptr;
    TreeView_SetStyle(tree, 0x1 | 0x2 | 0x10); // check boxes, arrows, drag
    TREEITEM* page1 = nullptr;
    TREEITEM* project = TreeView_InsertItem(tree, "Project", nullptr, nullptr, nullptr, 1, 0, nullptr, 0);
    for (int page = 1; page <= 3; page++) {
        char text[32];
        snprintf(text, sizeof text, "Page %d", page);
        TREEITEM* p = TreeView_InsertItem(tree, text, nullptr, nullptr, project, u64(10 * page), 0, nullptr, 0);
        for (int object = 1; object <= 3; object++) {
            snprintf(text, sizeof text, "Object %d", object);
            TREEITEM* o = TreeView_InsertItem(tree, text, nullptr, nullptr, p, u64(10 * page + object), 0, nullptr, 0);
            TreeView_SetItemCheckable(o, 1);
        }
        TreeView_SetItemExpanded(p, page == 1);
        if (page == 1) page1 = p;
    }
    TreeView_SetItemExpanded(project, 1);

    WINDOW* combo = Make("COMBO", frame, ID_COMBO, 496, 8, 170, 22);
    if (!combo) return nullptr;
    for (int channel = 1; channel <= 16; channel++) {
        char text[32];
        snprintf(text, sizeof text, "Channel %d", channel);
        Combo_AddItem(combo, text, nullptr, u64(channel), 0);
    }
    // Mid grey: readable on the dark field and in the white drop-down.
    Window_SetStyle(combo, 0x404040);

    WINDOW* picker = Make("RGBCOLOR", frame, ID_PICKER, 496, 40, 170, 80);
    WINDOW* swatch = Make("RGBCOLOR", frame, ID_SWATCH, 496, 130, 40, 20);
    if (!picker || !swatch) return nullptr;
    RGBColor_SetMode(picker, RGBCOLOR_MODE_HSV);
    RGBColor_SetValue(picker, 0x184060);
    RGBColor_SetStyle(swatch, RGBCOLOR_STYLE_SWATCH);
    RGBColor_SetMode(swatch, RGBCOLOR_MODE_HUE); // its popup: a hue track on top
    RGBColor_SetValue(swatch, 0x602010);

    WINDOW* table = Make("TABLEVIEW", frame, ID_TABLE, 324, 256, 160, 172);
    if (!table) return nullptr;
    TableViewContent content;
    content.background = 0x0C0C0C;
    content.dragEnabled = true;
    TableViewSection section;
    section.header = Cell("Objects", "", 0x303040);
    section.footer = Cell("3 kinds", "drag one out", 0x202020);
    section.rows = {{"fader", Cell("Fader", "a slider", 0x181818)},
                    {"knob", Cell("Knob", "a rotary control", 0x181818)},
                    {"pads", Cell("Pads", "a grid", 0x181818)}};
    content.sections = {section};
    TableView_Configure(table, content);

    // The second window's tree: drops land on its items.
    WINDOW* trees = Window_Create("FRAME", "Tree II", nullptr, ID_TREES, {}, Window_MakeLayout(840, 40, 200, 220, 0));
    if (!trees) return nullptr;
    Frame_SetStyle(trees, 0x1C5);
    Window_SetMessageProc(trees, Frame_TreesMessage, 0);
    WINDOW* tree2 = Make("TREE", trees, ID_TREE2, 8, 8, 180, 170);
    if (!tree2) return nullptr;
    TreeView_SetStyle(tree2, 0x2);
    TREEITEM* module2 = nullptr;
    TREEITEM* library = TreeView_InsertItem(tree2, "Library", nullptr, nullptr, nullptr, 100, 0, nullptr, 0);
    for (int i = 1; i <= 4; i++) {
        char text[32];
        snprintf(text, sizeof text, "Module %d", i);
        TREEITEM* m = TreeView_InsertItem(tree2, text, nullptr, nullptr, library, u64(100 + i), 0, nullptr, 0);
        if (i == 2) module2 = m;
    }
    TreeView_SetItemExpanded(library, 1);

    Gallery_Place("rows", list);
    Gallery_Place("tree", tree);
    Gallery_Place("combo", combo);
    Gallery_Place("picker", picker);
    Gallery_Place("swatch", swatch);
    Gallery_Place("table", table);
    Gallery_Place("tree2", tree2);
    PlaceItem("page1", tree, page1);
    PlaceItem("module2", tree2, module2);
    return frame;
}
