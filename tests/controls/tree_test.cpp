// TREE: sorted insertion, selection with its cap, deletion around the
// selection and the drop target, 32-bit positions, keys and drag messages.
#include <string>
#include <vector>

#include "controls/list.h"
#include "controls/tree.h"
#include "foundation/keys.h"
#include "tests/controls/notes_fixture.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/panel_fixture.h"

namespace {

// The parent's answer to MSG_ITEM_DRAGENTER: 1 accepts the item as a drop target and 0 refuses it.
// SetUp resets it to 1 for each test.
long g_accept = 1;

// Installed as NoteAnswer, so the fixture hands these values back to the tree as the parent's
// reply. 77 is a distinctive drop answer that DropTargets expects as MSG_DRAG_DROP's result; every
// other notification gets 0.
long TreeAnswer(int message)
{
    if (message == MSG_ITEM_DRAGENTER) return g_accept;
    return message == MSG_ITEM_DRAGDROP ? 77 : 0;
}

class TreeTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        UseDefaultFont(11);
        // The host records each notification in Notes(). The tree, with id 9, is a 300 by 200
        // child with arrows, check boxes and dragging turned on.
        host = Make(nullptr, 0, 0, 600, 400);
        host->Message = RecordNotes;
        tree = Window_Create("TREE", "", host, 9, nullptr, Window_MakeLayout(0, 0, 300, 200, 0));
        ASSERT_NE(TreeView_Cast(tree), nullptr);
        TreeView_SetStyle(tree, TREE_STYLE_ARROWS | TREE_STYLE_CHECKBOXES | TREE_STYLE_DRAG);
        // Cleared after creation and styling, so each test counts only the notes its own actions
        // produce.
        Notes().clear();
        g_accept = 1;
        NoteAnswer = TreeAnswer;
    }

    // A null parent inserts at the top level, and the item lands where the tree's compare callback
    // puts it.
    TREEITEM* Add(const char* text, TREEITEM* parent = nullptr, u64 data = 0)
    {
        return TreeView_InsertItem(tree, text, nullptr, nullptr, parent, data, 0, nullptr, 0);
    }

    // Lists the texts of parent's children, or of the top-level items when parent is null, in tree
    // order; this is how the tests read the sort.
    std::vector<std::string> Children(TREEITEM* parent)
    {
        std::vector<std::string> out;
        for (TREEITEM* i = parent ? TreeView_GetFirstChild(parent) : TreeView_GetFirstItem(tree); i;
             i = TreeView_GetNextItem(i))
            out.push_back(i->text.text);
        return out;
    }

    TREEWINDOW* T() { return TreeView_Cast(tree); }
    // Row pitch: each row sits rowTextHeight + 3 pixels below the one before, as the
    // five-thousand-item test expects.
    int Row() { return T()->rowTextHeight + 3; }
    // A point on the item's text (view coordinates).
    void PressText(TREEITEM* item, int message = MSG_LBUTTONDOWN)
    {
        int sx = 0, sy = 0;
        Window_GetScrollPos(tree, &sx, &sy);
        Window_SendMessage(tree, message, 0, item->x + 2 + 45 - sx, item->y + 2 + 2 - sy);
    }

    WINDOW* host = nullptr;
    WINDOW* tree = nullptr;
};

TEST_F(TreeTest, NaturalOrderAndCallbackChanges)
{
    TREEITEM* parent = Add("Ports");
    for (const char* t : {"Port 2", "Port 10", "Port 1"}) Add(t, parent);
    // Natural comparison puts "Port 10" after "Port 2".
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"Port 1", "Port 2", "Port 10"}));
    TreeView_SetCompareCallback(tree, nullptr);
    // Without a callback, new items go to the end.
    Add("Port 0", parent);
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"Port 1", "Port 2", "Port 10", "Port 0"}));
    TreeView_SetCompareCallback(tree, ListBox_CompareNatural);
    EXPECT_EQ(Children(parent).back(), "Port 0") << "existing items are not re-sorted";
    cstring<16> text;
    text.Assign("Port 5");
    TreeView_SetItemText(TreeView_FindSibling(TreeView_GetFirstChild(parent), &text), &text);
    TREEITEM* zero = TreeView_GetFirstChild(parent);
    while (zero && std::string(zero->text.text) != "Port 0") zero = TreeView_GetNextItem(zero);
    // Renaming "Port 0" to "Port 5" moves it between "Port 2" and "Port 10", so a text change
    // sorts the item again under the restored callback.
    TreeView_SetItemText(zero, &text);
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"Port 1", "Port 2", "Port 5", "Port 10"}));
}

TEST_F(TreeTest, ParentFromAnotherTreeIsRefused)
{
    WINDOW* other = Window_Create("TREE", "", host, 10, nullptr, Window_MakeLayout(300, 0, 300, 200, 0));
    TREEITEM* foreign = TreeView_InsertItem(other, "x", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
    // Adding under another tree's item returns null and puts nothing in this tree.
    EXPECT_EQ(Add("child", foreign), nullptr);
    EXPECT_EQ(TreeView_GetFirstItem(tree), nullptr);
}

TEST_F(TreeTest, SelectionAnnouncesOnceAndStopsAt256)
{
    std::vector<TREEITEM*> items;
    for (int i = 0; i < 300; i++) items.push_back(Add(("Item " + std::to_string(i)).c_str()));
    // The first press selects the item and sends one note; pressing the same item again sends
    // none.
    PressText(items[0]);
    ASSERT_EQ(Notes().size(), 1u);
    PressText(items[0]);
    EXPECT_EQ(Notes().size(), 1u) << "already selected: nothing";
    // With a second argument of 0, earlier selections are kept. The count stops at 256: items 0 to
    // 255 get in, and 256 to 299 are refused.
    for (int i = 1; i < 300; i++) TreeView_SelectItem(items[size_t(i)], 0);
    EXPECT_EQ(TreeView_GetSelectionCount(tree), 256);
    EXPECT_EQ(TreeView_GetSelectedItem(tree, 255), items[255]);
    EXPECT_EQ(TreeView_GetSelectedItem(tree, 256), nullptr);
    EXPECT_FALSE(items[299]->state & TREEITEM_SELECTED);
}

TEST_F(TreeTest, DeletionMovesTheSelection)
{
    TREEITEM* a = Add("a");
    TREEITEM* b = Add("b");
    TREEITEM* b1 = Add("b1", b);
    TREEITEM* b11 = Add("b11", b1, 42);
    TREEITEM* c = Add("c");
    // The grandchild of b selected, b deleted: c (b's next sibling) is
    // selected and announced, never a freed item.
    TreeView_SelectItem(b11, 1);
    TreeView_DeleteItem(b);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].b, long(c));
    EXPECT_EQ(TreeView_GetSelectedItem(tree, 0), c);
    // TreeItem_Check returns null for b11, which was deleted along with b's subtree.
    EXPECT_EQ(TreeItem_Check(b11), nullptr);
    // The selected last item: the one before it.
    Notes().clear();
    TreeView_DeleteItem(c);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].b, long(a));
    // The last top-level item: an empty selection announced with null.
    Notes().clear();
    TreeView_DeleteItem(a);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].b, 0);
    // Deleting the last item leaves the selection count at 0.
    EXPECT_EQ(TreeView_GetSelectionCount(tree), 0);
}

TEST_F(TreeTest, AltClickOnAnArrowOpensEverySibling)
{
    TREEITEM* a = Add("a");
    TREEITEM* b = Add("b");
    Add("a1", a);
    Add("b1", b);
    TreeView_LayOut(T());
    // The key is held only around the single press and released straight after, so it does not
    // carry into later tests.
    Sys_SetKeyDown(4, true);
    Window_SendMessage(tree, MSG_LBUTTONDOWN, 0, 2 + 5, 2 + 2);
    Sys_SetKeyDown(4, false);
    // The press on a's arrow also opens b: each sibling at that level expands.
    EXPECT_TRUE(TreeView_IsItemExpanded(a));
    EXPECT_TRUE(TreeView_IsItemExpanded(b));
}

TEST_F(TreeTest, LastOfFiveThousandShowsAndPresses)
{
    std::vector<TREEITEM*> items;
    // Without a callback, the 5000 items keep insertion order, so items.back() is the last row.
    TreeView_SetCompareCallback(tree, nullptr);
    for (int i = 0; i < 5000; i++) items.push_back(Add(("Item " + std::to_string(i)).c_str(), nullptr, u64(i)));
    TREEITEM* last = items.back();
    TreeView_ShowItem(last);
    EXPECT_EQ(last->y, 4999 * Row()) << "past 32,767 pixels";
    int sx = 0, sy = 0;
    Window_GetScrollPos(tree, &sx, &sy);
    // ShowItem scrolls just far enough that the row's bottom, at y + rowTextHeight + 5, meets the
    // bottom of the view.
    EXPECT_EQ(sy, last->y + T()->rowTextHeight + 5 - Window_GetViewHeight(tree));
    PressText(last);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].b, long(last));
    EXPECT_EQ(Notes()[0].c, 4999);
    // Painting reaches the last row.
    RecordingDriver_Clear();
    Window_CallClassRedraw(tree, 300, 200);
    // After painting, the last row's text sits at 2 plus its stored y minus the scroll offset, in
    // view space.
    EXPECT_EQ(last->textY, int(2 + last->y - sy));
}

struct KeyCase {
    const char* name;
    long key;
    const char* from;
    const char* to;
};

TEST_F(TreeTest, KeysTable)
{
    TREEITEM* a = Add("a");
    Add("a1", a);
    Add("a2", a);
    TREEITEM* b = Add("b");
    Add("b1", b);
    // Only a is expanded, so rows holds a, a1, a2 and b but not b1, and find searches rows alone.
    TreeView_SetItemExpanded(a, 1);
    auto find = [&](const char* text) {
        for (TREEITEM* i : T()->rows)
            if (std::string(i->text.text) == text) return i;
        return static_cast<TREEITEM*>(nullptr);
    };
    // Each case selects from, sends the key and expects one note naming to. When to equals from,
    // it expects no note instead.
    const KeyCase cases[] = {
        {"down into children", 267, "a", "a1"},
        {"down out of children", 267, "a2", "b"},
        {"down at the end", 267, "b", "b"},
        {"up to the parent", 265, "a1", "a"},
        {"up to the last child", 265, "b", "a2"},
        {"left to the parent", 264, "a2", "a"},
        {"right into", 266, "a", "a1"},
        {"home", 263, "b", "a"},
        {"end", 262, "a1", "b"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is laid out again for each case, so rows reflects the current expansion before
        // selecting.
        TreeView_LayOut(T());
        TreeView_SelectItem(find(c.from), 1);
        Notes().clear();
        Window_SendMessage(tree, MSG_KEYDOWN, c.key, 0, 0);
        if (std::string(c.from) == c.to) {
            EXPECT_TRUE(Notes().empty()) << "the selected item again: nothing";
            continue;
        }
        ASSERT_EQ(Notes().size(), 1u);
        EXPECT_EQ(Notes()[0].b, long(find(c.to)));
    }
    // Left on an expanded item folds it; Right opens it again.
    TreeView_SelectItem(a, 1);
    Window_SendMessage(tree, MSG_KEYDOWN, 264, 0, 0);
    EXPECT_FALSE(TreeView_IsItemExpanded(a));
    Window_SendMessage(tree, MSG_KEYDOWN, 266, 0, 0);
    EXPECT_TRUE(TreeView_IsItemExpanded(a));
    // Space toggles the check box and announces it.
    Notes().clear();
    Window_SendMessage(tree, MSG_KEYDOWN, 32, 0, 0);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].message, MSG_ITEM_CHECKED);
    // c carries 1, the item's new checked state.
    EXPECT_EQ(Notes()[0].c, 1);
    EXPECT_EQ(Window_SendMessage(tree, MSG_KEYDOWN, 258, 0, 0), 0) << "Tab is not the tree's";
}

TEST_F(TreeTest, DropTargets)
{
    TREEITEM* a = Add("a");
    TREEITEM* b = Add("b");
    TreeView_LayOut(T());
    // A point 50 pixels in and 4 pixels down from the item's corner, inside its row, with no
    // scroll applied.
    auto at = [&](TREEITEM* i) { return std::pair<long, long>(i->x + 50, i->y + 4); };
    // Refused on a: no target, and a drop there delivers nothing.
    g_accept = 0;
    // Refused: MSG_DRAG_ENTER returns 0, and the drop that follows also returns 0 with no
    // MSG_ITEM_DRAGDROP note.
    EXPECT_EQ(Window_SendMessage(tree, MSG_DRAG_ENTER, 5, at(a).first, at(a).second), 0);
    EXPECT_EQ(Window_SendMessage(tree, MSG_DRAG_DROP, 5, at(a).first, at(a).second), 0);
    for (const Note& n : Notes()) EXPECT_NE(n.message, MSG_ITEM_DRAGDROP);
    // Accepted on b, then b deleted: the target is forgotten.
    g_accept = 1;
    // Accepted: the move returns 1, records b as dropTarget and marks it TREEITEM_DROPTARGET.
    EXPECT_EQ(Window_SendMessage(tree, MSG_DRAG_MOVE, 5, at(b).first, at(b).second), 1);
    EXPECT_EQ(T()->dropTarget, b);
    EXPECT_TRUE(b->state & TREEITEM_DROPTARGET);
    TreeView_DeleteItem(b);
    // Deleting the target clears dropTarget, so MSG_DRAG_LEAVE afterwards still returns 1 but
    // sends no note about b.
    EXPECT_EQ(T()->dropTarget, nullptr);
    Notes().clear();
    EXPECT_EQ(Window_SendMessage(tree, MSG_DRAG_LEAVE, 5, 0, 0), 1);
    EXPECT_TRUE(Notes().empty()) << "no freed item handed out";
    // Accepted on a and dropped: the parent's answer comes back.
    EXPECT_EQ(Window_SendMessage(tree, MSG_DRAG_ENTER, 5, at(a).first, at(a).second), 1);
    // The drop returns the parent's 77 and clears dropTarget.
    EXPECT_EQ(Window_SendMessage(tree, MSG_DRAG_DROP, 5, at(a).first, at(a).second), 77);
    EXPECT_EQ(T()->dropTarget, nullptr);
}

TEST_F(TreeTest, ItemDragClearsThePendingCursorFirst)
{
    TREEITEM* a = Add("a");
    TreeView_LayOut(T());
    // The press's first argument, 1234, is stored as pendingDrag.
    Window_SendMessage(tree, MSG_LBUTTONDOWN, 1234, a->x + 50, a->y + 4);
    EXPECT_EQ(T()->pendingDrag, reinterpret_cast<CURSOR*>(1234));
    Notes().clear();
    // Moving away starts the item drag with one MSG_ITEM_DRAGGED note, and pendingDrag is already
    // null afterwards. A second move returns 0 because nothing is pending.
    EXPECT_EQ(Window_SendMessage(tree, MSG_MOUSEMOVE, 1234, 80, 4), 1);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].message, MSG_ITEM_DRAGGED);
    EXPECT_EQ(T()->pendingDrag, nullptr);
    EXPECT_EQ(Window_SendMessage(tree, MSG_MOUSEMOVE, 1234, 90, 4), 0);
}

} // namespace
