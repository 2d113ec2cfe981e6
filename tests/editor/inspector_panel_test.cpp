// The object inspector's frames, caption and enabling (the object frames per
// page and selected object, rebuild versus refresh, the common block).
#include "controls/checkbox.h"
#include "controls/static.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/properties_panel.h"
#include "tests/editor/inspector_fixture.h"

namespace {

// Adds helpers over the common block, which the tests read from the Properties page (pages[0]),
// and a Fader factory.
class InspectorPanelTest : public InspectorTest {
protected:
    // Searches the whole Properties page by id, so it finds a common-block control whatever frame
    // holds it; it returns null when no control carries the id.
    WINDOW* Common(const char* id) { return Window_FindById(pages[0], Inspector_Id(id)); }
    // The caption is the text of the control with id "type"; "?" stands for a page that has no
    // such control.
    std::string Caption() { return Common("type") ? Common("type")->text.text : "?"; }
    // Every Fader gets zoom="1" and y 0. Only the name, the x place and any extra attributes
    // differ, so two Faders can sit side by side (x 0 and 50).
    WINDOW* Fader(const char* name, int x = 0, const char* extra = "")
    {
        return Add("<WINDOW class=\"Fader\" text=\"" + std::string(name) + "\" x=\"" + std::to_string(x) +
                   "\" y=\"0\" width=\"40\" height=\"120\" zoom=\"1\" " + extra + "></WINDOW>");
    }
};

TEST_F(InspectorPanelTest, FrameIdsAreFnv1aOfTheirNames)
{
    // The frame id of page 0, object 0 is the hash of the name built from those two numbers, so
    // both calls must agree.
    EXPECT_EQ(Inspector_Hash("ObjectInspectorPanel_0_0"), 0xA4B12983u);
    EXPECT_EQ(Inspector_FrameId(0, 0), 0xA4B12983u);
    // An empty name mixes in no bytes, so its hash is the FNV-1a starting value itself.
    EXPECT_EQ(Inspector_Hash(""), 0x811C9DC5u);
}

TEST_F(InspectorPanelTest, TwoObjectsGiveFourFramesTwoOfThemShown)
{
    // A Fader and a Knob, so each frame must be filled by its own kind's builder.
    WINDOW* a = Fader("a");
    WINDOW* b = Add(R"(<WINDOW class="Knob" text="b" x="50" y="0" width="60" height="60"></WINDOW>)");
    // Per page there is one frame per selected object: 2 pages × 2 objects gives four frames.
    Select({a, b});
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < 2; i++) {
            WINDOW* frame = Window_FindById(pages[p], Inspector_FrameId(p, i));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(Inspector_ClassName(frame), std::string("FRAME"));
            // Only the frame of the first selected object (i == 0) is visible on each page; the
            // second exists but is hidden.
            EXPECT_EQ(Window_IsVisible(frame), i == 0 ? 1 : 0) << p << " " << i;
            // FrameOf must find the same window as the id lookup, for both objects on both pages.
            EXPECT_EQ(FrameOf(i ? b : a, p), frame);
        }
    // Each kind's own builder filled its frames.
    EXPECT_TRUE(Inspector_IsClass(Control(a, 0, FOURCC("jprc")), "TEXTFIELD"));
    EXPECT_TRUE(Inspector_IsClass(Control(b, 0, FOURCC("type")), "COMBO"));
    EXPECT_TRUE(Inspector_IsClass(Control(b, 1, FOURCC("mode")), "COMBO"));
}

// A commit that leaves the selection unchanged refreshes the controls in place instead of
// rebuilding them.
TEST_F(InspectorPanelTest, ACommitWithTheSameSelectionKeepsEveryWindow)
{
    WINDOW* a = Fader("a");
    WINDOW* b = Fader("b", 50);
    Select({a, b});
    std::vector<WINDOW*> before;
    // Collects every descendant of the holder depth-first, so comparing the vectors checks both
    // which window pointers exist and their order.
    std::function<void(WINDOW*)> walk = [&](WINDOW* w) {
        for (WINDOW* c = w->first; c; c = c->next) {
            before.push_back(c);
            walk(c);
        }
    };
    walk(holder);
    // One checkbox commit; the walk after it must give back exactly the same windows, and the
    // ticked box must still read 1.
    Check(Control(a, 0, FOURCC("jlab")), 1);
    ASSERT_EQ(UndoCount(), 1u);
    std::vector<WINDOW*> all = before;
    before.clear();
    walk(holder);
    EXPECT_EQ(before, all);
    EXPECT_EQ(Checkbox_GetCheck(Control(a, 0, FOURCC("jlab"))), 1);
}

TEST_F(InspectorPanelTest, AnEmptySelectionEmptiesBothPagesAndDisablesTheToolbar)
{
    // A toolbar under the holder holds three buttons carrying the ids the inspector enables. The
    // document's main window points at the holder so that they sit under it, and it is reset to
    // null at the end.
    WINDOW* toolbar = Make(holder, 0, 0, 100, 20);
    Editor_Document.mainWindow = holder;
    WINDOW* buttons[3];
    const char* ids[] = {"expo", "copy", "cut "};
    for (int i = 0; i < 3; i++) buttons[i] = Make(toolbar, 0, 0, 10, 10, Inspector_Id(ids[i]));
    WINDOW* a = Fader("a");
    Select({a});
    for (WINDOW* w : buttons) EXPECT_TRUE(Window_IsEnabled(w));
    EXPECT_NE(pages[0]->first, nullptr);
    Select({});
    // With nothing selected, both pages lose all their children.
    EXPECT_EQ(pages[0]->first, nullptr);
    EXPECT_EQ(pages[1]->first, nullptr);
    for (WINDOW* w : buttons) EXPECT_FALSE(Window_IsEnabled(w));
    Editor_Document.mainWindow = nullptr;
}

TEST_F(InspectorPanelTest, CaptionsAndButtonsFollowTheSelection)
{
    WINDOW* a = Fader("a");
    WINDOW* b = Fader("b", 50);
    WINDOW* c = Add(R"(<WINDOW class="Knob" text="c" x="120" y="0" width="60" height="60"></WINDOW>)");
    // Each case sets the group ids, the selection and the expected caption, which buttons are
    // enabled or shown, and the group button's hint.
    struct CASE {
        std::vector<WINDOW*> windows;
        u32 groups[3];
        const char* caption;
        bool align, distribute, group;
        const char* groupHint;
    } cases[] = {
        {{a}, {0, 0, 0}, "Fader", false, false, false, nullptr},
        {{c}, {0, 0, 0}, "Knob", false, false, false, nullptr},
        {{a}, {4, 0, 0}, "Fader", false, false, false, nullptr},
        {{a, b}, {0, 0, 0}, "2 Objects", true, false, true, "Group Selection\n\x03(Ctrl+G)"},
        {{a, b, c}, {0, 0, 0}, "3 Objects", true, true, true, "Group Selection\n\x03(Ctrl+G)"},
        {{a, b, c}, {4, 4, 4}, "Group of 3 Objects", true, true, true, "UnGroup Selection\n\x03(Ctrl+G)"},
        {{a, b, c}, {4, 4, 5}, "3 Objects", true, true, true, "Group Selection\n\x03(Ctrl+G)"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.caption);
        WINDOW* all[3] = {a, b, c};
        // Group ids are written straight into the windows. All three equal to 4 reads as "Group of
        // 3 Objects" with the UnGroup hint, while a mix such as 4, 4, 5 counts as plain "3
        // Objects".
        for (int i = 0; i < 3; i++) all[i]->group = k.groups[i];
        Editor_ClearSelection();
        for (WINDOW* w : k.windows) Editor_SetSelected(w, 1);
        // With the anchor at 0, the text and geometry fields are checked against k.windows[0].
        Editor_Document.anchor = 0;
        // Calls the builder of the common block directly rather than going through Select.
        BuildObjectPropertiesInspector_BaseFields(&Editor_Document);
        EXPECT_EQ(Caption(), k.caption);
        EXPECT_EQ(FieldText(Common("text")), k.windows[0]->text.text);
        // The table enables the align buttons from two selected objects and the distribute buttons
        // only from three.
        for (const char* id : {"alil", "alir", "alit", "alib", "aliw", "alih"})
            EXPECT_EQ(Window_IsEnabled(Common(id)) != 0, k.align) << id;
        for (const char* id : {"disx", "disy"}) EXPECT_EQ(Window_IsEnabled(Common(id)) != 0, k.distribute) << id;
        // The group button is shown only when two or more objects are selected.
        EXPECT_EQ(Window_IsVisible(Common("grou")) != 0, k.group);
        if (k.groupHint) EXPECT_EQ(std::string(Common("grou")->hint.text), k.groupHint);
        EXPECT_EQ(FieldText(Common("x   ")), std::to_string(k.windows[0]->rect.x));
        EXPECT_EQ(FieldText(Common("heig")), std::to_string(k.windows[0]->rect.height));
    }
}

TEST_F(InspectorPanelTest, TheCaptionLeavesTheKnobsTypeComboAlone)
{
    // The Knob has its own "type" combo, here at value 2, which shows "Endless".
    WINDOW* k = Add(R"(<WINDOW class="Knob" text="k" x="0" y="0" width="60" height="60" type="2"></WINDOW>)");
    Select({k});
    WINDOW* type = Control(k, 0, FOURCC("type"));
    ASSERT_TRUE(Inspector_IsClass(type, "COMBO"));
    EXPECT_EQ(type->text.text, std::string("Endless"));
    // The caption still reads the kind's name, so filling it leaves the Knob's combo text as it
    // was.
    EXPECT_EQ(Caption(), "Knob");
}

TEST_F(InspectorPanelTest, TheNameFieldTakesTheRuntimesLongestName)
{
    WINDOW* a = Fader("a");
    Select({a});
    std::string longName(80, 'n');
    // 80 characters are offered, and the field keeps 67 of them.
    TextField_SetText(Common("text"), longName.c_str());
    EXPECT_EQ(FieldText(Common("text")).size(), 67u);
}

TEST_F(InspectorPanelTest, GeometryFieldsRefuseWhatIsNotWhollyANumber)
{
    WINDOW* a = Fader("a", 10);
    Select({a});
    WINDOW* field = Common("widt");
    ASSERT_NE(field, nullptr);
    const i32 width = a->rect.width;
    const u32 before = Editor_Document.history.position;
    // Sets the text, then sends MSG_CHANGE_END with the field's id and the text's pointer straight
    // to the page's message handler, as an ended edit would.
    auto end = [&](const char* text) {
        TextField_SetText(field, text);
        PropertiesPanel_Message(pages[0], MSG_CHANGE_END, long(FOURCC("widt")), long(text), 0);
    };
    // "12abc" would otherwise read as 12 and "1e5" as 1.
    for (const char* text : {"12abc", "", "1e5", "abc", "nan"}) {
        // Each refused text leaves the history position and the width unchanged. The field shows
        // the old width again, is marked refused, and the hint says "Not a number".
        end(text);
        EXPECT_EQ(Editor_Document.history.position, before) << text;
        EXPECT_EQ(a->rect.width, width) << text;
        EXPECT_EQ(FieldText(field), std::to_string(width)) << text;
        EXPECT_TRUE(Inspector_IsRefused(field)) << text;
        EXPECT_EQ(Hint(), "Not a number") << text;
    }
    // A whole number commits: the width becomes 300 and the history gains exactly one entry.
    end("300");
    EXPECT_EQ(a->rect.width, 300);
    EXPECT_EQ(Editor_Document.history.position, before + 1);
    EXPECT_FALSE(Inspector_IsRefused(field)) << "the commit clears the refusal";
}

TEST_F(InspectorPanelTest, AKindWithoutABehaviorPageGetsAnEmptyFrame)
{
    // A Text kind has no Behavior builder in this fixture.
    WINDOW* t = Add(R"(<WINDOW class="Text" text="t" x="0" y="0" width="100" height="30"></WINDOW>)");
    Select({t});
    WINDOW* frame = FrameOf(t, 1);
    ASSERT_NE(frame, nullptr);
    // Its Behavior frame still exists, but it is empty and 1 pixel high.
    EXPECT_EQ(frame->first, nullptr);
    EXPECT_EQ(frame->rect.height, 1);
}

} // namespace
