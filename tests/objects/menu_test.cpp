/*
 * Tests the TavikMenu object: splitting its content text into items, saving and reloading it,
 * opening into one row per item when pressed, and picking the row under the release point. A fake
 * clock decides whether a press was a quick tap or a hold. The tests also cover a scaled selection
 * and selections that draw nothing. Objects come from XML through the fixture, and drawing is
 * checked in the recording driver's log.
 */
#include <cmath>

#include "foundation/clock.h"
#include "objects/menu.h"
#include "objects/object_class.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_driver.h"

namespace {

class MenuTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The fake clock is installed before Mac_InitClock so the clock starts from fake time. It
        // then moves ahead so that later presses lie past the start.
        FakeClock_Install(5000000);
        Mac_InitClock();
        FakeClock_AdvanceMs(1000);
        TavikMenu_Register(engine);
    }
    void TearDown() override
    {
        Clear();
        TavikMenu_Unregister();
        FakeClock_Remove();
        ObjectTest::TearDown();
    }
    // A menu at (100, 100), 100 wide and 30 high.
    TAVIKMENU* Make(const std::string& attributes)
    {
        return static_cast<TAVIKMENU*>(FromXml("TavikMenu", attributes, 100, 100, 100, 30));
    }
    static std::vector<std::string> Items(TAVIKMENU* m)
    {
        std::vector<std::string> out;
        for (int i = 0; i < m->itemCount; i++) out.push_back(Str(&m->items[i]));
        return out;
    }
    // Press on the box, release at y (object coordinates) after ms.
    void Choose(int y, u32 ms = 0)
    {
        CURSOR* t = Down(150, 110);
        if (ms) FakeClock_AdvanceMs(ms);
        Move(t, 150, 100 + y);
        Up(t);
    }
};

TEST_F(MenuTest, ContentSplitsIntoItems)
{
    struct CASE {
        std::string content;
        std::vector<std::string> items;
    };
    // Forty numbered items where only the first 32 are expected, so the content is cut off after
    // 32 items.
    std::string forty;
    std::vector<std::string> first32;
    for (int i = 0; i < 40; i++) {
        forty += (i ? "," : "") + std::to_string(i);
        if (i < 32) first32.push_back(std::to_string(i));
    }
    // Escaped quotes keep "b,c" as one item. An empty field ends the list, so "a,b,,c" keeps only
    // a and b.
    const CASE cases[] = {
        {"a, \\\"b,c\\\", d", {"a", "b,c", "d"}},
        {forty, first32},
        {"a,b,,c", {"a", "b"}},
        {"", {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.content);
        TAVIKMENU* m = Make("content=\"" + c.content + "\"");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Items(m), c.items);
        std::string xml = WindowXml(m);
        Clear();
        ASSERT_TRUE(Read(xml));
        TAVIKMENU* back = static_cast<TAVIKMENU*>(Parent()->last);
        EXPECT_EQ(Items(back), c.items);
        EXPECT_EQ(WindowXml(back), xml);
        Clear();
    }
}

TEST_F(MenuTest, FiveHundredElevenQuotesRoundTrip)
{
    std::string quotes;
    // Each escaped quote is stored as one character, giving a length of 511. The save must write
    // all of them back escaped, followed by the closing quote.
    for (int i = 0; i < 511; i++) quotes += "\\\"";
    TAVIKMENU* m = Make("content=\"" + quotes + "\"");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->content.length, 511u);
    std::string xml = WindowXml(m);
    EXPECT_NE(xml.find(quotes + "\""), std::string::npos);
    Clear();
    ASSERT_TRUE(Read(xml));
    TAVIKMENU* back = static_cast<TAVIKMENU*>(Parent()->last);
    EXPECT_EQ(back->content.length, 511u);
    EXPECT_EQ(WindowXml(back), xml);
}

TEST_F(MenuTest, OpensToOneRowPerItemAndSelects)
{
    struct CASE {
        int y;
        float selection;
    };
    // Open rows are 30 high below the 30-high box: y 60 is (60 - 30) / 30 = row 1 and y 149 is row
    // 3. y 31 and 59 fall in row 0, and y 500 clamps to the last row.
    const CASE cases[] = {{31, 0.0f}, {149, 3.0f}, {59, 0.0f}, {60, 1.0f}, {500, 3.0f}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.y);
        TAVIKMENU* m = Make("content=\"a,b,c,d\"");
        ASSERT_NE(m, nullptr);
        Frame();
        CURSOR* t = Down(150, 110);
        // Four rows of 30 plus the 30-high box give 150.
        EXPECT_EQ(m->rect.height, 150);
        EXPECT_EQ(m->open, 1);
        // Set to -1 first so the value read after release comes from this choice.
        Variable_Floats(&m->selection)[0] = -1.0f;
        Move(t, 150, 100 + c.y);
        Up(t);
        EXPECT_EQ(Value(&m->selection), c.selection);
        EXPECT_EQ(m->open, 0);
        EXPECT_EQ(m->rect.height, 30);
        Clear();
    }
}

TEST_F(MenuTest, ScaleGivesAFraction)
{
    TAVIKMENU* m = Make("content=\"a,b,c,d\" scale=\"1\"");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->selection.flags & VARIABLE_MIDI_SCALE);
    EXPECT_FALSE(m->selection.flags & VARIABLE_UNLIMITED);
    // With scale on, index 2 of 4 items becomes 2 / (4 - 1) = 2/3.
    Choose(100); // item 2
    EXPECT_FLOAT_EQ(Value(&m->selection), 2.0f / 3.0f);
    // 0.5 × 3 = 1.5, which the expectation shows is shown as item 2.
    Variable_Floats(&m->selection)[0] = 0.5f;
    Frame();
    EXPECT_EQ(m->shown, 2);
}

TEST_F(MenuTest, QuickTapKeepsTheListOpen)
{
    TAVIKMENU* m = Make("content=\"a,b,c,d\"");
    ASSERT_NE(m, nullptr);
    CURSOR* t = Down(150, 110);
    // A release 300 ms after the press leaves the list open. The same release after 1500 ms closes
    // it.
    FakeClock_AdvanceMs(300);
    Up(t);
    EXPECT_EQ(m->open, 1);
    EXPECT_EQ(m->rect.height, 150);
    Clear();
    m = Make("content=\"a,b,c,d\"");
    ASSERT_NE(m, nullptr);
    t = Down(150, 110);
    FakeClock_AdvanceMs(1500);
    Up(t);
    EXPECT_EQ(m->open, 0);
    EXPECT_EQ(Value(&m->selection), 0.0f);
}

TEST_F(MenuTest, OutOfRangeSelectionsShowNothing)
{
    // Beyond the three items, below zero, not a number and huge: each should draw nothing but the
    // box.
    for (float v : {7.0f, -1.0f, NAN, 1e30f}) {
        SCOPED_TRACE(v);
        TAVIKMENU* m = Make("content=\"a,b,c\"");
        ASSERT_NE(m, nullptr);
        Variable_Floats(&m->selection)[0] = v;
        Frame();
        RecordingDriver_Clear();
        TavikMenu_Redraw(m, 100, 30);
        ASSERT_EQ(RecordingDriver_Log().size(), 1u); // the box fill only
        Clear();
    }
}

TEST_F(MenuTest, NoItemsNoCrash)
{
    TAVIKMENU* m = Make("");
    ASSERT_NE(m, nullptr);
    SCRIPT_VALUE none[1];
    Parser_InitValue(&none[0]);
    i32 count = 1;
    Parser_SetInt(&none[0], 5); // not a text: an empty item
    // The accessor takes one value and reports one, and the item count is then forced to zero for
    // the empty-menu checks.
    ASSERT_EQ(TavikMenu_ItemsAccessor(m, none, &count, 0), 1);
    m->itemCount = 0;
    CURSOR* t = Down(150, 110);
    EXPECT_EQ(m->rect.height, 30); // nothing to open to
    Move(t, 150, 125);
    // With no items, no y maps to a row.
    EXPECT_EQ(TavikMenu_Row(m, 25), -1);
    Up(t);
    RecordingDriver_Clear();
    TavikMenu_Redraw(m, 100, 30);
    EXPECT_EQ(Value(&m->selection), 0.0f);
}

} // namespace
