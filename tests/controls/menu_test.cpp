// MENU: opening at the pointer, the hit test, keys, choosing and closing.
#include "controls/menu.h"
#include "tests/controls/pointer_fixture.h"

namespace {

using namespace controls_test;
using Lines = std::vector<std::string>;

// Four entries before the null-text terminator, so count is 4. Entry 2 is a separator with command
// 0.
const MENUENTRY kEntries[] = {
    {"Copy", nullptr, FOURCC("copy")},
    {"Cut", nullptr, FOURCC("cut ")},
    {"-", nullptr, 0},
    {"Delete", nullptr, FOURCC("del ")},
    {nullptr, nullptr, 0},
};

class MenuTest : public PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        // The owner covers the parent, which sits at screen (100, 100), and records COMMAND
        // notifications through Listener.
        owner = Make(parent, "owner", 0, 0, 400, 300);
        owner->Message = Listener;
    }
    // Opens the table at the screen point; the menu, or null.
    MENU* Open(int x, int y, const MENUENTRY* entries = kEntries, i32 count = -1)
    {
        // Menu_Popup places the menu at the cursor, so the pointer moves there first.
        Move(x, y);
        Menu_Popup(owner, Cursor_GetMouse(), entries, count);
        // The menu is searched among the parent's children, not the owner's. Null means no popup
        // was made.
        for (WINDOW* w = parent->first; w; w = w->next)
            if (w->klass == &Menu_Prototype) return static_cast<MENU*>(w);
        return nullptr;
    }
    bool MenuOpen()
    {
        for (WINDOW* w = parent->first; w; w = w->next)
            if (w->klass == &Menu_Prototype) return true;
        return false;
    }
    WINDOW* owner = nullptr;
};

TEST_F(MenuTest, OpensAtThePointerInsideTheClientArea)
{
    MENU* menu = Open(150, 160);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->count, 4);
    EXPECT_EQ(menu->owner, owner);
    EXPECT_EQ(Window_GetFocus(), menu);
    EXPECT_TRUE(Window_HasCapture(menu));
    // Screen (150, 160) minus the parent's (100, 100) gives 50, 60.
    EXPECT_EQ(Window_GetX(menu), 50);
    EXPECT_EQ(Window_GetY(menu), 60);
    int row = menu->rowHeight;
    // Four entries but only three row heights plus 7, so the separator does not take a full row.
    EXPECT_EQ(Window_GetHeight(menu), 3 * row + 7);
    int width = Window_GetWidth(menu);
    EXPECT_GT(width, 10);
    Window_Destroy(menu);

    menu = Open(495, 395); // near the bottom right corner: moved in
    ASSERT_NE(menu, nullptr);
    // Pushed back inside, so the right and bottom edges are flush with the parent's 400 by 300
    // area.
    EXPECT_EQ(Window_GetX(menu) + width, 400);
    EXPECT_EQ(Window_GetY(menu) + Window_GetHeight(menu), 300);
}

TEST_F(MenuTest, EmptyTablesOpenNothing)
{
    // A table of separators only has nothing to choose, so no menu opens.
    const MENUENTRY separators[] = {{"-", nullptr, 1}, {"-", nullptr, 2}};
    EXPECT_EQ(Open(150, 150, separators, 2), nullptr);
    EXPECT_EQ(Open(150, 150, kEntries, 0), nullptr);
    EXPECT_EQ(Open(150, 150, nullptr, 3), nullptr);
    // kEntries + 4 is the terminator, so this table is empty.
    EXPECT_EQ(Open(150, 150, kEntries + 4, -1), nullptr);
    // A count of 2 stops after Cut, even though the table goes on.
    EXPECT_EQ(Open(150, 150, kEntries, 2)->count, 2);
}

TEST_F(MenuTest, KeysMoveTheHighlight)
{
    struct Case {
        std::vector<long> keys;
        int hovered; // index, -1 none
    };
    // Five presses of 267 stop at 3, the last entry, without wrapping. 267 then 262 gives 3, and a
    // further 264 gives 2. 'x' leaves nothing highlighted.
    const Case cases[] = {
        {{267}, 0},      {{266}, 0},           {{267, 267, 267, 267, 267}, 3}, {{262}, 0},
        {{267, 262}, 3}, {{265}, 0},           {{267, 262, 264}, 2},           {{267, 263}, 0},
        {{'x'}, -1},     {{267, 267, 267}, 2}, // separators are not skipped
    };
    for (const Case& c : cases) {
        MENU* menu = Open(150, 150);
        ASSERT_NE(menu, nullptr);
        for (long key : c.keys) KeyDown(key);
        // hovered points into the table given to Open, so subtracting kEntries gives the index.
        EXPECT_EQ(menu->hovered ? int(menu->hovered - kEntries) : -1, c.hovered) << c.keys.size();
        Window_Destroy(menu);
    }
}

TEST_F(MenuTest, ReturnChoosesTheHighlightedEntryAfterTheMenuIsGone)
{
    bool checked = false;
    // The notification arrives only after the menu is gone and focus is back on the owner, which
    // is w here.
    OnHeard() = [&](WINDOW* w, int message, long) {
        EXPECT_FALSE(MenuOpen());
        EXPECT_EQ(Window_GetFocus(), w);
        checked = true;
    };
    MENU* menu = Open(150, 150);
    KeyDown(13); // nothing highlighted: closes
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(TakeHeard().empty());

    Open(150, 150);
    KeyDown(267);
    KeyDown(267);
    KeyDown(13);
    // Two steps land on Cut, and the command carries its FOURCC with zero b and c.
    EXPECT_EQ(TakeHeard(), Lines{"COMMAND " + std::to_string(FOURCC("cut ")) + " 0 0"});
    EXPECT_TRUE(checked);

    menu = Open(150, 150);
    // This key closes the menu without a command.
    KeyDown(259);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(TakeHeard().empty());
    (void)menu;
}

TEST_F(MenuTest, PointerPressesAndReleases)
{
    MENU* menu = Open(150, 150);
    ASSERT_NE(menu, nullptr);
    int row = menu->rowHeight;
    // The menu opened at y 150, so this point is two pixels into the second row.
    Move(160, 150 + row + 2); // over "Cut"
    EXPECT_EQ(menu->hovered, kEntries + 1);
    Press(160, 150 + row + 2);
    EXPECT_TRUE(MenuOpen()) << "a press inside waits for the release";
    Release(160, 150 + row + 2);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(TakeHeard(), Lines{"COMMAND " + std::to_string(FOURCC("cut ")) + " 0 0"});

    menu = Open(150, 150);
    // 2 * row + 3 lands on the separator, which is never hovered.
    Move(160, 150 + 2 * row + 3); // the separator
    EXPECT_EQ(menu->hovered, nullptr);
    Press(160, 150 + 2 * row + 3);
    Release(160, 150 + 2 * row + 3);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(TakeHeard().empty());

    menu = Open(150, 150);
    Move(450, 350);
    CURSOR* mouse = Cursor_GetMouse();
    // A press outside the menu returns -1, closes it and sends nothing.
    EXPECT_EQ(Window_SendMessage(menu, MSG_LBUTTONDOWN, long(mouse), 300, 200), -1);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(MenuTest, AnOwnerThatDiedGetsNothing)
{
    Open(150, 150);
    // The owner dies while the menu is open. Choosing Cut afterwards still closes the menu but
    // sends nothing.
    Window_Destroy(owner);
    KeyDown(267);
    KeyDown(13);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(MenuTest, LabelListsGrowAndEmpty)
{
    LABELLIST labels;
    Menu_ResizeLabels(&labels, 3);
    EXPECT_EQ(labels.size(), 3u);
    labels[1].setText("kept");
    Menu_ResizeLabels(&labels, 2);
    // The count is added to the current size, so 3 then 2 gives 5, and existing labels keep their
    // text.
    EXPECT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[1].text(), "kept");
    // Freeing returns all storage: size and capacity are both 0.
    Menu_FreeLabels(&labels);
    EXPECT_EQ(labels.size(), 0u);
    EXPECT_EQ(labels.capacity(), 0u);
}

} // namespace
