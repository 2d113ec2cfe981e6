// The gallery's Controls II frame: a list of many rows ("Row n" in a shuffled
// order, each row's data its n), a tree, a combo box, a colour picker and a
// swatch. Selections print the row's, item's or entry's data; the picker and
// the swatch print their positions, ends and cancels.
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "controls/combo.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "controls/rgb_color.h"
#include "controls/tree.h"
#include "tools/gallery/gallery.h"
#include "windows/window.h"

namespace {

enum : u32 {
    ID_FRAME = 3,
    ID_LIST = 901,
    ID_TREE = 902,
    ID_COMBO = 904,
    ID_PICKER = 905,
    ID_SWATCH = 906,
};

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
    case MSG_POS_CHANGED:
    case MSG_CHANGE_END:
    case MSG_CHANGE_CANCEL: Gallery_Print(Gallery_ClassOf(frame, a), a, Window_MessageName(message), b, 0); return 1;
    default: return Window_CallClassMessage(frame, message, a, b, c);
    }
}

WINDOW* Make(const char* className, WINDOW* parent, u32 id, int x, int y, int w, int h)
{
    return Window_Create(className, "", parent, int(id), {}, Window_MakeLayout(x, y, w, h, 0));
}

} // namespace

WINDOW* Gallery_BuildControlsII(int rows)
{
    WINDOW* frame =
        Window_Create("FRAME", "Controls II", nullptr, ID_FRAME, {}, Window_MakeLayout(560, 280, 680, 470, 0));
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
    TreeView_SetStyle(tree, 0x1 | 0x2); // check boxes, arrows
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
    }
    TreeView_SetItemExpanded(project, 1);

    WINDOW* combo = Make("COMBO", frame, ID_COMBO, 496, 8, 170, 22);
    if (!combo) return nullptr;
    for (int channel = 1; channel <= 16; channel++) {
        char text[32];
        snprintf(text, sizeof text, "Channel %d", channel);
        Combo_AddItem(combo, text, nullptr, u64(channel), 0);
    }
    Window_SetStyle(combo, 0x7F7F7F);

    WINDOW* picker = Make("RGBCOLOR", frame, ID_PICKER, 496, 40, 170, 80);
    WINDOW* swatch = Make("RGBCOLOR", frame, ID_SWATCH, 496, 130, 40, 20);
    if (!picker || !swatch) return nullptr;
    RGBColor_SetMode(picker, RGBCOLOR_MODE_HSV);
    RGBColor_SetValue(picker, 0x184060);
    RGBColor_SetStyle(swatch, RGBCOLOR_STYLE_SWATCH);
    RGBColor_SetValue(swatch, 0x602010);

    Gallery_Place("rows", list);
    Gallery_Place("tree", tree);
    Gallery_Place("combo", combo);
    Gallery_Place("picker", picker);
    Gallery_Place("swatch", swatch);
    return frame;
}
