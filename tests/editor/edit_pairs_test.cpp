// Exact bytes of the edit pairs of every builder on a small fixture, and
// what the commit does with them.
#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/module_clipboard.h"
#include "editor/param_binding.h"
#include "controls/combo.h"
#include "tests/support/control_skins.h"
#include "tests/editor/editor_fixture.h"

namespace {

class EditPairsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A B C side by side in the interface "Default".
        Paste(R"(<WINDOW class="Fader" text="A" x="10" y="20" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Fader" text="B" x="100" y="30" width="90" height="220" zoom="1"></WINDOW>
<WINDOW class="Knob" text="C" x="200" y="10" width="64" height="64"></WINDOW>
)");
        ASSERT_EQ(LastAlert(), "");
        a = Find("A");
        b = Find("B");
        c = Find("C");
        ASSERT_TRUE(a && b && c);
        // Clearing the history here keeps the paste out of it, so every test's UndoCount starts at
        // zero and the newest entry is always the test's own edit.
        Undo_Clear(&Editor_Document.history, 0);
        // Emptied after the paste so each test sees only the calls made by its own steps.
        calls.clear();
    }
    // The last committed entry's texts.
    std::string Redo() { return Undo_TopUndo(&Editor_Document.history)->redo.text; }
    std::string Undo() { return Undo_TopUndo(&Editor_Document.history)->undo.text; }
    // Concatenates the names of the interface's children in list order, e.g. "ABC" right after
    // SetUp. The stacking tests read front or back position from where a name lands in this
    // string.
    std::string Order()
    {
        std::string s;
        for (WINDOW* w = iface->first; w; w = w->next) s += w->text.text;
        return s;
    }
    // Undo then redo of the newest entry gives the texts back.
    void RoundTrip(const std::string& before)
    {
        // The snapshot is taken before the undo, so the redo is checked against the state the edit
        // produced. Editor_Undo and Editor_Redo are asserted to return 1 when there is an entry to
        // replay.
        std::string after = ProjectText();
        ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
        EXPECT_EQ(ProjectText(), before);
        ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
        EXPECT_EQ(ProjectText(), after);
    }

    // Gives an id attribute with its leading space only when the id is nonzero. A window with id 0
    // is named by class and text alone.
    static std::string Id(WINDOW* w) { return w->id ? " id=\"" + std::to_string(w->id) + "\"" : ""; }
    // Gives an open tag without its closing angle bracket, so callers can append attributes or
    // close it themselves.
    static std::string Head(WINDOW* w)
    {
        return "<WINDOW class=\"" + std::string(w->klass->text.text) + "\" text=\"" + w->text.text + "\"";
    }
    // Each entry repeats the interface wrapper, so a two-window edit is the concatenation of two
    // such blocks. With id 0, Geo(a, {10, 20, 80, 200}) gives path + <WINDOW class="Fader"
    // text="A" x="10" y="20" width="80" height="200"/> followed by the closing interface tag.
    std::string Geo(WINDOW* w, WINDOWRECT r)
    {
        return path + Head(w) + " x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) + "\" width=\"" +
               std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) + "\"" + Id(w) + "/>\n</WINDOW>\n";
    }
    std::string Attr(WINDOW* w, const std::string& attrs)
    {
        return path + Head(w) + Id(w) + " " + attrs + "/>\n</WINDOW>\n";
    }
    // Adds the window's current width and height ahead of the id. The property undo texts are
    // expected in this form while their redo texts use Attr.
    std::string SizedAttr(WINDOW* w, const std::string& attrs)
    {
        return path + Head(w) + " width=\"" + std::to_string(w->rect.width) + "\" height=\"" +
               std::to_string(w->rect.height) + "\"" + Id(w) + " " + attrs + "/>\n</WINDOW>\n";
    }
    std::string Group(WINDOW* w, u32 g)
    {
        return path + Head(w) + Id(w) + " group=\"" + std::to_string(g) + "\"/>\n</WINDOW>\n";
    }
    // The DELETE element wraps the window's open tag and its own closing tag, all inside the
    // interface wrapper.
    std::string Delete(WINDOW* w)
    {
        return path + "<DELETE>\n" + Head(w) + Id(w) + ">\n</WINDOW>\n</DELETE>\n</WINDOW>\n";
    }

    WINDOW *a = nullptr, *b = nullptr, *c = nullptr;
    // The interface wrapper that every expected entry begins with.
    const std::string path = "<WINDOW class=\"VONDINTERFACE\" text=\"Default\">\n";
};

TEST_F(EditPairsTest, PastedTopLevelWindowsEndSelected)
{
    EXPECT_EQ(Editor_Document.selectionCount, 3u);
    EXPECT_EQ(Window_GetParent(a), iface);
    EXPECT_TRUE(Editor_GetHandle(a)->selected);
}

// With ALIGN_OWN_VALUE both windows take anchor A's edge or size. For Align Right, A's right edge
// is 10+80=90, so B (width 90) moves to x=0. An explicit value is used directly: Align Left 5 puts
// both x at 5, and Align Width 120 makes both 120 wide.
TEST_F(EditPairsTest, AlignmentsTypedAndUntyped)
{
    struct CASE {
        u32 command;
        i32 value;
        const char* label;
        WINDOWRECT a, b;
    } cases[] = {
        {FOURCC("alil"), ALIGN_OWN_VALUE, "Align Left", {10, 20, 80, 200}, {10, 30, 90, 220}},
        {FOURCC("alir"), ALIGN_OWN_VALUE, "Align Right", {10, 20, 80, 200}, {0, 30, 90, 220}},
        {FOURCC("alit"), ALIGN_OWN_VALUE, "Align Top", {10, 20, 80, 200}, {100, 20, 90, 220}},
        {FOURCC("alib"), ALIGN_OWN_VALUE, "Align Bottom", {10, 20, 80, 200}, {100, 0, 90, 220}},
        {FOURCC("aliw"), ALIGN_OWN_VALUE, "Align Width", {10, 20, 80, 200}, {100, 30, 80, 220}},
        {FOURCC("alih"), ALIGN_OWN_VALUE, "Align Height", {10, 20, 80, 200}, {100, 30, 90, 200}},
        {FOURCC("alil"), 5, "Align Left", {5, 20, 80, 200}, {5, 30, 90, 220}},
        {FOURCC("aliw"), 120, "Align Width", {10, 20, 120, 200}, {100, 30, 120, 220}},
        {FOURCC("alib"), 300, "Align Bottom", {10, 120, 80, 200}, {100, 100, 90, 220}},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(std::to_string(k.command) + " " + std::to_string(k.value));
        SelectOnly({a, b}); // a is the anchor (entry 0)
        // The anchor is set explicitly to entry 0, so every case measures from A.
        Editor_Document.anchor = 0;
        std::string before = ProjectText();
        Editor_AlignSelection(k.command, k.value);
        EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->label.text, std::string(k.label));
        EXPECT_EQ(Redo(), Geo(a, k.a) + Geo(b, k.b));
        // Whatever the case, the undo text restores both original rectangles.
        EXPECT_EQ(Undo(), Geo(a, {10, 20, 80, 200}) + Geo(b, {100, 30, 90, 220}));
        // RoundTrip leaves the edit applied. The extra undo returns the layout to its original
        // state so the next case starts from the same rectangles.
        RoundTrip(before);
        Editor_Undo(&Editor_Document);
        EXPECT_EQ(ProjectText(), before);
    }
}

// A one-window selection still commits an entry; its redo and undo texts are equal.
TEST_F(EditPairsTest, OneWindowAlignmentIsCommittedWithEqualHalves)
{
    SelectOnly({a});
    Editor_AlignSelection(FOURCC("alil"), ALIGN_OWN_VALUE);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Redo(), Undo());
}

TEST_F(EditPairsTest, DistributeMovesEachMiddleWindowOnce)
{
    // Two windows on one left edge and a third: every middle window moves once.
    Paste(R"(<WINDOW class="Fader" text="D" x="10" y="200" width="20" height="20" zoom="1"></WINDOW>
<WINDOW class="Fader" text="E" x="300" y="200" width="20" height="20" zoom="1"></WINDOW>)");
    // E's right edge is pinned at 380, which the gap formula below uses as the end of the span.
    ASSERT_EQ(Find("E")->rect.x + Find("E")->rect.width, 380);
    WINDOW* dd = Find("D");
    WINDOW* e = Find("E");
    SelectOnly({e, a, dd, b});
    std::string before = ProjectText();
    // Argument 0 is the axis whose entry label is "Distribute X".
    Editor_DistributeSelection(0);
    // The free space from A's left edge (10) to E's right edge (380), minus all four widths, is
    // split into three gaps with truncating integer division. The outer windows A and E stay put.
    i32 gap = (380 - (a->rect.width + dd->rect.width + b->rect.width + e->rect.width + 10)) / 3;
    // Order by left edge: A (10, index 1), D (10, index 2), B (100), E (300).
    EXPECT_EQ(a->rect.x, 10);
    EXPECT_EQ(dd->rect.x, 10 + a->rect.width + gap);
    EXPECT_EQ(b->rect.x, dd->rect.x + dd->rect.width + gap);
    EXPECT_EQ(e->rect.x, 300);
    EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->label.text, std::string("Distribute X"));
    RoundTrip(before);

    // With only two windows there is no middle one to move, so no entry is committed.
    SelectOnly({a, b});
    u32 n = UndoCount();
    Editor_DistributeSelection(0);
    EXPECT_EQ(UndoCount(), n);
}

TEST_F(EditPairsTest, StackingMovesAdjacentWindowsTogether)
{
    struct CASE {
        u32 command;
        std::initializer_list<WINDOW*> selected;
        const char* order;
    } cases[] = {
        {FOURCC("up  "), {a, b}, "CAB"}, {FOURCC("down"), {b, c}, "BCA"}, {FOURCC("fron"), {a, b}, "CAB"},
        {FOURCC("back"), {b, c}, "BCA"}, {FOURCC("fron"), {a}, "BCA"},    {FOURCC("back"), {c}, "CAB"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.command);
        SelectOnly(k.selected);
        std::string before = ProjectText();
        ASSERT_EQ(Order(), "ABC");
        Editor_StackSelection(k.command);
        EXPECT_EQ(Order(), k.order);
        RoundTrip(before);
        Editor_Undo(&Editor_Document);
        EXPECT_EQ(Order(), "ABC");
    }
    SelectOnly({a, b});
    Editor_StackSelection(FOURCC("up  "));
    EXPECT_EQ(Redo(), Attr(b, "z=\"2\"") + Attr(a, "z=\"1\""));
    // The undo has four entries. It first sets both windows to z=2147483647, the largest i32, and
    // then writes their original places 0 and 1.
    EXPECT_EQ(Undo(),
              Attr(a, "z=\"2147483647\"") + Attr(b, "z=\"2147483647\"") + Attr(a, "z=\"0\"") + Attr(b, "z=\"1\""));
}

TEST_F(EditPairsTest, GroupAndUngroup)
{
    SelectOnly({a, b});
    std::string before = ProjectText();
    Editor_GroupSelection();
    // The new group number is 1, and the undo writes group 0 back to each member.
    EXPECT_EQ(a->group, 1u);
    EXPECT_EQ(b->group, 1u);
    EXPECT_EQ(Redo(), Group(a, 1) + Group(b, 1));
    EXPECT_EQ(Undo(), Group(a, 0) + Group(b, 0));
    RoundTrip(before);
    // Selecting one member selects the group; grouping it again ungroups.
    SelectOnly({b});
    // Selecting B selects every member of its group, so both A and B are selected.
    EXPECT_EQ(Editor_Document.selectionCount, 2u);
    // Grouping windows that already form one group ungroups them under the label "UnGroup".
    Editor_GroupSelection();
    EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->label.text, std::string("UnGroup"));
    EXPECT_EQ(a->group, 0u);
}

TEST_F(EditPairsTest, RenameEscapesQuotesAndBackslashes)
{
    SelectOnly({a});
    std::string before = ProjectText();
    Editor_RenameSelection("x\"y\\z");
    EXPECT_STREQ(a->text.text, "xyz"); // object names are identifiers
    // In the redo text the quote becomes \" and the backslash becomes \\. RENAME wraps the
    // target's element, which here carries class and text only.
    EXPECT_EQ(Redo(), path + "<RENAME text=\"x\\\"y\\\\z\">\n<WINDOW class=\"Fader\" text=\"A\"/>\n</RENAME>\n"
                             "</WINDOW>\n");
    RoundTrip(before);
    // A crafted name stays a name.
    Editor_Undo(&Editor_Document);
    SelectOnly({a});
    Editor_RenameSelection("\"><DELETE><WINDOW class=\"Fader\" text=\"B\"/></DELETE><RENAME text=\"");
    // B still exists because the quotes in the name are escaped, so the text cannot close the
    // attribute and add a DELETE element.
    EXPECT_NE(Find("B"), nullptr);
    u32 n = UndoCount();
    // An empty name commits nothing.
    Editor_RenameSelection("");
    EXPECT_EQ(UndoCount(), n);
}

TEST_F(EditPairsTest, DeleteRestoresWindowsInTheirPlaces)
{
    SelectOnly({a, c});
    std::string before = ProjectText();
    // Built before the delete because Delete() reads the class, text and id of A and C, which the
    // delete removes.
    std::string deleteText = Delete(a) + Delete(c);
    Editor_DeleteSelection();
    EXPECT_EQ(Order(), "B");
    EXPECT_EQ(Editor_Document.selectionCount, 0u);
    EXPECT_EQ(Redo(), deleteText);
    ASSERT_EQ(Editor_Undo(&Editor_Document), 1);
    EXPECT_EQ(ProjectText(), before);
    // The undo puts A back before B and C after it, not just back into the interface.
    EXPECT_EQ(Order(), "ABC");
    ASSERT_EQ(Editor_Redo(&Editor_Document), 1);
    EXPECT_EQ(Order(), "B");
}

TEST_F(EditPairsTest, WithoutPluginsEveryEditIsCanceled)
{
    // With no plugin linked, every edit is canceled: no change, no entry, and an "Action Canceled"
    // alert titled "Error".
    EditorPlugin_Unlink(&plugin);
    SelectOnly({a});
    std::string before = ProjectText();
    Editor_AlignSelection(FOURCC("alil"), 0);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(LastAlert(), "Action Canceled");
    EXPECT_EQ(alerts.back().title, "Error");
    EditorPlugin_LinkTail(&Editor_Document.plugins, &plugin);
    // A linked plugin that refuses an edit has its veto text shown as the alert.
    plugin.accept = false;
    plugin.veto = "No device";
    Editor_AlignSelection(FOURCC("alil"), 0);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(LastAlert(), "No device");
}

TEST_F(EditPairsTest, AnEditWithoutUndoTextThatTheReaderCannotInvertIsRefused)
{
    std::string before = ProjectText();
    dstring redo;
    redo.Assign((path + "<WINDOW class=\"Fader\" text=\"A\" x=\"0\"/>\n</WINDOW>\n").c_str());
    // With a null undo text, a move cannot be inverted, so the commit refuses it and names the
    // reason in the alert.
    Editor_CommitAction(&Editor_Document, "Move", &redo, nullptr);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_NE(LastAlert().find("Edit cannot be undone"), std::string::npos);
    redo.Assign((path + "<DELETE>\n<WINDOW class=\"Fader\" text=\"A\"/>\n</DELETE>\n</WINDOW>\n").c_str());
    // A delete with a null undo text is refused in the same way, and nothing reaches the history.
    Editor_CommitAction(&Editor_Document, "Delete", &redo, nullptr);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(EditPairsTest, AFailedReadPutsTheLayoutBack)
{
    std::string before = ProjectText();
    // The second element does not parse: the first move is taken back.
    dstring redo, undo;
    // The B element repeats x, which fails the read after A has already moved.
    redo.Assign((path +
                 "<WINDOW class=\"Fader\" text=\"A\" x=\"0\"/>\n<WINDOW class=\"Fader\" text=\"B\" x=\"1\" x=\"2\"/>\n"
                 "</WINDOW>\n")
                    .c_str());
    undo.Assign((path + "<WINDOW class=\"Fader\" text=\"A\" x=\"10\"/>\n</WINDOW>\n").c_str());
    // The commit then takes back A's move, records no entry and raises an alert.
    Editor_CommitAction(&Editor_Document, "Move", &redo, &undo);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_FALSE(LastAlert().empty());
}

TEST_F(EditPairsTest, PropertyKinds)
{
    SelectOnly({a});
    i32 ints[3] = {1, 2, 3};
    float floats[2] = {0.5f, 1.0f};
    u32 word = 0x5;
    dstring label;
    label.Assign("say \"hi\"");
    PARAM_BINDING* binding = ParamBinding_New();
    binding->name.Assign("color");
    binding->target = a;
    binding->value = ints;
    binding->count = 3;
    binding->index = 1;

    // Both texts are cleared before each record so every check sees only that record's texts.
    EditRedoText.Clear();
    EditUndoText.Clear();
    // Changing index 1 from 2 to 9 gives redo "1,9,3". The undo is built from the live list
    // "1,2,3" in the sized form.
    ASSERT_EQ(Editor_RecordIntListProperty(binding, (const i32[]){1, 9, 3}, 3), 1);
    EXPECT_EQ(Str(&EditRedoText), Attr(a, "color=\"1,9,3\""));
    EXPECT_EQ(Str(&EditUndoText), SizedAttr(a, "color=\"1,2,3\""));
    EXPECT_EQ(ints[1], 2); // the live value is untouched

    EditRedoText.Clear();
    EditUndoText.Clear();
    binding->value = floats;
    binding->count = 2;
    // Floats are written with six decimals.
    ASSERT_EQ(Editor_RecordFloatListProperty(binding, (const float[]){0.25f, 1.0f}, 2), 1);
    EXPECT_EQ(Str(&EditRedoText), Attr(a, "color=\"0.250000,1.000000\""));

    EditRedoText.Clear();
    EditUndoText.Clear();
    binding->value = &word;
    binding->mask = 0x2;
    // Setting mask 0x2 on word 5 gives 7 in the redo text, and the undo text keeps 5.
    ASSERT_EQ(Editor_RecordFlagProperty(binding, 1), 1);
    EXPECT_EQ(Str(&EditRedoText), Attr(a, "color=\"7\""));
    EXPECT_EQ(Str(&EditUndoText), SizedAttr(a, "color=\"5\""));

    EditRedoText.Clear();
    EditUndoText.Clear();
    binding->value = &label;
    // Quotes are escaped in both the new value and the old one read from the live string.
    ASSERT_EQ(Editor_RecordStringProperty(binding, "a\"b"), 1);
    EXPECT_EQ(Str(&EditRedoText), Attr(a, "color=\"a\\\"b\""));
    EXPECT_EQ(Str(&EditUndoText), Attr(a, "color=\"say \\\"hi\\\"\""));
    EditRedoText.Clear();
    EditUndoText.Clear();
    Editor_FreeMemory(binding);
}

TEST_F(EditPairsTest, InspectorEditsReachEverySelectedWindow)
{
    TestControls_Register();
    // One page per selected window, siblings, each with a button 7 and a combo
    // 8 bound to "z" of its window.
    WINDOW* pages = Window_Create(nullptr, "pages", root, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
    std::vector<i32> values[2] = {{0, 0}, {0, 0}};
    WINDOW* targets[2] = {a, b};
    WINDOW* firstPage = nullptr;
    COMBOITEM* item = nullptr;
    for (int i = 0; i < 2; i++) {
        WINDOW* page = Window_Create(nullptr, "page", pages, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
        if (!firstPage) firstPage = page;
        for (const char* cls : {"BUTTON", "COMBO"}) {
            WINDOW* control =
                Window_Create(cls, "c", page, cls[0] == 'B' ? 7 : 8, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0));
            ASSERT_NE(control, nullptr);
            if (cls[0] == 'C') {
                // The combo item carries data 99, which lies above the binding's maximum of 10.
                COMBOITEM* added = Combo_AddItem(control, "x", nullptr, 99, 0);
                if (!item) item = added;
            }
            PARAM_BINDING* binding = ParamBinding_New();
            binding->name.Assign("z");
            binding->target = targets[i];
            binding->kind = PARAM_INTS;
            binding->value = values[i].data();
            binding->count = 2;
            binding->index = 0;
            binding->minimum = 0;
            binding->maximum = 10;
            ParamBinding_Attach(control, binding);
        }
    }
    // Pushing button 7 with value 2 writes index 0 of "z" on both A and B in a single "Edit
    // Property" entry.
    ObjectInspector_Message(firstPage, MSG_BUTTON_PUSHED, 7, 0, 2);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Undo_TopUndo(&Editor_Document.history)->label.text, std::string("Edit Property"));
    EXPECT_EQ(Redo(), Attr(a, "z=\"2,0\"") + Attr(b, "z=\"2,0\""));
    // The chosen item's data is clamped to the binding's limits.
    ObjectInspector_Message(firstPage, MSG_ITEM_SELECTED, 8, long(item), 99);
    EXPECT_EQ(UndoCount(), 2u);
    EXPECT_EQ(Redo(), Attr(a, "z=\"10,0\"") + Attr(b, "z=\"10,0\""));
    // The holder window has no binding, so its tag is 0 and its value null. Control 7 on the first
    // page resolves to the first page's value array.
    EXPECT_EQ(Inspector_GetBindingTag(&Editor_Document, pages), 0u);
    EXPECT_EQ(Inspector_GetBindingValue(&Editor_Document, pages), nullptr);
    EXPECT_EQ(Inspector_GetBindingValue(&Editor_Document, Window_FindById(firstPage, 7)), values[0].data());
    Window_Destroy(pages); // the filter frees the bindings (LSan checks)
}

TEST_F(EditPairsTest, UnnameableTargetsBuildNothing)
{
    // With its text cleared and id 0, A cannot be named in an edit text.
    a->text.Clear();
    a->id = 0;
    SelectOnly({a, b});
    std::string before = ProjectText();
    // Because A cannot be named, the alignment builds nothing: no entry, no change, an alert, and
    // an empty EditRedoText.
    Editor_AlignSelection(FOURCC("alil"), 0);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_FALSE(LastAlert().empty());
    EXPECT_EQ(EditRedoText.length, 0u);
}

} // namespace
