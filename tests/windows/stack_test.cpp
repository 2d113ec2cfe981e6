/*
 * Tests the STACK window class, which places its items one after another along a vertical
 * (orientation 1) or horizontal (orientation 0) axis. Fixed items take their amount, flexible
 * items share what is left by weight, and the spacing goes between visible items. The fixture
 * builds each stack under a fresh 500x500 window, and a table-driven test traces the arithmetic
 * case by case. Further tests cover nested stacks, items that are removed or destroyed,
 * notifications passing through stacks to a dialog, and stack calls that abort when given some
 * other window.
 */
#include <string>
#include <vector>

#include "tests/support/panel_fixture.h"
#include "windows/stack.h"

namespace {

class StackTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The threadsafe style re-runs the test binary for each death test instead of forking the
        // current process, which the abort checks at the end rely on.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    WINDOW* MakeStack(WINDOW* parent, int width, int height, i32 orientation, i32 spacing)
    {
        // With no parent given, a new 500x500 host window is made, so each call with nullptr gets
        // a host of its own; the stack gets the requested size at the host's origin.
        WINDOW* s = Window_Create("STACK", "", parent ? parent : Make(nullptr, 0, 0, 500, 500), 0, {},
                                  Window_MakeLayout(0, 0, width, height, 0));
        EXPECT_NE(s, nullptr);
        Stack_SetOrientation(s, orientation);
        Stack_SetSpacing(s, spacing);
        return s;
    }

    // Items start at 1x1; the stack's pass sets their real size.
    WINDOW* Item(WINDOW* stack) { return Make(stack, 0, 0, 1, 1); }
};

// Amount means pixels for a fixed item and a weight for a flexible one; hidden items are hidden
// before they are added.
struct ItemPlan {
    i32 kind;
    i32 amount;
    bool hidden;
};

struct Placed {
    i32 position;
    i32 extent;
};

struct LayoutCase {
    const char* name;
    i32 orientation;
    i32 spacing;
    i32 length; // client extent along the axis
    std::vector<ItemPlan> items;
    std::vector<Placed> expected; // per item; hidden items are not checked
};

TEST_F(StackTest, LayoutFigures)
{
    const i32 F = STACK_FIXED, W = STACK_FLEXIBLE;
    // First case, traced: two 8-pixel gaps and the fixed 20 leave 100-16-20 = 64; weight 1 of 3
    // gets 21 (rounded down) and the last flexible item takes the rest, 43; positions are 0, 20+8
    // = 28 and 28+21+8 = 57. Second case: 100/3 gives 33 each and the last takes the remainder,
    // 34.
    const std::vector<LayoutCase> cases = {
        {"fixed and two weights",
         1,
         8,
         100,
         {{F, 20, false}, {W, 1, false}, {W, 2, false}},
         {{0, 20}, {28, 21}, {57, 43}}},
        {"remainder to the last",
         1,
         0,
         100,
         {{W, 1, false}, {W, 1, false}, {W, 1, false}},
         {{0, 33}, {33, 33}, {66, 34}}},
        {"horizontal", 0, 8, 100, {{F, 20, false}, {W, 1, false}, {W, 2, false}}, {{0, 20}, {28, 21}, {57, 43}}},
        {"hidden takes no room nor gap",
         1,
         10,
         100,
         {{F, 20, false}, {F, 30, true}, {W, 1, false}},
         {{0, 20}, {}, {30, 70}}},
        {"zero weights still count for gaps",
         1,
         5,
         100,
         {{F, 10, false}, {W, 0, false}, {F, 10, false}},
         {{0, 10}, {15, 0}, {20, 10}}},
        {"fixed overflow", 1, 0, 100, {{F, 80, false}, {W, 1, false}, {F, 40, false}}, {{0, 80}, {80, 0}, {80, 40}}},
        {"weights that would overflow 32 bits", 1, 0, 100, {{W, INT_MAX, false}, {W, 1, false}}, {{0, 99}, {99, 1}}},
    };
    // Hidden: one gap of 10 between the two visible items, so 100-20-10 = 70 from 30. Zero weight
    // still has gaps on both sides: 0, 15, 20. Overflowing fixed items leave the flexible one 0,
    // not a negative size. INT_MAX+1 as a total weight still gives 99 and 1.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool vertical = c.orientation == 1;
        // The cross axis is always 60, which the checks below expect every item to fill.
        WINDOW* s = MakeStack(nullptr, vertical ? 60 : c.length, vertical ? c.length : 60, c.orientation, c.spacing);
        std::vector<WINDOW*> items;
        for (const ItemPlan& plan : c.items) {
            WINDOW* w = Item(s);
            // Hiding happens before the add, so the pass that the add runs already sees the item
            // as hidden.
            if (plan.hidden) Window_Show(w, 0, 0);
            // No explicit relayout follows; the checks depend on each add laying out the stack.
            if (plan.kind == STACK_FIXED)
                Stack_AddFixed(s, w, plan.amount);
            else
                Stack_AddFlexible(s, w, plan.amount);
            items.push_back(w);
        }
        for (size_t i = 0; i < items.size(); i++) {
            // A hidden item's expected entry is an empty placeholder.
            if (c.items[i].hidden) continue;
            WINDOWRECT r;
            Window_GetRect(items[i], &r);
            EXPECT_EQ(vertical ? r.y : r.x, c.expected[i].position) << "item " << i;
            EXPECT_EQ(vertical ? r.height : r.width, c.expected[i].extent) << "item " << i;
            EXPECT_EQ(vertical ? r.width : r.height, 60) << "item " << i;
            EXPECT_EQ(vertical ? r.x : r.y, 0) << "item " << i;
        }
    }
}

TEST_F(StackTest, NestedStackWithHiddenItemsIsSkipped)
{
    // The nested stack holds only a hidden item, so it counts as hidden: last sits at 20+10 = 30
    // with height 70, and the fixed extent is 20 plus one gap.
    WINDOW* s = MakeStack(nullptr, 50, 100, 1, 10);
    WINDOW* first = Item(s);
    Stack_AddFixed(s, first, 20);
    WINDOW* nested = Window_Create("STACK", "", s, 0, {}, Window_MakeLayout(0, 0, 0, 0, 0));
    WINDOW* hiddenItem = Item(nested);
    Window_Show(hiddenItem, 0, 0);
    Stack_AddFixed(nested, hiddenItem, 5);
    Stack_AddFixed(s, nested, 30);
    WINDOW* last = Item(s);
    Stack_AddFlexible(s, last, 1);

    EXPECT_EQ(Stack_IsItemVisible(s, nested), 0);
    EXPECT_EQ(Window_GetY(last), 30);
    EXPECT_EQ(Window_GetHeight(last), 70);
    EXPECT_EQ(Stack_GetFixedExtent(s), 30);

    // Showing the nested item takes effect at the next pass (here the repaint).
    hiddenItem->flags |= WINDOW_VISIBLE;
    // The flag is set directly, so no pass runs; visibility is reported at once, but the positions
    // change only when the repaint lays the stack out.
    EXPECT_EQ(Stack_IsItemVisible(s, nested), 1);
    EXPECT_EQ(Stack_Redraw(s, 50, 100), 1);
    EXPECT_EQ(Window_GetY(nested), 30);
    EXPECT_EQ(Window_GetY(last), 70);
    EXPECT_EQ(Window_GetHeight(last), 30);
    // 20 + 10 + 30 + 10 = 70, so last moves to 70 and keeps the remaining 30.
    EXPECT_EQ(Stack_GetFixedExtent(s), 70);
}

TEST_F(StackTest, ItemsComeAndGo)
{
    WINDOW* s = MakeStack(nullptr, 50, 100, 1, 0);
    EXPECT_EQ(Stack_GetFixedExtent(s), 0);
    WINDOW* a = Item(s);
    WINDOW* b = Item(s);
    WINDOW* c = Item(s);
    Stack_AddFixed(s, a, 10);
    Stack_AddFixed(s, b, 20);
    Stack_AddFlexible(s, c, 1);
    EXPECT_EQ(Window_GetY(c), 30);

    // Not an item: no pass, nothing moves.
    WINDOW* stranger = Item(s);
    // Moving c to 99 is a marker: any pass would put it back at 30.
    Window_SetLayout(c, 0, 99, 5, 5, 0);
    EXPECT_EQ(Stack_Remove(s, stranger), nullptr);
    EXPECT_EQ(Stack_Remove(s, nullptr), nullptr);
    EXPECT_EQ(Window_GetY(c), 99);

    EXPECT_EQ(Stack_Remove(s, b), b);
    // Removing b returns it and lays the stack out again: c follows a at 10 and takes the
    // remaining 90.
    EXPECT_EQ(Window_GetY(c), 10);
    EXPECT_EQ(Window_GetHeight(c), 90);

    // A destroyed item is dropped at the next pass.
    Window_Destroy(a);
    Stack_Relayout(s);
    EXPECT_EQ(Window_GetY(c), 0);
    EXPECT_EQ(static_cast<STACKWINDOW*>(s)->count, 1);

    // Nothing visible: the pass leaves the layout alone.
    Window_Show(c, 0, 0);
    // The marker 42 survives, showing that the pass left the hidden item alone.
    Window_SetLayout(c, 0, 42, 5, 5, 0);
    Stack_Relayout(s);
    EXPECT_EQ(Window_GetY(c), 42);
}

std::vector<std::string> g_seen;

// Logs each message as name:text:a. It answers 11 to MSG_BUTTON_PUSHED so a test can tell that a
// reply came back from the dialog.
long Dialog_Message(WINDOW* window, int message, long a, long b, long c)
{
    const char* name = Window_MessageName(message);
    g_seen.push_back(std::string(name ? name : "?") + ":" + window->text.text + ":" + std::to_string(a));
    if (message == MSG_BUTTON_PUSHED) return 11;
    return message == MSG_CREATE ? 1 : 0;
}

TEST_F(StackTest, NotificationsReachTheDialogThroughNestedStacks)
{
    WINDOW* dialog = Make(nullptr, 0, 0, 300, 200);
    dialog->text.Assign("dialog");
    Window_SetMessageProc(dialog, Dialog_Message, 0);
    WINDOW* outer = MakeStack(dialog, 300, 200, 1, 5);
    WINDOW* inner = Window_Create("STACK", "", outer, 0, {}, Window_MakeLayout(0, 0, 0, 0, 0));
    WINDOW* button = Window_Create("BUTTON", "Go", inner, 23, {}, Window_MakeLayout(0, 0, 0, 0, 0));
    Stack_AddFixed(inner, button, 20);
    // An empty nested stack counts as hidden, so it is placed once it has an item.
    Stack_AddFlexible(outer, inner, 1);
    // The flexible inner stack and its button span the outer stack's full width of 300.
    ASSERT_EQ(Window_GetWidth(button), 300);
    EXPECT_TRUE(Window_IsTransparent(outer));
    EXPECT_TRUE(Window_GetFlags(outer) & WINDOW_NOFOCUS);

    g_seen.clear();
    // Enter pressed and released on the button gives exactly one MSG_BUTTON_PUSHED at the dialog,
    // carrying the button's id, 23.
    Window_SendMessage(button, MSG_KEYDOWN, 13, 0, 0);
    Window_SendMessage(button, MSG_KEYUP, 13, 0, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"MSG_BUTTON_PUSHED:dialog:23"}));
    EXPECT_EQ(Window_SendMessage(inner, MSG_ITEM_SELECTED, 4, 0, 0), 0);
    // The 11 is the dialog's answer, passed back through the stack.
    EXPECT_EQ(Window_SendMessage(inner, MSG_BUTTON_PUSHED, 4, 0, 0), 11);

    // The stacks' own messages are not the dialog's business.
    g_seen.clear();
    Window_SetText(inner, "x");
    Window_Show(inner, 0, 0);
    Window_Move(inner, 1, 1, 1);
    EXPECT_EQ(Window_SendMessage(inner, MSG_MOUSE_HIT, 0, 0, 0), 0);
    cstring<16> text;
    Window_GetText(outer, &text);
    EXPECT_TRUE(g_seen.empty());

    // The dialog hears its own MSG_DESTROY once, not once per stack.
    Window_Destroy(dialog);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"MSG_DESTROY:dialog:0"}));
}

TEST_F(StackTest, OperationsOnOtherWindowsAbort)
{
    WINDOW* plain = Make(nullptr, 0, 0, 10, 10);
    EXPECT_ABORT(Stack_SetSpacing(plain, 3));
    EXPECT_ABORT(Stack_GetOrientation(nullptr));
    EXPECT_ABORT(Stack_AddFixed(plain, plain, 3));
    EXPECT_ABORT(Stack_Redraw(plain, 1, 1));
    // The pass itself only ignores them.
    Stack_Relayout(plain);
    Stack_Relayout(nullptr);
}

} // namespace
