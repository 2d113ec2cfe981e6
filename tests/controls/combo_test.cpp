// COMBO: item order, selection and notifications, the modal drop-down with
// its 200 and 500 ms rules across the clock's wrap, and a combo cleared or
// destroyed while its drop-down is open.
#include <functional>
#include <string>
#include <vector>

#include "controls/combo.h"
#include "tests/controls/skin_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/panel_fixture.h"
#include "render/text/text_run.h"
#include "windows/modal.h"

namespace {

std::vector<long>& Chosen()
{
    static std::vector<long> chosen;
    return chosen;
}

long RecordChoices(WINDOW* w, int message, long a, long b, long c)
{
    if (message == MSG_ITEM_SELECTED) Chosen().push_back(b);
    return message == MSG_CREATE ? 1 : 0;
}

std::vector<std::function<void(WINDOW*)>> g_rounds;
size_t g_round;

// Runs one scripted step per round of the drop-down's modal loop; a loop
// still open afterwards is ended so a failing test cannot hang.
void Script(WINDOW* modal, void*)
{
    if (g_round < g_rounds.size())
        g_rounds[g_round++](modal);
    else if (modal)
        Window_EndModal(modal, 0);
}

class ComboTest : public PanelTest {
protected:
    void SetUp() override
    {
        AddSkinImages();
        PanelTest::SetUp();
        UseDefaultFont(11);
        FakeClock_Install(i64(1000) * 1000000);
        host = Make(nullptr, 0, 0, 600, 400);
        host->Message = RecordChoices;
        combo = Window_Create("COMBO", "", host, 3, nullptr, Window_MakeLayout(10, 10, 150, 20, 0));
        ASSERT_NE(Combo_Cast(combo), nullptr);
        Chosen().clear();
        g_rounds.clear();
        g_round = 0;
        Window_SetIdleHook(Script, nullptr);
    }
    void TearDown() override
    {
        FakeClock_Remove();
        PanelTest::TearDown();
    }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (COMBOITEM* i = Combo_GetFirstItem(combo); i; i = ComboItem_GetNext(i)) out.push_back(i->text.text);
        return out;
    }
    COMBOITEM* Add(const char* text, u64 data = 0) { return Combo_AddItem(combo, text, nullptr, data, 0); }

    // Opens the drop-down; the steps run in the modal loop's rounds.
    void Open(std::vector<std::function<void(WINDOW*)>> steps)
    {
        g_rounds = std::move(steps);
        g_round = 0;
        Window_SendMessage(combo, MSG_LBUTTONDOWN, 0, 5, 5);
    }

    WINDOW* host = nullptr;
    WINDOW* combo = nullptr;
};

TEST_F(ComboTest, NaturalOrderAndFirstSelection)
{
    Add("Item 10");
    Add("Item 9");
    Add("item 2");
    // Natural order as the foundation defines it: at the first position 'I'
    // and 'i' are equal upper-case, and the raw value puts 'I' first.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Item 9", "Item 10", "item 2"}));
    EXPECT_EQ(std::string(combo->text.text), "Item 10") << "the first added item gives the text";
    EXPECT_EQ(std::string(Combo_GetSelectedItem(combo)->text.text), "Item 10");
    EXPECT_TRUE(Chosen().empty());
    Combo_Clear(combo);
    Combo_SetCompareCallback(combo, nullptr);
    Add("Item 10");
    Add("Item 9");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Item 10", "Item 9"}));
    EXPECT_EQ(Combo_FindItemByText(combo, "item 9"), nullptr) << "case counts";
    EXPECT_NE(Combo_FindItemByText(combo, "Item 9"), nullptr);
}

TEST_F(ComboTest, DeletionAndKeys)
{
    COMBOITEM* a = Add("a");
    COMBOITEM* b = Add("b");
    COMBOITEM* c = Add("c");
    ComboItem_Select(b);
    EXPECT_TRUE(Chosen().empty());
    ComboItem_Delete(b);
    EXPECT_EQ(Chosen(), (std::vector<long>{long(c)}));
    Window_SendMessage(combo, MSG_KEYDOWN, 267, 0, 0); // Down on the last: nothing
    EXPECT_EQ(Chosen().size(), 1u);
    Window_SendMessage(combo, MSG_KEYDOWN, 265, 0, 0);
    EXPECT_EQ(Chosen().back(), long(a));
    Combo_Clear(combo);
    EXPECT_EQ(Chosen().size(), 2u) << "clearing sends nothing";
    COMBOITEM* only = Add("only");
    ComboItem_Delete(only);
    EXPECT_EQ(Combo_GetSelectedItem(combo), nullptr);
    EXPECT_EQ(std::string(combo->text.text), "only") << "the text is kept";
    EXPECT_EQ(ComboItem_GetData(only), 0u);
}

TEST_F(ComboTest, DropDownHeights)
{
    int R = Combo_Cast(combo)->rowHeight;
    for (int i = 0; i < 12; i++) Add(("Row " + std::to_string(i)).c_str());
    int height = 0, width = 0;
    Open({[&](WINDOW* d) {
        height = Window_GetHeight(d);
        width = Window_GetWidth(d);
        Window_EndModal(d, 0);
    }});
    EXPECT_EQ(height, 12 * R);
    for (int i = 12; i < 30 + 400 / R; i++) Add(("Row " + std::to_string(i)).c_str());
    int scrolling = 0;
    Open({[&](WINDOW* d) {
        height = Window_GetHeight(d);
        scrolling = Window_GetWidth(d);
        Window_EndModal(d, 0);
    }});
    EXPECT_EQ(height, 400);
    RESOURCE_ENTRY* bar = Resource_GetBitmap(&Resource_Manager, "api/scroll_v_center");
    auto* b = static_cast<BITMAP*>(bar->data);
    EXPECT_EQ(scrolling, width + (b ? b->width >> b->scaleShift : 0)) << "the scroll bar's width is added";
    Resource_Release(&Resource_Manager, bar);
}

struct TimingCase {
    const char* name;
    u32 wait;
    bool over;
    int message;
    bool closes;
    bool chooses;
};

TEST_F(ComboTest, DropDownTimingAcrossTheClockWrap)
{
    const TimingCase cases[] = {
        {"release within 200 ms stays open", 150, true, MSG_LBUTTONUP, false, false},
        {"release after 200 ms chooses", 250, true, MSG_LBUTTONUP, true, true},
        {"outside within 500 ms stays open", 400, false, MSG_LBUTTONUP, false, false},
        {"outside after 500 ms closes", 600, false, MSG_LBUTTONUP, true, false},
        {"right press closes", 0, true, MSG_RBUTTONDOWN, true, false},
    };
    for (bool wrap : {false, true}) {
        for (const TimingCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wrap ? " (wrapped)" : ""));
            Combo_Clear(combo);
            Add("a");
            Add("b");
            Chosen().clear();
            // 100 ms before the millisecond clock wraps.
            if (wrap) FakeClock_Now() = (i64(1) << 32) * 1000 - 100000;
            bool open = false; // set when the loop runs a second round
            Open({[&](WINDOW* d) {
                      FakeClock_AdvanceMs(c.wait);
                      int R = Combo_Cast(d)->rowHeight;
                      Window_SendMessage(d, c.message, 0, 5, c.over ? R + 2 : -50);
                  },
                  [&](WINDOW* d) {
                      open = true;
                      Window_EndModal(d, 0);
                  }});
            EXPECT_EQ(!open, c.closes);
            if (c.chooses)
                EXPECT_EQ(Chosen().size(), 1u);
            else
                EXPECT_TRUE(Chosen().empty());
        }
    }
}

TEST_F(ComboTest, ChoosingTheSelectionSendsNothing)
{
    Add("a");
    Add("b");
    Open({[&](WINDOW* d) {
        FakeClock_AdvanceMs(300);
        Window_SendMessage(d, MSG_LBUTTONUP, 0, 5, 2);
    }});
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(ComboTest, ClearedThenDestroyedWhileOpen)
{
    Add("a");
    Add("b");
    // A timer clears the open combo: the loop ends with no choice.
    Open({[&](WINDOW* d) {
        Combo_Cast(d)->selection = Combo_Cast(combo)->items.last;
        Combo_Clear(combo);
    }});
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Window_GetModal(), nullptr);
    EXPECT_EQ(Combo_Cast(combo)->dropDown, nullptr);
    // Then one destroys it: nothing is touched afterwards (ASan watches).
    Add("c");
    Open({[&](WINDOW* d) {
        FakeClock_AdvanceMs(300);
        Window_Destroy(combo);
    }});
    EXPECT_FALSE(Window_IsWindow(combo));
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Window_GetModal(), nullptr);
}

} // namespace

// A text wider than the closed field stays on one line, cut at the arrow,
// even where the field is tall enough for more lines.
TEST_F(ComboTest, ALongCaptionKeepsToOneLine)
{
    TestFonts_UseBundleFonts();
    UseDefaultFont(12);
    Window_SetFont(combo, Window_Globals.defaultFont);
    Window_SetSize(combo, 60, 40, 0);
    Add("176 - Control Change");
    Combo_Redraw(combo, 60, 40);
    EXPECT_EQ(Combo_Cast(combo)->caption.run().lines.size(), 1u);
}
