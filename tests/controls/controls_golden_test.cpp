// The look of the controls through the GL driver on Mesa llvmpipe, against
// tests/controls/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1 rewrites them).
#include "controls/combo.h"
#include "controls/frame.h"
#include "controls/list.h"
#include "controls/rgb_color.h"
#include "controls/skin_images.h"
#include "controls/tree.h"
#include "controls/keyrec.h"
#include "controls/scrollbar.h"
#include "controls/skin_names.h"
#include "controls/static.h"
#include "foundation/keys.h"
#include "render/resources/resource_manager.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/panel_fixture.h"

#include "tests/controls/controls_golden_fixture.h"

namespace {

TEST_F(ControlsGoldenTest, FramesStaticAndRecorder)
{
    WINDOW* desk = Make(nullptr, 0, 0, 420, 300);
    WINDOW* a = Create("FRAME", "Settings", desk, 10, 10, 200, 150);
    Frame_SetStyle(a, 0x85 | 0x20 | 0x8);           // title, icons, resizable, border
    Window_SendMessage(a, MSG_MOUSEMOVE, 0, 10, 5); // hover the close icon
    WINDOW* label = Create("STATIC", "A framed label", a, 8, 8, 120, 24);
    Static_SetStyle(label, 1);
    WINDOW* keys = Create("KEYREC", "", a, 8, 44, 120, 22);
    KeyRec_SetStyle(keys, 1);
    KeyRec_SetKey(keys, 'S');
    KeyRec_SetModifiers(keys, 3);
    Window_SetFocus(keys, 1);
    WINDOW* b = Create("FRAME", "Skinned", desk, 220, 10, 190, 130);
    Frame_SetStyle(b, 0x201);
    WINDOW* c = Create("FRAME", "", desk, 10, 170, 190, 120);
    Frame_SetStyle(c, 0x100 | 0x80);
    for (WINDOW* w : {a, b, c, label, keys}) ASSERT_NE(w, nullptr);
    PaintAll(420, 300);
    Expect("frames");
}

// Each part of a frame on its own: a title bar alone; title and icons with
// the close, reduce and enlarge icon hovered in turn; a border around the
// plain body; the 0x200 body under a title; the 0x100 body with the grip.
TEST_F(ControlsGoldenTest, FramePartsOneByOne)
{
    WINDOW* desk = Make(nullptr, 0, 0, 650, 250);
    struct Part {
        const char* title;
        u32 style;
        int hoverX; // -1: no hover
    };
    const Part parts[] = {
        {"Title", 0x1, -1}, {"Close", 0x29, 10},       {"Reduce", 0x29, 28},   {"Enlarge", 0x29, 46},
        {"", 0x80, -1},     {"Body 0x200", 0x201, -1}, {"", 0x108 | 0x80, -1},
    };
    int i = 0;
    for (const Part& p : parts) {
        int x = 10 + (i % 4) * 160, y = 10 + (i / 4) * 120;
        WINDOW* f = Create("FRAME", p.title, desk, x, y, 150, 110);
        ASSERT_NE(f, nullptr);
        Frame_SetStyle(f, p.style);
        if (p.hoverX >= 0) Window_SendMessage(f, MSG_MOUSEMOVE, 0, p.hoverX, 5);
        i++;
    }
    PaintAll(650, 250);
    Expect("frame_parts");
}

// A list sorted descending with a selected row and coloured rows, a tree
// with arrows, check boxes and a selection, a closed combo box, colour
// pickers in the four modes with the palette below, and a swatch.
TEST_F(ControlsGoldenTest, ListTreeComboAndPickers)
{
    WINDOW* desk = Make(nullptr, 0, 0, 560, 330);
    WINDOW* list = Create("LIST", "", desk, 10, 10, 200, 130, 1);
    ASSERT_NE(list, nullptr);
    ListBox_SetColumnWidth(ListBox_AddColumn(list, "Port", nullptr, 0, 0, nullptr), 90);
    ListBox_SetColumnWidth(ListBox_AddColumn(list, "Device", nullptr, 0, 0, nullptr), 90);
    const char* rows[][2] = {{"Port 1", "Keys"}, {"Port 2", "Pads"}, {"Port 10", "Faders"}, {"Port 3", "Lights"}};
    for (auto& r : rows) {
        LISTROW* row = ListBox_AddRow(list, r[0], nullptr, 0, 0, nullptr);
        ListBox_AddCell(row, r[1], nullptr, 0, 0, nullptr);
    }
    Window_SendMessage(list, MSG_LBUTTONDOWN, 0, 5, 3); // the sort column's title: descending
    ListBox_SelectRow(ListBox_FindRow(list, "Port 3", 0), 0);
    ListBox_SetRowBackground(ListBox_FindRow(list, "Port 1", 0), 0x302018);
    ListBox_SetRowColor(ListBox_FindRow(list, "Port 2", 0), 0x7F6820);

    WINDOW* tree = Create("TREE", "", desk, 220, 10, 160, 130, 2);
    ASSERT_NE(tree, nullptr);
    TreeView_SetStyle(tree, TREE_STYLE_ARROWS | TREE_STYLE_CHECKBOXES);
    TREEITEM* project = TreeView_InsertItem(tree, "Project", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
    TREEITEM* page = TreeView_InsertItem(tree, "Page 1", nullptr, nullptr, project, 0, 0, nullptr, 0);
    TREEITEM* fader = TreeView_InsertItem(tree, "Fader", nullptr, nullptr, page, 0, 0, nullptr, 0);
    TREEITEM* knob = TreeView_InsertItem(tree, "Knob", nullptr, nullptr, page, 0, 0, nullptr, 0);
    TreeView_InsertItem(tree, "Page 2", nullptr, nullptr, project, 0, 0, nullptr, 0);
    TREEITEM* closed = TreeView_InsertItem(tree, "Scripts", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
    TreeView_InsertItem(tree, "main", nullptr, nullptr, closed, 0, 0, nullptr, 0);
    TreeView_SetItemExpanded(project, 1);
    TreeView_SetItemExpanded(page, 1);
    for (TREEITEM* item : {fader, knob}) TreeView_SetItemCheckable(item, 1);
    TreeView_SetItemChecked(fader, 1);
    TreeView_SelectItem(knob, 1);

    WINDOW* combo = Create("COMBO", "", desk, 390, 10, 160, 20, 3);
    ASSERT_NE(combo, nullptr);
    for (const char* item : {"Channel 1", "Channel 2", "Channel 16"}) Combo_AddItem(combo, item, nullptr, 0, 0);
    ComboItem_Select(Combo_FindItemByText(combo, "Channel 2"));
    Window_SetStyle(combo, 0x7F7F7F); // light text on the dark page

    const u32 modes[] = {RGBCOLOR_MODE_RGB, RGBCOLOR_MODE_HSV, RGBCOLOR_MODE_HUE, RGBCOLOR_MODE_GRAY};
    for (int i = 0; i < 4; i++) {
        WINDOW* picker = Create("RGBCOLOR", "", desk, 10 + (i % 2) * 190, 150 + (i / 2) * 90, 180, 80, 10 + i);
        ASSERT_NE(picker, nullptr);
        RGBColor_SetStyle(picker, i == 3 ? RGBCOLOR_STYLE_PALETTE : 0);
        RGBColor_SetMode(picker, modes[i]);
        RGBColor_SetValue(picker, 0x184060);
    }
    WINDOW* swatch = Create("RGBCOLOR", "", desk, 390, 40, 40, 20, 20);
    ASSERT_NE(swatch, nullptr);
    RGBColor_SetStyle(swatch, RGBCOLOR_STYLE_SWATCH);
    RGBColor_SetValue(swatch, 0x602010);
    PaintAll(560, 330);
    Expect("list_tree_combo_pickers");
}

TEST_F(ControlsGoldenTest, BothScrollBars)
{
    WINDOW* w = Make(nullptr, 10, 10, 200, 150);
    w->Redraw = [](WINDOW* win, int width, int height) {
        Gfx_Driver.FillRect(0, 0, width, height, 0x404040);
        return ScrollBar_Redraw(win, width, height);
    };
    ScrollBar_HandleMessage(w, MSG_CREATE, 0, 0, 0);
    Window_SetScrollSize(w, 600, 450);
    Window_SetScrollX(w, 200);
    Window_SetScrollY(w, 300);
    PaintAll(220, 170);
    Expect("scroll_bars");
}

} // namespace
