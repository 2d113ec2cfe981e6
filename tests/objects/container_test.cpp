/*
 * Exercises the Container window class and its Tab pages through the ObjectTest fixture:
 * containers are built from XML attributes, edited and reloaded through Read, redrawn into the
 * recording driver, pressed with cursor messages and driven from compiled script. SetUp registers
 * the Container and Tab classes and empties the shared Events log. TearDown clears every object
 * before unregistering those classes. The engine's tab-name callback, when a test sets it, appends
 * to Events so that creation, rename and destroy can be checked in order.
 */
#include "foundation/error.h"
#include "objects/container.h"
#include "objects/object_class.h"
#include "runtime/builtins.h"
#include "script/vm.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

struct TAB_EVENT {
    WINDOW* tab;
    long event;
    // The defaulted equality lets EXPECT_EQ compare a whole vector of recorded events.
    bool operator==(const TAB_EVENT&) const = default;
};
// Global so the engine callback can reach it. SetUp empties it because it outlives each test.
std::vector<TAB_EVENT> Events;

// The event code is stored with the tab it concerns. The tests expect 0 for creation and renaming
// and 1 for destruction.
void RecordTab(WINDOW* tab, void*, long event, ENGINE*) { Events.push_back({tab, event}); }

class ContainerTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Container_Register(engine);
        Tab_Register(engine);
        Events.clear();
    }
    void TearDown() override
    {
        // Destroys all windows first, so no Container or Tab window remains when their classes are
        // unregistered.
        Clear();
        Tab_Unregister();
        Container_Unregister();
        ObjectTest::TearDown();
    }
    CONTAINER* Make(const std::string& attributes, int w = 300, int h = 200)
    {
        // Containers are placed at (100,100), so tests add 100 to local coordinates when pressing.
        return static_cast<CONTAINER*>(FromXml("Container", attributes, 100, 100, w, h));
    }
    TAB* AddTab(WINDOW* parent, const char* name)
    {
        // The zero layout leaves placement to the container. Returns null when the container
        // refuses the tab.
        return static_cast<TAB*>(
            Window_Create("Tab", name, parent, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0)));
    }
    static std::string Names(WINDOW* container)
    {
        std::string out;
        // Child texts are joined with ";" in child order, so the tests read the tab order as one
        // string.
        for (WINDOW* w = container->first; w; w = w->next) out += Str(&w->text) + ";";
        return out;
    }
};

TEST_F(ContainerTest, MinimumAndInset)
{
    CONTAINER* c = Make("", 10, 10);
    ASSERT_NE(c, nullptr);
    // A 10 by 10 request is raised to 32 by 32. The client area is inset by 8 on each side,
    // leaving 16.
    EXPECT_EQ(c->rect.width, 32);
    EXPECT_EQ(c->rect.height, 32);
    EXPECT_EQ(c->clientRect.x, 8);
    EXPECT_EQ(c->clientRect.y, 8);
    EXPECT_EQ(c->clientRect.width, 16);
    EXPECT_EQ(c->clientRect.height, 16);
    EXPECT_EQ(c->label, 1);
    EXPECT_EQ(c->tabbar, 1);
    EXPECT_EQ(c->color, 0x185A6D);
}

TEST_F(ContainerTest, MetaAddsTheTabBar)
{
    CONTAINER* c = Make("text=\"C\"");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clientRect.y, 8);
    EXPECT_EQ(c->clientRect.height, 184);
    // The id value closes its own quotes and adds text="C", so the read below carries id 0 and
    // text C, and the expectations show it edits c instead of adding a window.
    std::string id = "0\" text=\"C";
    // An edit that switches meta on grows the container by the bar.
    ASSERT_TRUE(Read("<WINDOW class=\"Container\" id=\"" + id + "\" meta=\"1\"></WINDOW>"));
    EXPECT_TRUE(Object_IsMetaObject(c));
    // The bar adds 40 to the height, 200 to 240. The client area starts at 40 and is 240 - 40 - 8
    // = 192 high.
    EXPECT_EQ(c->rect.height, 240);
    EXPECT_EQ(c->clientRect.y, 40);
    EXPECT_EQ(c->clientRect.height, 192);
    EXPECT_NE(Attributes(c).find(" meta=\"1\""), std::string::npos);
    // Saved and read back: the stored size, still with the bar.
    std::string xml = WindowXml(c);
    ASSERT_TRUE(Read("<WINDOW class=\"Container\" id=\"" + id + "\" meta=\"0\"></WINDOW>"));
    // Switching meta off returns to the stored height and the plain inset.
    EXPECT_EQ(c->rect.height, 200);
    EXPECT_EQ(c->clientRect.y, 8);
    Clear();
    // The XML saved while meta was on reloads as a new container with the bar's size and writes
    // back identically.
    ASSERT_TRUE(Read(xml));
    CONTAINER* back = static_cast<CONTAINER*>(Parent()->last);
    EXPECT_EQ(back->rect.height, 240);
    EXPECT_EQ(back->clientRect.height, 192);
    EXPECT_EQ(WindowXml(back), xml);
}

TEST_F(ContainerTest, TabBarPiecesAndOptions)
{
    struct CASE {
        int tabs;
        std::vector<std::string> prefixes;
    };
    const CASE cases[] = {
        {1, {"DrawBitmapTiled(0,0,", "FillRect(0,0,300,40,", "DrawBitmapTiled(0,0,", "DrawBitmapTiled(0,32,"}},
        {2,
         {"DrawBitmapTiled(0,0,", "FillRect(0,0,300,40,", "DrawBitmapTiled(0,0,", "DrawBitmapTiled(0,32,",
          "DrawBitmapTiled(146,0,", "DrawBitmapTiled(146,32,", "DrawBitmapTiled(288,0,", "DrawBitmapTiled(288,32,"}},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.tabs);
        CONTAINER* c = Make("meta=\"1\"");
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < k.tabs; i++) ASSERT_NE(AddTab(c, ("Tab " + std::to_string(i + 1)).c_str()), nullptr);
        RecordingDriver_Clear();
        Container_Redraw(c, 300, 240);
        std::vector<std::string> drawn;
        for (const std::string& line : RecordingDriver_Log())
            if (line.rfind("DrawGlyphRun", 0) != 0) drawn.push_back(line);
        ASSERT_EQ(drawn.size(), k.prefixes.size());
        for (size_t i = 0; i < drawn.size(); i++) EXPECT_EQ(drawn[i].rfind(k.prefixes[i], 0), 0u) << drawn[i];
        if (k.tabs == 1) {
            EXPECT_NE(drawn[2].find(",300,40,"), std::string::npos) << drawn[2];
            EXPECT_EQ(drawn[2].substr(drawn[2].size() - 3), ",9)");
            EXPECT_EQ(drawn[3].substr(drawn[3].size() - 3), ",1)");
        } else {
            EXPECT_NE(drawn[2].find(",146,40,"), std::string::npos) << drawn[2]; // 150 - (8 >> 1)
            EXPECT_NE(drawn[4].find(",142,40,"), std::string::npos) << drawn[4]; // 300 - 146 - 12
        }
        Clear();
    }
}

TEST_F(ContainerTest, PressInTheBarSelectsATab)
{
    struct CASE {
        int x, y;
        int selected; // -1: unchanged
    };
    // The bar covers y from 0 to 40 inclusive. A press at y = 41 misses it, and x = 200 or 299
    // falls on the second tab.
    const CASE cases[] = {{200, 40, 1}, {200, 41, -1}, {10, 0, 0}, {299, 20, 1}};
    for (const CASE& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        CONTAINER* c = Make("meta=\"1\"");
        ASSERT_NE(c, nullptr);
        TAB* tabs[2] = {AddTab(c, "A"), AddTab(c, "B")};
        TAB* before = c->selectedTab;
        CURSOR* t = Down(100 + k.x, 100 + k.y);
        // The press is handled, returning 1, whether or not it lands on a tab.
        EXPECT_EQ(Container_Message(c, MSG_LBUTTONDOWN, long(t), k.x, k.y), 1);
        EXPECT_EQ(c->selectedTab, k.selected < 0 ? before : tabs[k.selected]);
        if (k.selected >= 0) {
            // Selecting shows that tab's page and hides the other.
            EXPECT_TRUE(Window_IsVisible(tabs[k.selected]));
            EXPECT_FALSE(Window_IsVisible(tabs[1 - k.selected]));
        }
        Up(t);
        Clear();
    }
}

TEST_F(ContainerTest, RenameKeepsNaturalOrder)
{
    CONTAINER* c = Make("meta=\"1\"");
    ASSERT_NE(c, nullptr);
    AddTab(c, "Tab 2");
    AddTab(c, "Tab 9");
    TAB* t = AddTab(c, "A");
    Window_SetText(t, "Tab 10");
    // Natural ordering puts "Tab 10" after "Tab 9", as numbers rather than text.
    EXPECT_EQ(Names(c), "Tab 2;Tab 9;Tab 10;");
    Window_SetText(t, "  ,, ");
    EXPECT_EQ(Names(c), "Tab 2;Tab 9;Tab 10;"); // empty names are refused
    Window_SetText(t, "Tab 2");
    // "Tab 2" is taken, so the renamed tab becomes "Tab 3" and moves to its place in order.
    EXPECT_EQ(Names(c), "Tab 2;Tab 3;Tab 9;");
}

TEST_F(ContainerTest, TransparentPlainContainerLetsTouchesThrough)
{
    CONTAINER* plain = Make("state=\"5\"");
    CONTAINER* meta = Make("state=\"5\" meta=\"1\"");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(meta, nullptr);
    // The plain container answers the hit test with -1 so the touch passes through. The meta one
    // keeps it because of its tab bar.
    EXPECT_EQ(Window_SendMessage(plain, MSG_MOUSE_HIT, 10, 10, 0), -1);
    EXPECT_NE(Window_SendMessage(meta, MSG_MOUSE_HIT, 10, 10, 0), -1);
    RecordingDriver_Clear();
    EXPECT_EQ(Container_Redraw(meta, 300, 200), 1);
    // The meta container reports a redraw but records no drawing calls.
    EXPECT_TRUE(RecordingDriver_Log().empty());
}

TEST_F(ContainerTest, TabCallbackEvents)
{
    engine->onTabNameChanged = RecordTab;
    CONTAINER* c = Make("meta=\"1\"");
    ASSERT_NE(c, nullptr);
    TAB* t = AddTab(c, "One");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.back(), (TAB_EVENT{t, 0}));
    Events.clear();
    Window_SetText(t, "Two");
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.back(), (TAB_EVENT{t, 0}));
    Events.clear();
    Window_Destroy(t);
    // Destroying the tab sends exactly one event, code 1.
    EXPECT_EQ(Events, (std::vector<TAB_EVENT>{{t, 1}}));
    engine->onTabNameChanged = nullptr;
}

TEST_F(ContainerTest, DeletingTheLastTabThenAddingOneShowsIt)
{
    CONTAINER* c = Make("meta=\"1\"");
    ASSERT_NE(c, nullptr);
    TAB* t = AddTab(c, "Only");
    Window_SendMessage(c, MSG_ITEM_SELECTED, long(t), 0, 0);
    ASSERT_EQ(c->selectedTab, t);
    Window_Destroy(t);
    // Deleting the selected and only tab leaves no selection.
    EXPECT_EQ(c->selectedTab, nullptr);
    TAB* again = AddTab(c, "Again");
    Window_Show(again, 0, 0);
    Window_SendMessage(c, MSG_ITEM_SELECTED, long(again), 0, 0);
    EXPECT_EQ(c->selectedTab, again);
    // A tab added after that can be selected and is shown.
    EXPECT_TRUE(Window_IsVisible(again));
}

TEST_F(ContainerTest, DeletingAHiddenTabKeepsTheShownPage)
{
    CONTAINER* c = Make("meta=\"1\"");
    ASSERT_NE(c, nullptr);
    TAB* a = AddTab(c, "A");
    TAB* b = AddTab(c, "B");
    TAB* d = AddTab(c, "C");
    Window_SendMessage(c, MSG_ITEM_SELECTED, long(d), 0, 0);
    Window_Destroy(a);
    EXPECT_EQ(c->selectedTab, d);
    Window_Destroy(d); // the shown one: its neighbour takes over
    // Deleting a hidden tab leaves the selection alone. Deleting the shown tab C hands the
    // selection to B, the tab before it.
    EXPECT_EQ(c->selectedTab, b);
}

TEST_F(ContainerTest, ThousandAndOneClashesAreRefused)
{
    CONTAINER* c = Make("meta=\"1\"");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(AddTab(c, "T"), nullptr);
    for (int i = 2; i <= 1001; i++) ASSERT_NE(AddTab(c, ("T " + std::to_string(i)).c_str()), nullptr);
    // "T" then advances through T 2 .. T 1001, all taken: 1001 rounds.
    EXPECT_EQ(AddTab(c, "T"), nullptr);
    // The refusal sets the error text that scripts and callers read.
    EXPECT_STREQ(Sys_GetLastError(), "Name already exist");
}

TEST_F(ContainerTest, TabOutsideAMetaContainerIsRefused)
{
    CONTAINER* c = Make("");
    ASSERT_NE(c, nullptr);
    // Tabs are only accepted by a container with meta on.
    EXPECT_EQ(AddTab(c, "X"), nullptr);
}

// selecttab names any child: only a page is selected, anything else gives 0.
TEST_F(ContainerTest, SelectTabTakesOnlyPages)
{
    Engine_RegisterCatalogue(engine);
    CONTAINER* plain = Make("text=\"Plain\"");
    CONTAINER* meta = Make("text=\"Meta\" meta=\"1\"");
    ASSERT_TRUE(plain && meta);
    WINDOW* knob = Window_Create("Knob", "K", plain, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 40, 40, 0));
    TAB* tabs[2] = {AddTab(meta, "A"), AddTab(meta, "B")};
    ASSERT_TRUE(knob && tabs[0] && tabs[1]);
    struct CASE {
        const char* call;
        int result;
        CONTAINER* container;
        WINDOW* selected; // afterwards
    };
    const CASE cases[] = {
        {"selecttab(findobject('Plain'), 0)", 0, plain, nullptr},
        {"selecttab(findobject('Meta'), 1)", 1, meta, tabs[1]},
        {"selecttab(findobject('Meta'), 1)", 1, meta, tabs[1]},
        {"selecttab(findobject('Meta'), 0)", 1, meta, tabs[0]},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.call);
        SCRIPT* s = Object_AddScript(rootObject, "t()");
        ASSERT_NE(s, nullptr);
        // The script body returns the call's value, so the result can be read off the VM.
        s->source.Assign((std::string("return ") + k.call + ";").c_str());
        ASSERT_TRUE(Script_Compile(s));
        u32 n = 0;
        SCRIPT_VALUE* v = Parser_Run(&engine->vm, &s->functionSymbol.code, &n, nullptr, nullptr, 0);
        // n receives the number of values the run returned.
        ASSERT_EQ(n, 1u);
        // The plain container returns 0 and keeps no selection. Selecting index 1 twice gives the
        // same result, and index 0 then switches back.
        EXPECT_EQ(Parser_ToInt(v), k.result);
        EXPECT_EQ(k.container->selectedTab, k.selected);
        // Each case uses a fresh script, deleted after its run.
        delete s;
    }
    // The plain container's child stays visible, while tab B is hidden by the final switch to A.
    EXPECT_TRUE(Window_IsVisible(knob));
    EXPECT_FALSE(Window_IsVisible(tabs[1]));
}

} // namespace

namespace {

TEST_F(ContainerTest, RenameBeforeCreationIsRefused)
{
    // Without an engine there is nowhere to check the name: refused, unchanged.
    WINDOW* w = Tab_New();
    TAB* tab = static_cast<TAB*>(w);
    tab->text.Assign("Old");
    EXPECT_EQ(Tab_Rename(tab, "New"), 0);
    EXPECT_EQ(Str(&tab->text), "Old");
    Tab_Delete(w);
}

} // namespace
