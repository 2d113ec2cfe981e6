// LIST: rows and cells with their own tags, natural order, the stable
// placement against the literal rule, selection, keys and presses.
#include <random>
#include <string>
#include <vector>

#include "controls/list.h"
#include "foundation/mem.h"
#include "foundation/text.h"
#include "tests/controls/notes_fixture.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/panel_fixture.h"

namespace {

// A 300 by 200 LIST with id 5 inside a host whose messages are recorded as notes, so each test
// reads what the list announces.
class ListTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        UseDefaultFont(11);
        host = Make(nullptr, 0, 0, 600, 400);
        host->Message = RecordNotes;
        list = Window_Create("LIST", "", host, 5, nullptr, Window_MakeLayout(0, 0, 300, 200, 0));
        ASSERT_NE(ListBox_Cast(list), nullptr);
        // Notes from the list's creation are cleared, and no canned answer is left over from
        // another test.
        Notes().clear();
        NoteAnswer = nullptr;
    }

    // Walks the rows in display order; a row without a cell in the column reads as "-".
    std::vector<std::string> Texts(u32 column = 0)
    {
        std::vector<std::string> out;
        for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r)) {
            LISTCELL* c = ListBox_GetCellAt(r, column);
            out.push_back(c ? c->text.text : "-");
        }
        return out;
    }

    LISTROW* Add(const char* text) { return ListBox_AddRow(list, text, nullptr, 0, 0, nullptr); }

    // Messages go straight to the list, with x and y in the list's own coordinates, so no X server
    // or pointer is involved.
    void Click(int x, int y, int message = MSG_LBUTTONDOWN) { Window_SendMessage(list, message, 0, x, y); }
    void Key(long key) { Window_SendMessage(list, MSG_KEYDOWN, key, 0, 0); }

    LISTWINDOW* L() { return ListBox_Cast(list); }

    WINDOW* host = nullptr;
    WINDOW* list = nullptr;
};

// Natural order compares the digits as numbers: 9 before 10 before 100, not the text order 10,
// 100, 9.
TEST_F(ListTest, NaturalOrderAndHeaderClicks)
{
    ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    ListBox_AddColumn(list, "Port", nullptr, 0, 0, nullptr);
    LISTROW* a = Add("Port 10");
    Add("Port 9");
    Add("Port 100");
    ListBox_AddCell(a, "b", nullptr, 0, 0, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Port 9", "Port 10", "Port 100"}));
    int first = ListBox_GetFirstColumn(list)->width;
    Click(5, 3); // the sort column's title: descending
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Port 100", "Port 10", "Port 9"}));
    // Only row "Port 10" has a second cell, so under column 1 the two rows without one keep their
    // places ahead of it.
    Click(first + 5, 3); // the second column, ascending; rows without it stay
    EXPECT_EQ(L()->sortColumn, 1u);
    EXPECT_EQ(L()->descending, 0u);
    // Rows without a cell there stay; Port 10 goes after the last of them.
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"-", "-", "b"}));
}

TEST_F(ListTest, WithoutCallbackRowsKeepInsertionOrder)
{
    // With no comparison the rows stay in the order they were added.
    ListBox_SetCompareCallback(list, nullptr);
    ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    LISTROW* b = Add("b");
    Add("a");
    Add("c");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "a", "c"}));
    Click(5, 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(L()->descending, 1u) << "only the arrow turns";
    // A cell added to a row that is not the last moves it to the end.
    ListBox_AddCell(b, "x", nullptr, 0, 0, nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "c", "b"}));
}

// The sort column is set directly, before the comparison is installed, so only rows placed
// afterwards follow it.
TEST_F(ListTest, SecondSortColumnPlacesRowWithItsSecondCell)
{
    ListBox_AddColumn(list, "A", nullptr, 0, 0, nullptr);
    ListBox_AddColumn(list, "B", nullptr, 0, 0, nullptr);
    for (const char* t : {"x", "y"}) ListBox_AddCell(Add(t), t[0] == 'x' ? "2" : "4", nullptr, 0, 0, nullptr);
    L()->sortColumn = 1;
    ListBox_SetCompareCallback(list, ListBox_CompareNatural);
    LISTROW* z = Add("z");
    // "z" has no cell in the sort column yet, so it stays where it was appended.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "y", "z"})) << "appended and left there";
    ListBox_AddCell(z, "3", nullptr, 0, 0, nullptr);
    // Its new cell "3" compares after "2" and before "4", so "z" moves between "x" and "y".
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "z", "y"}));
}

TEST_F(ListTest, SelectionAndDeletion)
{
    ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    LISTROW* a = Add("a");
    // A list's first row becomes selected as it is added, silently.
    EXPECT_EQ(ListBox_GetSelectedRow(list), a) << "the first row is selected";
    EXPECT_TRUE(Notes().empty()) << "without notification";
    LISTROW* b = Add("b");
    LISTROW* c = ListBox_AddRow(list, "c", nullptr, 42, 0, nullptr);
    ListBox_SelectRow(c, 0);
    // Deleting the selected last row selects the row before it and announces that row's handle in
    // b.
    ListBox_DeleteRow(c);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].message, MSG_ITEM_SELECTED);
    EXPECT_EQ(Notes()[0].b, long(b)) << "the row before the deleted last row";
    Notes().clear();
    // Deleting a row that isn't selected still announces the selection, which stays on b.
    ListBox_DeleteRow(a);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].b, long(b)) << "the current selection announced again";
}

// Rows and cells carry tags, so a handle of the wrong kind, an untagged block or a freed handle
// reads as 0 or null instead of being used.
TEST_F(ListTest, HandlesAreCheckedByTheirOwnTags)
{
    ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    LISTROW* row = ListBox_AddRow(list, "a", nullptr, 7, 9, nullptr);
    LISTCELL* cell = ListBox_AddCell(row, "b", nullptr, 11, 0, nullptr);
    EXPECT_EQ(ListBox_GetRowData(row), 7u);
    EXPECT_EQ(ListBox_GetRowData(reinterpret_cast<LISTROW*>(cell)), 0u) << "a cell as a row";
    EXPECT_EQ(ListBox_GetItemData(reinterpret_cast<LISTCELL*>(row)), 0u) << "a row as a cell";
    EXPECT_EQ(ListBox_GetNextRow(reinterpret_cast<LISTROW*>(cell)), nullptr);
    void* untagged = Mem_Alloc(64, 0);
    EXPECT_EQ(ListBox_GetRowData(static_cast<LISTROW*>(untagged)), 0u) << "an untagged block";
    EXPECT_EQ(ListBox_GetItemText(static_cast<LISTCELL*>(untagged), nullptr), nullptr);
    Mem_Free(untagged, 0);
    ListBox_DeleteRow(row);
    EXPECT_EQ(ListBox_GetRowData(row), 0u) << "a freed row";
    EXPECT_EQ(ListBox_GetItemData(cell), 0u) << "a freed cell";
    EXPECT_EQ(ListBox_AddCell(row, "x", nullptr, 0, 0, nullptr), nullptr);
}

TEST_F(ListTest, TextsAreCutOnCharacterBoundaries)
{
    // 62 bytes and a two-byte character make 64; the stored text drops the whole character rather
    // than half of it.
    std::string text(62, 'a');
    text += "é"; // two bytes: 64 in all, one too many
    LISTROW* row = Add(text.c_str());
    EXPECT_EQ(std::string(ListBox_GetFirstCell(row)->text.text), std::string(62, 'a'));
}

struct KeyCase {
    const char* name;
    long key;
    int from; // selected index before (-1 none)
    int to;   // announced index
};

TEST_F(ListTest, KeysTable)
{
    ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    std::vector<LISTROW*> rows;
    for (int i = 0; i < 40; i++) rows.push_back(Add(("Row " + std::to_string(i)).c_str()));
    // View 200 high: P = (200 - h - 6) / (h + 3) rows a page.
    int h = L()->rowTextHeight, page = (Window_GetViewHeight(list) - h - 6) / (h + 3);
    const KeyCase cases[] = {
        {"down", 267, 0, 1},
        {"right", 266, 5, 6},
        {"down on the last", 267, 39, 39},
        {"up on the first", 265, 0, 0},
        {"left", 264, 3, 2},
        {"page down", 261, 0, page},
        {"page down stops", 261, 38, 39},
        {"page up stops", 260, 2, 0},
        {"home", 263, 20, 0},
        {"end", 262, 3, 39},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own selection, and exactly one selection note must follow the
        // key.
        ListBox_SelectRow(rows[size_t(c.from)], 0);
        Notes().clear();
        Key(c.key);
        ASSERT_EQ(Notes().size(), 1u);
        EXPECT_EQ(Notes()[0].message, MSG_ITEM_SELECTED);
        EXPECT_EQ(Notes()[0].b, long(rows[size_t(c.to)]));
    }
    Notes().clear();
    // On the selected last row these two keys announce MSG_ITEM_OPENED, then MSG_ITEM_DELETE.
    Key(13);
    Key(257);
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[0].message, MSG_ITEM_OPENED);
    EXPECT_EQ(Notes()[1].message, MSG_ITEM_DELETE);
    EXPECT_EQ(ListBox_GetRowData(rows[39]), 0u);
    // The row still passes its tag check: the list only asks its parent, which never deletes it
    // here.
    EXPECT_NE(ListRow_Check(rows[39]), nullptr) << "the parent deletes, not the list";
}

TEST_F(ListTest, PressFindsTheRowByIndexAfterScrolling)
{
    ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    for (int i = 0; i < 1000; i++) Add(("Row " + std::to_string(i)).c_str());
    LISTROW* last = ListBox_FindRow(list, "Row 999", 0);
    ListBox_SelectRow(last, 0);
    int H = ListBox_HeaderHeight(L()), R = ListBox_RowHeight(L());
    int sx = 0, sy = 0;
    Window_GetScrollPos(list, &sx, &sy);
    // Selecting the last row scrolls so that its bottom meets the view's bottom: header, 999 rows
    // above it and its own height, less the view.
    EXPECT_EQ(sy, H + 999 * R + R - Window_GetViewHeight(list));
    Notes().clear();
    // The row above the last.
    Click(10, Window_GetViewHeight(list) - R - 1);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].b, long(ListBox_FindRow(list, "Row 998", 0)));
    Notes().clear();
    // Two pixels above the bottom is the last row; a double click notes twice, the second time
    // MSG_ITEM_OPENED.
    Click(10, Window_GetViewHeight(list) - 2, MSG_LBUTTONDBLCLK);
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[1].message, MSG_ITEM_OPENED);
    EXPECT_EQ(Notes()[1].b, long(last));
}

TEST_F(ListTest, ColumnWidthsHaveAFloor)
{
    LISTCELL* column = ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    // A width of 10 is raised to the floor of 24.
    ListBox_SetColumnWidth(column, 10);
    EXPECT_EQ(column->width, 24);
    ListBox_SetColumnWidth(column, 100);
    // At width 100 the point x 100 on the header is the column's right edge, where a resize starts
    // instead of a sort.
    Click(100, 3); // on the edge: a resize starts
    EXPECT_EQ(L()->resizing, column);
    // Dragging to x 0 would make the width zero; the floor keeps 24.
    Window_SendMessage(list, MSG_MOUSEMOVE, 0, 0, 3);
    EXPECT_EQ(column->width, 24);
    Window_SendMessage(list, MSG_LBUTTONUP, 0, 0, 3);
    EXPECT_EQ(L()->resizing, nullptr);
}

// ---- The stable merge placement against the literal rule -------------------------

// The rule on a plain model: a row with a sort cell is taken out and put
// before the first row with a sort cell that the comparison puts after it.
struct ModelRow {
    std::vector<std::string> cells;
    int id;
};

// The same natural comparison the list uses, applied to the model's strings.
int Cmp(const std::string& a, const std::string& b) { return Str_CompareNatural(a.c_str(), b.c_str()); }

// Rows without a cell in the column are never moved and never used as a reference; the row taken
// out goes before the first row that compares strictly after it, so it lands behind rows equal to
// it, or at the end when none is after it. Example, ascending on cells "2", "4": placing "3" skips
// "2" and stops at "4".
void PlaceLiterally(std::vector<ModelRow>& rows, size_t at, u32 column, bool descending)
{
    if (rows[at].cells.size() <= column) return;
    ModelRow row = rows[at];
    rows.erase(rows.begin() + long(at));
    size_t pos = rows.size();
    for (size_t i = 0; i < rows.size(); i++) {
        if (rows[i].cells.size() <= column) continue;
        int r = Cmp(row.cells[column], rows[i].cells[column]);
        if (descending ? r > 0 : r < 0) {
            pos = i;
            break;
        }
    }
    rows.insert(rows.begin() + long(pos), row);
}

TEST_F(ListTest, MergePlacementMatchesTheLiteralRule)
{
    std::mt19937 random(1234);
    ListBox_AddColumn(list, "A", nullptr, 0, 0, nullptr);
    ListBox_AddColumn(list, "B", nullptr, 0, 0, nullptr);
    for (int round = 0; round < 1000; round++) {
        SCOPED_TRACE(round);
        ListBox_Clear(list);
        // The fixed seed makes every round repeatable, and its number appears in the trace of a
        // failure.
        L()->sortColumn = random() % 2;
        L()->descending = random() % 2;
        // In about a third of rounds, rows may lack the second cell, so the sort column is
        // sometimes missing.
        bool missing = random() % 3 == 0;
        // Rows are added one cell at a time, each addition placed.
        std::vector<ModelRow> model;
        int n = int(random() % 12);
        // A second generator seeded with the round drives both the model and the list, so both see
        // the same texts and the same choices of missing cell.
        std::mt19937 again(round);
        for (int i = 0; i < n; i++) {
            // A new row is placed by its first cell alone; its second cell, if any, places it
            // again.
            ModelRow row{{"r" + std::to_string(again() % 4)}, i};
            model.push_back(row);
            PlaceLiterally(model, model.size() - 1, L()->sortColumn, L()->descending);
            LISTROW* added = ListBox_AddRow(list, row.cells[0].c_str(), nullptr, u64(i), 0, nullptr);
            if (!missing || again() % 2) {
                std::string second = std::to_string(again() % 3);
                for (size_t k = 0; k < model.size(); k++)
                    if (model[k].id == i) {
                        model[k].cells.push_back(second);
                        PlaceLiterally(model, k, L()->sortColumn, L()->descending);
                        break;
                    }
                ListBox_AddCell(added, second.c_str(), nullptr, 0, 0, nullptr);
            }
            // Reading the order now and then between additions must not change where later rows
            // end up.
            if (again() % 4 == 0) ListBox_GetFirstRow(list); // sometimes read the order between adds
        }
        std::vector<int> want, got;
        for (const ModelRow& r : model) want.push_back(r.id);
        for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r))
            got.push_back(int(ListBox_GetRowData(r)));
        ASSERT_EQ(got, want);
        // A header click re-sorts: every row taken out and placed in turn.
        bool toggle = random() % 2;
        if (toggle) {
            L()->descending = !L()->descending;
            for (int id : want)
                for (size_t k = 0; k < model.size(); k++)
                    if (model[k].id == id) {
                        PlaceLiterally(model, k, L()->sortColumn, L()->descending);
                        break;
                    }
            ListOrder_Resort(L());
            want.clear();
            got.clear();
            for (const ModelRow& r : model) want.push_back(r.id);
            for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r))
                got.push_back(int(ListBox_GetRowData(r)));
            ASSERT_EQ(got, want) << "re-sort";
        }
    }
}

// An inconsistent comparison neither crashes nor loses rows.
int Coin(const char*, const char*, u64, u64, BITMAP*, BITMAP*)
{
    static std::mt19937 random(7);
    return int(random() % 3) - 1;
}

TEST_F(ListTest, InconsistentCompareKeepsEveryRow)
{
    ListBox_AddColumn(list, "A", nullptr, 0, 0, nullptr);
    // The first 500 rows go in under the default comparison; the second 500 are each placed with
    // the coin.
    for (int i = 0; i < 500; i++) ListBox_AddRow(list, "x", nullptr, u64(i), 0, nullptr);
    ListBox_SetCompareCallback(list, Coin);
    for (int i = 0; i < 500; i++) ListBox_AddRow(list, "y", nullptr, u64(500 + i), 0, nullptr);
    std::vector<bool> seen(1000, false);
    int count = 0;
    // Each row's data is its index from 0 to 999, so 1000 rows with 1000 distinct data values
    // means none was lost or doubled.
    for (LISTROW* r = ListBox_GetFirstRow(list); r; r = ListBox_GetNextRow(r), count++)
        seen[ListBox_GetRowData(r)] = true;
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 1000);
}

} // namespace
