// Dock interaction: splitters, tab clicks and drags, the drop preview,
// collapsing and Escape, driven through routed cursors.
#include <string>

#include "controls/dock.h"
#include "controls/dock_area.h"
#include "tests/controls/dock_fixture.h"
#include "windows/input.h"

namespace {

class DockInputTest : public DockTest {
protected:
    void SetUp() override
    {
        DockTest::SetUp();
        Cursor_CreatePool();
        // The dock's message procedure becomes RecordTabClicks, which still hands every message to
        // Dock_Message, so the dock behaves as before while its tab clicks are logged.
        Window_SetProcs(dock, RecordTabClicks, nullptr, 0);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion between Press and Release still holds its
        // cursor; it is released here before the pool is destroyed.
        if (cursor) Cursor_Release(cursor);
        Cursor_DestroyPool();
        DockTest::TearDown();
    }

    // Passes everything on to the dock and counts its tab-click messages.
    static long RecordTabClicks(WINDOW* w, int message, long a, long b, long c)
    {
        // The clicked panel comes in the first argument.
        if (message == MSG_DOCK_TAB_CLICKED) TabClicks().push_back(reinterpret_cast<WINDOW*>(a));
        return Dock_Message(w, message, a, b, c);
    }
    static std::vector<WINDOW*>& TabClicks()
    {
        // This is a function-local static because the procedure is a plain function with no test
        // object. Each test here starts from TwoGroups, which clears it, so a test sees only its
        // own clicks.
        static std::vector<WINDOW*> clicks;
        return clicks;
    }

    void Press(int x, int y)
    {
        cursor = Cursor_Acquire(x, y, 0, 0);
        ASSERT_NE(cursor, nullptr);
        Cursor_SetButtons(cursor, CURSOR_LEFT);
    }
    void MoveTo(int x, int y) { Cursor_MoveTo(cursor, x, y); }
    void Release()
    {
        Cursor_SetButtons(cursor, 0);
        Cursor_Release(cursor);
        cursor = nullptr;
    }

    // A row of two groups, A | B + C (B visible), 1000 x 700.
    void TwoGroups()
    {
        for (const char* name : {"A", "B", "C"}) Panel(name, 0);
        Dock_DockWindowBeside(dock, Find("A"), DOCK_SIDE_INTO, -1, 0);
        // B lands right of A at 500 pixels wide, making a horizontal row. C then joins B's group
        // as a second tab, and B is made the visible one.
        Dock_DockWindowBeside(Find("A"), Find("B"), DOCK_SIDE_RIGHT, 500, 0);
        Dock_DockWindowBeside(Find("B"), Find("C"), DOCK_SIDE_INTO, -1, 0);
        Dock_ActivateWindow(Find("B"));
        // Clearing here keeps the log to the clicks the test itself makes.
        TabClicks().clear();
    }

    DOCKAREA* Row() { return Dock_FirstRoot(Dock_Cast(dock)); }

    CURSOR* cursor = nullptr;
};

TEST_F(DockInputTest, SplitterStopsAtTheMinimums)
{
    TwoGroups();
    Find("A")->layout.minWidth = 150;
    ASSERT_EQ(Row()->kind, DOCK_HORIZONTAL);
    // The splitter is the 4-pixel gap before the right group (the expected 154 is 150 plus that
    // gap), so 2 pixels left of the group's x is inside it.
    int splitter = Row()->last->rect.x - 2;
    Press(splitter, 300);
    // Dragging to x 0 asks for far less than A's 150-pixel minimum. The left group stops at 150,
    // and the right one takes the rest: 1000 - 154 = 846.
    MoveTo(0, 300);
    Release();
    EXPECT_EQ(Row()->first->rect.width, 150);
    EXPECT_EQ(Row()->last->rect.x, 154);
    EXPECT_EQ(Row()->last->rect.width, 1000 - 154);
    // Laid out again, the new widths hold.
    Dock_LayOut(Dock_Cast(dock));
    EXPECT_EQ(Row()->first->rect.width, 150);
    CheckInvariants();
}

TEST_F(DockInputTest, TabClickActivatesAndAnnouncesEvenWhenVisible)
{
    TwoGroups();
    DOCKAREA* group = Row()->last;
    // y 3 is inside the tab bar at the group's top. B's tab starts at the group's left edge, and
    // C's follows after B's tabWidth.
    int tabB = group->rect.x + 2, tabC = group->rect.x + group->first->tabWidth + 2;
    Press(tabC, 3);
    Release();
    EXPECT_TRUE(Window_IsVisible(Find("C")));
    EXPECT_FALSE(Window_IsVisible(Find("B")));
    // Clicking C while it is already visible still sends the message, so the log reads C, C, B.
    Press(tabC, 3);
    Release();
    Press(tabB, 3);
    Release();
    EXPECT_EQ(TabClicks(), (std::vector<WINDOW*>{Find("C"), Find("C"), Find("B")}));
    // B was activated last, so its leaf carries the larger activation stamp.
    EXPECT_GT(Dock_FindLeaf(Find("B"))->stamp, Dock_FindLeaf(Find("C"))->stamp);
}

TEST_F(DockInputTest, ElevenPixelsStartATabDrag)
{
    TwoGroups();
    int tabA = Row()->first->rect.x + 2;
    Press(tabA, 3);
    MoveTo(tabA + 10, 3);
    // Ten pixels of movement keep dragMode at 2; the eleventh turns it to 3, the mode the Escape
    // test sees while the drop preview is shown.
    EXPECT_EQ(Dock_Cast(dock)->dragMode, 2);
    MoveTo(tabA + 11, 3);
    EXPECT_EQ(Dock_Cast(dock)->dragMode, 3);
    Release();
}

TEST_F(DockInputTest, DropOnTheRightEdgeMakesANewGroup)
{
    TwoGroups();
    std::string before = Save();
    DOCKAREA* right = Row()->last;
    int tabC = right->rect.x + right->first->tabWidth + 2;
    Press(tabC, 3);
    // A point 3 pixels inside the right group's right edge picks the right side as the drop side.
    // The overlay painter draws the preview until the release.
    MoveTo(right->rect.x + right->rect.width - 3, 300);
    EXPECT_EQ(Dock_Cast(dock)->dropSide, DOCK_SIDE_RIGHT);
    EXPECT_NE(Window_GetOverlayPainter(dock), nullptr);
    Release();
    EXPECT_EQ(Window_GetOverlayPainter(dock), nullptr);
    ASSERT_EQ(Row()->kind, DOCK_HORIZONTAL);
    // C leaves B's group for a new group at the row's end, so the row holds three groups and the
    // middle one keeps only B.
    ASSERT_EQ(Row()->count, 3u);
    EXPECT_EQ(Row()->last->first->window, Find("C"));
    EXPECT_EQ(Row()->first->next->count, 1u);
    CheckInvariants();
    CheckStableRoundTrip();
}

TEST_F(DockInputTest, EscapeEndsTheDragUnchanged)
{
    TwoGroups();
    std::string before = Save();
    int tabA = Row()->first->rect.x + 2;
    Press(tabA, 3);
    MoveTo(800, 300);
    EXPECT_EQ(Dock_Cast(dock)->dragMode, 3);
    EXPECT_NE(Window_GetOverlayPainter(dock), nullptr);
    // This key-down ends the drag: the preview goes, the capture is released, and the later
    // release drops nothing, so the saved layout is unchanged.
    Window_SendMessage(dock, MSG_KEYDOWN, 259, 0, 0);
    EXPECT_EQ(Window_GetOverlayPainter(dock), nullptr);
    EXPECT_FALSE(Window_HasCapture(dock));
    Release();
    EXPECT_EQ(Save(), before);
}

TEST_F(DockInputTest, CollapseOnlyInStacks)
{
    TwoGroups();
    // The collapse zone of a group in a side-by-side row does nothing.
    DOCKAREA* left = Row()->first;
    // The collapse zone is 5 pixels in from the right end of the tab bar.
    Press(left->rect.x + left->rect.width - 5, 3);
    Release();
    EXPECT_FALSE(left->flags & DOCKAREA_COLLAPSED);
    // In a column the group folds to its tab bar and opens again.
    Panel("D", 0);
    // D goes below A at 200 pixels, so A's place in the row becomes a column with A's group over
    // D's.
    Dock_DockWindowBeside(Find("A"), Find("D"), DOCK_SIDE_BELOW, 200, 0);
    DOCKAREA* column = Row()->first;
    ASSERT_EQ(column->kind, DOCK_VERTICAL);
    DOCKAREA* top = column->first;
    Press(top->rect.x + top->rect.width - 5, top->rect.y + 3);
    Release();
    EXPECT_TRUE(top->flags & DOCKAREA_COLLAPSED);
    EXPECT_EQ(top->rect.height, T);
    EXPECT_FALSE(Window_IsVisible(Find("A")));
    // Collapsed, the top group keeps only its tab bar of T pixels. After the 4-pixel gap, the
    // lower group takes the rest of the 700.
    EXPECT_EQ(column->last->rect.height, 700 - T - 4);
    Press(top->rect.x + top->rect.width - 5, top->rect.y + 3);
    Release();
    EXPECT_FALSE(top->flags & DOCKAREA_COLLAPSED);
    EXPECT_TRUE(Window_IsVisible(Find("A")));
    CheckInvariants();
}

} // namespace
