// Every control kind reaches its own inspector page builders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/tavik/kinds.h"
#include "tests/editor/inspector_fixture.h"

namespace {

// Registers the kind table with a null argument before each test and unregisters it after the base
// teardown, so TavikKinds_Table is filled while the test walks it.
class KindPagesTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        TavikKinds_Register(nullptr);
    }
    void TearDown() override
    {
        InspectorTest::TearDown();
        TavikKinds_Unregister();
    }
};

// Counts only the direct children of w by following the first/next sibling chain; deeper
// descendants are not counted, and a window with no children gives 0.
int Children(WINDOW* w)
{
    int n = 0;
    for (WINDOW* c = w->first; c; c = c->next) n++;
    return n;
}

TEST_F(KindPagesTest, EveryKindAndPageReachesItsBuilder)
{
    // Each kind gets an object of its own class named "o" plus the class name, so every iteration
    // finds its own window even though earlier ones stay in place.
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table) {
        std::string name = std::string("o") + e.className;
        Editor_ClearSelection();
        Add("<WINDOW class=\"" + std::string(e.className) + "\" text=\"" + name +
            "\" x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>");
        WINDOW* object = Find(name);
        ASSERT_NE(object, nullptr) << e.className;
        EditorWindowHandle* h = Editor_GetHandle(object);
        ASSERT_NE(h, nullptr) << e.className;
        const INSPECTOR_PAGES* pages = Inspector_PagesOf(e.className);
        for (const char* page : {"Properties", "Behavior"}) {
            bool behavior = std::strcmp(page, "Behavior") == 0;
            WINDOW* frame =
                Window_Create("FRAME", page, holder, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 300, 600, 0));
            // The page is built twice: once through the kind's callback into frame, and once by
            // calling the page table's builder directly into a fresh frame. The two must give the
            // same return value and the same number of child windows.
            int built = e.kind->OnUpdateInspector(frame, h, page, 1);
            if (behavior && !e.behaviorPage) {
                // No such page: answered without building anything.
                EXPECT_EQ(built, 1) << e.className;
                EXPECT_EQ(Children(frame), 0) << e.className;
            } else if (INSPECTOR_BUILDER builder = pages ? (behavior ? pages->behavior : pages->properties) : nullptr) {
                WINDOW* direct =
                    Window_Create("FRAME", page, holder, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 300, 600, 0));
                EXPECT_EQ(built, builder(direct, h, 1)) << e.className << " " << page;
                EXPECT_GT(Children(frame), 0) << e.className << " " << page;
                EXPECT_EQ(Children(frame), Children(direct)) << e.className << " " << page;
                Window_Destroy(direct);
            } else {
                // The kind's builder has not landed: no page.
                EXPECT_EQ(built, 0) << e.className << " " << page;
            }
            Window_Destroy(frame);
        }
    }
}

} // namespace
