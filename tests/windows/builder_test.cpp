/*
 * Tests StackBuilder, which fills a stack window inside a 400 x 300 host. Each control call leaves
 * a pending control that fixed or flexible must place before the next call. The tests check the
 * stack's total size, the positions and classes of the windows made, nested stacks, separators,
 * font defaults and moves. MisuseAborts runs each wrong order of calls in a death test and expects
 * an abort.
 */
#include "tests/support/panel_fixture.h"
#include "windows/builder.h"
#include "windows/hint.h"
#include "windows/separator.h"
#include "windows/stack.h"

namespace {

class BuilderTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The threadsafe style makes each death test re-run the test binary instead of forking the
        // current process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        host = Make(nullptr, 0, 0, 400, 300);
    }

    // The stack stretches over the whole host, so its extent along the axis is 300.
    StackBuilder Vertical() { return StackBuilder::vertical(host, 0, Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH)); }

    WINDOW* host = nullptr;
};

TEST_F(BuilderTest, TotalSizeCountsFixedExtentsAndGaps)
{
    StackBuilder b = Vertical();
    EXPECT_EQ(b.totalSize(), 0);
    // Items are 5 pixels apart unless spacing changes it.
    EXPECT_EQ(b.getSpacing(), 5);
    b.staticText(1, "a").fixed(20);
    EXPECT_EQ(b.totalSize(), 20);
    // custom(0).flexible(1) is a spring: it adds a gap but no fixed extent, so the total is 20 +
    // 30 + 2 x 5 = 60.
    b.custom(0).flexible(1).staticText(2, "b").fixed(30);
    EXPECT_EQ(b.totalSize(), 20 + 30 + 2 * 5);
    // Changing the spacing changes every existing gap: 20 + 30 + 2 x 7 = 64.
    b.spacing(7);
    EXPECT_EQ(b.totalSize(), 20 + 30 + 2 * 7);
    // The spring pushes the last control to the far end of the 300-pixel stack.
    EXPECT_EQ(Window_GetY(b.window()), 300 - 30);
    b.separator(3, 0x101010);
    // A separator takes 8 pixels along the stack and adds a third gap: 20 + 30 + 8 + 21 = 79.
    EXPECT_EQ(b.totalSize(), 20 + 30 + 8 + 3 * 7);
}

TEST_F(BuilderTest, ControlsAreMadeByClassInTheStack)
{
    StackBuilder b = Vertical();
    // The builder makes the stack as the host's first child.
    WINDOW* stack = host->first;
    ASSERT_TRUE(Window_IsClass(stack, STACK_TAG));
    WINDOW* seen = nullptr;
    // The init callback receives the new control, the same window that window() returns once it is
    // placed.
    b.staticText(1, "label", [&](WINDOW* w) { seen = w; }).fixed(10);
    EXPECT_EQ(seen, b.window());
    b.button(2, "Push").fixed(10).checkbox(3, "Tick").fixed(10).combo(4).fixed(10).textField(5).fixed(10);
    b.rgbColor(6).fixed(10).control("progress", 7).fixed(10);
    const char* classes[] = {"STATIC", "BUTTON", "CHECKBOX", "COMBO", "TEXTFIELD", "RGBCOLOR", "PROGRESS"};
    int i = 0;
    for (WINDOW* w = stack->first; w; w = w->next, i++) {
        ASSERT_LT(i, 7);
        EXPECT_STREQ(w->klass->text.text, classes[i]);
        EXPECT_EQ(Window_GetId(w), i + 1);
        // Each control is 10 high with a gap of 5, so the i-th one starts at i x 15.
        EXPECT_EQ(Window_GetY(w), i * 15);
    }
    EXPECT_EQ(i, 7);
    EXPECT_STREQ(stack->first->text.text, "label");
}

TEST_F(BuilderTest, PendingControlCanBeAdjustedBeforeOrAfterPlacing)
{
    Window_EnableHints(1);
    StackBuilder b = Vertical();
    WINDOW* a = nullptr;
    WINDOW* c = nullptr;
    // Adjustments may come between the control call and fixed, and capture stores the window.
    b.staticText(1, "a").capture(&a).hint("tip").hidden(true).fixed(20);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(Window_IsVisible(a));
    EXPECT_STREQ(a->hint.text, "tip");
    // capture and hidden also act after fixed, on the control just placed.
    b.staticText(2, "c").fixed(20).capture(&c).hidden(false);
    EXPECT_EQ(Window_GetY(c), 0); // the hidden control takes no room
    // The hidden control still counts in totalSize: 20 + 20 + one gap of 5 = 45.
    EXPECT_EQ(b.totalSize(), 20 + 20 + 5);
}

TEST_F(BuilderTest, NestedStacksAndSeparatorsRunAcrossTheAxis)
{
    StackBuilder b = Vertical();
    WINDOW* row = nullptr;
    WINDOW* inRow = nullptr;
    WINDOW* line = nullptr;
    b.separator(9, 0x111111).capture(&line);
    ASSERT_NE(dynamic_cast<Separator*>(line), nullptr);
    EXPECT_FALSE(static_cast<Separator*>(line)->vertical);
    EXPECT_EQ(static_cast<Separator*>(line)->colour, 0x111111u);
    // In a vertical stack a separator is horizontal and 8 pixels high.
    EXPECT_EQ(Window_GetHeight(line), 8);
    b.horizontalStack(
         4,
         [&](StackBuilder& r) {
             // Given no spacing, the nested row uses 8.
             EXPECT_EQ(r.getSpacing(), 8);
             r.button(1, "x").flexible(1).separator(2, 0x222222).capture(&inRow).button(3, "y").flexible(1);
             // Inside the row the separator counts 8 across, and the two flexible buttons add only
             // gaps: 8 + 2 x 8 = 24.
             EXPECT_EQ(r.totalSize(), 8 + 2 * 8);
         })
        .capture(&row)
        .fixed(30);
    ASSERT_TRUE(Window_IsClass(row, STACK_TAG));
    EXPECT_EQ(Stack_GetOrientation(row), 0);
    EXPECT_TRUE(static_cast<Separator*>(inRow)->vertical);
    EXPECT_EQ(Window_GetWidth(inRow), 8);
    // The vertical separator's height follows the row's fixed extent of 30.
    EXPECT_EQ(Window_GetHeight(inRow), 30);
    // The outer stack now holds the separator (8), the row (30) and one gap of 5.
    EXPECT_EQ(b.totalSize(), 8 + 30 + 5);

    WINDOW* column = nullptr;
    b.verticalStack(
         5, 2, [](StackBuilder& v) { v.staticText(0, "z").fixed(4); }, [&](WINDOW* w) { column = w; })
        .fixed(10);
    // Orientation 1 is vertical here, against 0 for the horizontal row above.
    EXPECT_EQ(Stack_GetOrientation(column), 1);
    EXPECT_EQ(Stack_GetSpacing(column), 2);
}

TEST_F(BuilderTest, FontSizeBecomesTheDefaultForLaterWindows)
{
    StackBuilder b = Vertical();
    WINDOW* before = nullptr;
    b.staticText(1, "a").capture(&before).fixed(10);
    EXPECT_EQ(FontSizeOf(before), 12);
    // The new size becomes the default for every window made afterwards, including windows made
    // outside the builder.
    b.fontSize(10);
    WINDOW* nestedChild = nullptr;
    b.verticalStack(2, 0, [&](StackBuilder& v) { v.staticText(3, "n").capture(&nestedChild).fixed(5); }).fixed(5);
    EXPECT_EQ(FontSizeOf(nestedChild), 10);
    WINDOW* outside = Window_Create("STATIC", "later", nullptr, 0, {}, Window_MakeLayout(0, 0, 10, 10, 0));
    EXPECT_EQ(FontSizeOf(outside), 10);
}

TEST_F(BuilderTest, MovingHandsOverTheStack)
{
    StackBuilder a = Vertical();
    a.staticText(1, "x").fixed(20).staticText(2, "y").fixed(10);
    StackBuilder b = std::move(a);
    // 20 + 10 + one gap of 5 = 35; the moved-from builder reads 0.
    EXPECT_EQ(b.totalSize(), 35);
    EXPECT_EQ(a.totalSize(), 0);
    StackBuilder c = Vertical();
    c = std::move(b);
    EXPECT_EQ(c.totalSize(), 35);
    // Self-move assignment keeps the contents.
    c = std::move(c);
    EXPECT_EQ(c.totalSize(), 35);
}

TEST_F(BuilderTest, MisuseAborts)
{
    // Each block below breaks the order of calls in one way: a second control while one is
    // pending, leaving scope with a control unplaced, window(), totalSize() or hint while pending
    // or with nothing to place, and placing twice.
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.staticText(1, "a").staticText(2, "b");
    });
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.staticText(1, "a");
    });
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.button(1, "a").window();
    });
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.staticText(1, "a").totalSize();
    });
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.fixed(3);
    });
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.staticText(1, "a").fixed(3).flexible(1);
    });
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.hint("no control");
    });
    // A class not registered (a LIST whose skin image could not be read at
    // start): the message names the class and the reason before the abort.
    EXPECT_EXIT(
        {
            StackBuilder b = Vertical();
            b.control("NOSUCHCLASS", 1).fixed(3);
        },
        ::testing::KilledBySignal(SIGABRT), "no NOSUCHCLASS window \\(last error: Unknown Window Type\\)");
    // An unplaced control in a nested builder aborts as well.
    EXPECT_ABORT({
        StackBuilder b = Vertical();
        b.verticalStack(1, 0, [](StackBuilder& v) { v.staticText(0, "left unplaced"); });
    });
    // Assigning over a builder that still has a pending control aborts.
    EXPECT_ABORT({
        StackBuilder a = Vertical();
        a.staticText(1, "a");
        a = Vertical();
    });
    // The address of the fixture's host field is not a window, and the builder refuses it as a
    // parent.
    EXPECT_ABORT(StackBuilder::vertical(reinterpret_cast<WINDOW*>(&host), 0, Window_MakeLayout(0, 0, 0, 0, 0)));
}

} // namespace
