// Controls that carry a "PLUGIN" property speak only to that plug-in; other
// controls reach every plug-in in list order.
#include "editor/editor_plugin.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Puts a second plug-in named "q" behind the fixture's own plugin in the document's list, logging
// into the same calls vector, so that one log shows which plug-ins a button or item reached and in
// what order.
class PluginRoutingTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        second.name = "q";
        second.log = &calls;
        // Linked at the tail, so in every expected log "p" comes before "q".
        EditorPlugin_LinkTail(&Editor_Document.plugins, &second);
        control = Window_Create(nullptr, "button", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
        ASSERT_NE(control, nullptr);
        // Emptied after the control is made, so the test's log holds only the calls it makes
        // itself.
        calls.clear();
    }
    void TearDown() override
    {
        // Unlinked before the fixture's teardown, since second is a member of this test object and
        // must not stay in the document's list.
        EditorPlugin_Unlink(&second);
        EditorTest::TearDown();
    }
    TestPlugin second;
    WINDOW* control = nullptr;
};

TEST_F(PluginRoutingTest, ButtonsAndItemsGoToTheOwningPluginOrToEveryPlugin)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // owner is the plug-in stored in the control's PLUGIN property, null for none; owned is what
    // both routing calls return.
    struct CASE {
        EditorPlugin* owner;
        int owned;
        std::vector<std::string> calls;
    } cases[] = {
        {nullptr, 0, {"p.Button 7", "q.Button 7", "p.Item 7", "q.Item 7"}},
        {&second, 1, {"q.Button 7", "q.Item 7"}},
        {&plugin, 1, {"p.Button 7", "p.Item 7"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.owned);
        // The property holds the plug-in's address as a u64; with null, the first case reaches
        // every plug-in in list order and both calls return 0.
        ASSERT_EQ(PropertyList_Set(control, &Editor_PropPlugin, u64(uintptr_t(c.owner))), 1);
        calls.clear();
        EXPECT_EQ(Plugins_ButtonPushed(d, control, 7), c.owned);
        EXPECT_EQ(Plugins_ItemSelected(d, control, 7, 0), c.owned);
        EXPECT_EQ(calls, c.calls);
    }
    // No control (a menu command): every plug-in.
    calls.clear();
    EXPECT_EQ(Plugins_ButtonPushed(d, nullptr, 3), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Button 3", "q.Button 3"}));
}

} // namespace
