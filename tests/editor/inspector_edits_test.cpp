// Edits through the inspector that span objects or mend faults: several
// selected objects in one action, rows that must not act, the shared rows'
// edits, escaped attributes, the resource combo's selection, frames whose
// object goes away, the menu's item editor, changes made by scripts and the
// expression colour.
#include <cstring>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/list.h"
#include "controls/text_field.h"
#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "objects/fader.h"
#include "objects/leds.h"
#include "objects/menu.h"
#include "objects/object_class.h"
#include "runtime/attribute.h"
#include "runtime/project_resource.h"
#include "tests/editor/inspector_fixture.h"

namespace {

// A page for the Leds as Inspectors III will build it in part: "jsva" is an
// expression field there, of the "value" expression.
int LedsTestPage(WINDOW* frame, EditorWindowHandle* handle, int create)
{
    // Nothing is built unless the call asks for creation. When it does, the page is a single
    // 20-high "jsva" field bound to the Leds value expression.
    if (!create) return 1;
    // The cast holds because this page is registered only for the "Leds" kind.
    auto* leds = static_cast<LEDS*>(handle->window);
    StackBuilder b = StackBuilder::vertical(frame, 0, Inspector_StackLayout());
    b.textField(i32(FOURCC("jsva")), [&](WINDOW* w) {
         Inspector_BindEditableExpression(w, &leds->value);
         Inspector_ShowExpressionField(w, &leds->value);
     }).fixed(20);
    return 1;
}

class InspectorEditsTest : public InspectorTest {
protected:
    // The extra text is spliced into the element unescaped, so callers pass complete attribute
    // text such as cursor="1".
    WINDOW* Fader(const char* name, const char* extra = "")
    {
        return Add("<WINDOW class=\"Fader\" text=\"" + std::string(name) +
                   "\" x=\"0\" y=\"0\" width=\"40\" height=\"120\" zoom=\"1\" " + extra + "></WINDOW>");
    }
    WINDOW* Menu(const char* content)
    {
        // The content is also inserted unescaped, so a caller's quotes would end the attribute.
        return Add(R"(<WINDOW class="TavikMenu" text="menu" x="0" y="0" width="100" height="30" content=")" +
                   std::string(content) + "\"></WINDOW>");
    }
    // This is the redo text of the newest undo step, the markup of the objects an edit changed. It
    // is empty when the history is empty.
    std::string Top() { return UndoCount() ? Undo_TopUndo(&Editor_Document.history)->redo.text : ""; }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // The search restarts one character past each hit, so overlapping matches count: "aaa"
        // holds "aa" twice.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    }
    void Push(WINDOW* button) { Notify(button, MSG_BUTTON_PUSHED); }
    void SelectRow(WINDOW* list, int index)
    {
        // Walks index rows from the first row. An index past the end leaves row null, and the
        // ASSERT returns from this helper only.
        LISTROW* row = ListBox_GetFirstRow(list);
        for (int i = 0; i < index && row; i++) row = ListBox_GetNextRow(row);
        ASSERT_NE(row, nullptr);
        ListBox_SelectRow(row, 0);
        // Sends the selection message the list itself would send, with the row pointer as its
        // argument.
        Notify(list, MSG_ITEM_SELECTED, long(row), 0);
    }
    void Type(WINDOW* field, const char* text)
    {
        // Sends MSG_TEXT_CHANGED, the per-keystroke message, where Commit sends MSG_CHANGE_END.
        TextField_SetText(field, text);
        Notify(field, MSG_TEXT_CHANGED, long(text));
    }
    std::string Content(WINDOW* menu) { return static_cast<TAVIKMENU*>(menu)->content.text; }
};

TEST_F(InspectorEditsTest, OneCheckboxChangesEverySelectedKindInOneAction)
{
    WINDOW* f = Fader("f");
    WINDOW* k = Add(R"(<WINDOW class="Knob" text="k" x="50" y="0" width="60" height="60"></WINDOW>)");
    Select({f, k});
    // Fader and Knob both have a "jlab" row. Checking it in the Fader's frame writes label to both
    // objects in one undo step, and a single undo restores both.
    Check(Control(f, 0, FOURCC("jlab")), 1);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Attribute(f, "label"), "1");
    EXPECT_EQ(Attribute(k, "label"), "1");
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    EXPECT_EQ(Attribute(f, "label"), "0");
    EXPECT_EQ(Attribute(k, "label"), "0");
}

TEST_F(InspectorEditsTest, ThreeFadersPrecisionIsOneUndo)
{
    WINDOW* a = Fader("a");
    WINDOW* b = Fader("b");
    WINDOW* c = Fader("c");
    Select({a, b, c});
    std::string before = ProjectText();
    // "12" is above the range, so the hint "0..9: 9 written" reports the clamped value. The top
    // step holds precision="9" three times, once per fader, in a single action. Undoing it gives
    // back byte-identical project text.
    Commit(Control(a, 0, FOURCC("jprc")), "12");
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Count(Top(), "precision=\"9\""), 3);
    for (WINDOW* w : {a, b, c}) EXPECT_EQ(Attribute(w, "precision"), "9");
    EXPECT_EQ(Hint(), "0..9: 9 written");
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    EXPECT_TRUE(ProjectText() == before);
}

TEST_F(InspectorEditsTest, ARowOfAnotherClassOrHiddenDoesNotAct)
{
    // Registers a Leds kind whose page also has a "jsva" field, but one that edits an expression
    // rather than a checkbox.
    kinds.push_back(new InspectorKind("Leds", LedsTestPage, Inspector_NoPanel));
    EditorObject_Register(kinds.back());
    WINDOW* f = Fader("f");
    WINDOW* l = Add(R"(<WINDOW class="Leds" text="l" x="100" y="0" width="80" height="80"></WINDOW>)");
    WINDOW* g = Fader("g");
    ASSERT_NE(l, nullptr);
    Select({f, l, g});
    std::string ledsValue = static_cast<LEDS*>(l)->value.expression.text;
    // A hidden row of g's frame is left out as well.
    Window_Show(Window_GetParent(Control(g, 0, FOURCC("jsva"))), 0, 0);
    Check(Control(f, 0, FOURCC("jsva")), 1);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Attribute(f, "value"), "1");
    EXPECT_EQ(Attribute(g, "value"), "0");
    EXPECT_EQ(static_cast<LEDS*>(l)->value.expression.text, ledsValue);
    // Only f changed: the top step holds one Fader element. g keeps 0 and the Leds expression text
    // is untouched.
    EXPECT_EQ(Count(Top(), "<WINDOW class=\"Fader\""), 1);
}

TEST_F(InspectorEditsTest, CenterKeepsTheTransparentBit)
{
    WINDOW* t = Add(R"(<WINDOW class="Text" text="t" x="0" y="0" width="100" height="30"></WINDOW>)");
    Select({t});
    // Forces the low byte of the flags to 0x54 and keeps the other bits.
    t->flags = (t->flags & ~0xFFu) | 0x54;
    Choose(Control(t, 0, INSPECTOR_ALIGNMENT_ID), "Center");
    ASSERT_EQ(UndoCount(), 1u);
    // After Center the low byte reads 0xF4, which is 244 in decimal as written in state. The upper
    // four bits of that byte change from 5 to F while the lower four bits, 4, stay.
    EXPECT_NE(Top().find("state=\"244\""), std::string::npos) << Top();
    EXPECT_EQ(t->flags & 0xFF, 0xF4u);
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    EXPECT_EQ(t->flags & 0xFF, 0x54u);
    // Undo also brings the alignment combo back to the loaded value's text.
    EXPECT_EQ(std::string(Control(t, 0, INSPECTOR_ALIGNMENT_ID)->text.text), "Top Left");
}

TEST_F(InspectorEditsTest, AnUnknownCursorModeKeepsItsHint)
{
    WINDOW* f = Fader("f", "cursor=\"1\"");
    Select({f});
    WINDOW* combo = Control(f, 1, FOURCC("jcur"));
    // With cursor="1" loaded, this hint is shown. The checks below require that it and the "jcap"
    // hint stay the same after "Relative" writes 4.
    EXPECT_STREQ(combo->hint.text, "Average position of cursors");
    Choose(combo, "Relative");
    EXPECT_EQ(Attribute(f, "cursor"), "4");
    EXPECT_STREQ(Control(f, 1, FOURCC("jcur"))->hint.text, "Average position of cursors");
    EXPECT_STREQ(Control(f, 1, FOURCC("jcap"))->hint.text, "On : Cursors control the object until raised");
}

TEST_F(InspectorEditsTest, KnobModeWritesOnlyTheControlBit)
{
    // The loaded mode 3 shows as "Polar". Choosing "Linear" writes 0, and undo must restore
    // exactly the loaded attribute text.
    WINDOW* k = Add(R"(<WINDOW class="Knob" text="k" x="0" y="0" width="60" height="60" mode="3"></WINDOW>)");
    Select({k});
    WINDOW* mode = Control(k, 1, FOURCC("mode"));
    EXPECT_STREQ(mode->text.text, "Polar");
    std::string loaded = Attribute(k, "mode");
    Choose(mode, "Linear");
    EXPECT_EQ(Attribute(k, "mode"), "0");
    EXPECT_NE(Top().find("mode=\"0\""), std::string::npos) << Top();
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    EXPECT_EQ(Attribute(k, "mode"), loaded);
}

TEST_F(InspectorEditsTest, ImageNamesAreEscapedAndTheComboFollowsTheName)
{
    // Two project images, one of them with a double quote in its name, so the written markup must
    // escape it.
    for (const char* name : {"img1", "a\"b"}) {
        cstring<64> n;
        n.Assign(name);
        ASSERT_NE(ProjectResource_Set(&engine->resourceSource, &n, 0, 0, "", 0), nullptr);
    }
    WINDOW* image = Add(R"(<WINDOW class="Image" text="pic" x="0" y="0" width="40" height="40"></WINDOW>)");
    Select({image});
    WINDOW* combo = Control(image, 0, FOURCC("bitm"));
    EXPECT_STREQ(combo->text.text, "(empty)");
    std::string before = ProjectText();
    Choose(combo, "img1");
    // The attribute value formats with single quotes. The combo shows the bare name, and its
    // "(empty)" entry is gone once a name is set.
    EXPECT_EQ(Attribute(image, "bitmap"), "'img1'");
    EXPECT_STREQ(Control(image, 0, FOURCC("bitm"))->text.text, "img1");
    EXPECT_EQ(Combo_FindItemByText(combo, "(empty)"), nullptr);
    Choose(Control(image, 0, FOURCC("bitm")), "a\"b");
    EXPECT_EQ(Attribute(image, "bitmap"), "'a\"b'");
    // The undo markup writes the quote as backslash-quote inside the attribute.
    EXPECT_NE(Top().find("bitmap=\"a\\\"b\""), std::string::npos) << Top();
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    EXPECT_TRUE(ProjectText() == before);
    EXPECT_STREQ(Control(image, 0, FOURCC("bitm"))->text.text, "(empty)");
    // An image the project lost shows its name as not found; choosing it writes nothing.
    Editor_Redo(&Editor_Document);
    // The first resource is img1 here, as the next check of "img1 (not found)" shows.
    ProjectResource_Delete(&engine->resourceSource, ProjectResource_First(&engine->resourceSource));
    Inspector_Refresh();
    combo = Control(image, 0, FOURCC("bitm"));
    EXPECT_STREQ(combo->text.text, "img1 (not found)");
    u32 n = UndoCount();
    // Choosing the not-found entry must leave the history count as it was.
    Choose(combo, "img1 (not found)");
    EXPECT_EQ(UndoCount(), n);
}

TEST_F(InspectorEditsTest, AFrameWhoseObjectWentAwayTouchesNothing)
{
    WINDOW* f = Fader("f");
    WINDOW* g = Fader("g");
    Select({f, g});
    // A colour drag previews into drawColor without adding to the history.
    Notify(Control(g, 0, FOURCC("rgb0")), MSG_POS_CHANGED, 0xFF0000);
    EXPECT_EQ(i32(static_cast<FADER*>(g)->drawColor), 0xFF0000);
    Notify(Control(f, 0, FOURCC("rgb0")), MSG_POS_CHANGED, 0x00FF00);
    // A script deletes the other object in the middle of the drag: the
    // inspector follows the smaller selection and the drag ends.
    Window_Destroy(g);
    // Destroying g leaves one selected object, so f's frame is now page 0's first frame. Its
    // preview reverts to color and no undo step is added.
    EXPECT_EQ(FrameOf(f, 0), Window_FindById(pages[0], Inspector_FrameId(0, 0)));
    EXPECT_EQ(i32(static_cast<FADER*>(f)->drawColor), static_cast<FADER*>(f)->color);
    EXPECT_EQ(UndoCount(), 0u);
    Inspector_Refresh();
    Inspector_CheckFrames();
    // A selection change ends a drag as well.
    Notify(Control(f, 0, FOURCC("rgb0")), MSG_POS_CHANGED, 0x0000FF);
    // Clearing the selection likewise ends the drag, reverts the preview and records nothing.
    Select({});
    EXPECT_EQ(i32(static_cast<FADER*>(f)->drawColor), static_cast<FADER*>(f)->color);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(InspectorEditsTest, MenuItemsAreAddedRenamedMovedAndDeleted)
{
    WINDOW* m = Menu("a,b");
    Select({m});
    Push(Control(m, 0, FOURCC("add ")));
    // "add " appends "Option N", where N is the item count plus one: "a,b" gives "Option 3" and ""
    // gives "Option 1". The new row is selected, and its row data is its index, 2.
    EXPECT_EQ(Content(m), "a,b,Option 3");
    WINDOW* list = Control(m, 0, FOURCC("list"));
    ASSERT_NE(ListBox_GetSelectedRow(list), nullptr);
    EXPECT_EQ(ListBox_GetRowData(ListBox_GetSelectedRow(list)), 2u);

    WINDOW* empty = Menu("");
    Select({empty});
    Push(Control(empty, 0, FOURCC("add ")));
    EXPECT_EQ(Content(empty), "Option 1");

    WINDOW* abc = Menu("a,b,c");
    Select({abc});
    list = Control(abc, 0, FOURCC("list"));
    SelectRow(list, 1);
    u32 n = UndoCount();
    Type(Control(abc, 0, FOURCC("name")), "x");
    EXPECT_EQ(Content(abc), "a,x,c");
    Type(Control(abc, 0, FOURCC("name")), "xy");
    EXPECT_EQ(Content(abc), "a,xy,c");
    // Each keystroke of a rename is its own undo step, so two changes make two steps.
    EXPECT_EQ(UndoCount(), n + 2);
    // An emptied name writes nothing: the menu would drop the items after it.
    Type(Control(abc, 0, FOURCC("name")), "");
    EXPECT_EQ(Content(abc), "a,xy,c");
    EXPECT_EQ(UndoCount(), n + 2);
    // "mvup" on the first row changes nothing.
    SelectRow(Control(abc, 0, FOURCC("list")), 0);
    Push(Control(abc, 0, FOURCC("mvup")));
    EXPECT_EQ(UndoCount(), n + 2);
    Push(Control(abc, 0, FOURCC("mvdn")));
    // "mvdn" on row 0 swaps it with row 1.
    EXPECT_EQ(Content(abc), "xy,a,c");
    SelectRow(Control(abc, 0, FOURCC("list")), 2);
    Push(Control(abc, 0, FOURCC("dele")));
    EXPECT_EQ(Content(abc), "xy,a");
    // Clearing the row selection disables "dele".
    list = Control(abc, 0, FOURCC("list"));
    ListBox_ClearSelection(list);
    // A zero row in the selection message stands for no selected row.
    Notify(list, MSG_ITEM_SELECTED, 0, 0);
    EXPECT_FALSE(Window_IsEnabled(Control(abc, 0, FOURCC("dele"))));
    // A comma splits the item at the next refresh.
    SelectRow(Control(abc, 0, FOURCC("list")), 0);
    Type(Control(abc, 0, FOURCC("name")), "p,q");
    EXPECT_EQ(Content(abc), "p,q,a");
    // The split shows in the item count, 3, as well as in the content.
    EXPECT_EQ(static_cast<TAVIKMENU*>(abc)->itemCount, 3);
}

TEST_F(InspectorEditsTest, MenuLimitsAreKeptAndQuotesEscaped)
{
    std::string many;
    for (int i = 0; i < 32; i++) many += (i ? "," : "") + std::to_string(i);
    WINDOW* full = Menu(many.c_str());
    Select({full});
    // With 32 items "add " is disabled. A push that arrives anyway still writes nothing.
    EXPECT_FALSE(Window_IsEnabled(Control(full, 0, FOURCC("add "))));
    u32 n = UndoCount();
    Push(Control(full, 0, FOURCC("add ")));
    EXPECT_EQ(UndoCount(), n);
    EXPECT_EQ(Content(full), many);

    // 16 items of 31 characters and one comma each: 511 characters.
    std::string longest;
    for (int i = 0; i < 16; i++) longest += (i ? "," : "") + std::string(31, char('a' + i));
    ASSERT_EQ(longest.size(), 511u);
    WINDOW* big = Menu(longest.c_str());
    Select({big});
    EXPECT_EQ(Content(big), longest);
    n = UndoCount();
    // At 511 characters the add is refused: no step is added, the content stays the same, and the
    // button is marked as refused.
    Push(Control(big, 0, FOURCC("add ")));
    EXPECT_EQ(UndoCount(), n);
    EXPECT_EQ(Content(big), longest);
    EXPECT_TRUE(Inspector_IsRefused(Control(big, 0, FOURCC("add "))));

    WINDOW* quoted = Menu("one,two");
    // The item editor sets the selected item at once, outside the history.
    Variable_Floats(&static_cast<TAVIKMENU*>(quoted)->selection)[0] = 1;
    Select({quoted});
    std::string before = ProjectText();
    SelectRow(Control(quoted, 0, FOURCC("list")), 1);
    Type(Control(quoted, 0, FOURCC("name")), "say \"hi\"");
    EXPECT_EQ(Content(quoted), "one,say \"hi\"");
    // The quotes appear escaped as backslash-quote in the undo markup.
    EXPECT_NE(Top().find("content=\"one,say \\\"hi\\\"\""), std::string::npos) << Top();
    ASSERT_TRUE(Editor_Undo(&Editor_Document));
    EXPECT_TRUE(ProjectText() == before);
}

TEST_F(InspectorEditsTest, AScriptsChangeShowsAfterTheFrame)
{
    WINDOW* f = Fader("f");
    Select({f});
    EXPECT_EQ(Inspector_CheckFrames(), 0);
    SCRIPT_VALUE v;
    Parser_InitValue(&v);
    Parser_SetInt(&v, 5);
    // A script's change does not reach the field at once. The first check finds both of the
    // object's frames stale and refreshes them, and a second check finds none.
    ASSERT_TRUE(Object_SetAttributeValue(Object_Cast(f), "precision", &v, 1));
    EXPECT_EQ(FieldText(Control(f, 0, FOURCC("jprc"))), "3");
    EXPECT_EQ(Inspector_CheckFrames(), 2); // both pages of the shown object
    EXPECT_EQ(FieldText(Control(f, 0, FOURCC("jprc"))), "5");
    EXPECT_EQ(Inspector_CheckFrames(), 0);
}

TEST_F(InspectorEditsTest, ExpressionFieldsColourByWhatTheyCompileTo)
{
    WINDOW* f = Fader("f");
    Select({f});
    WINDOW* field = Control(f, 0, FOURCC("jval"));
    struct CASE {
        const char* text;
        u32 colour;
    } cases[] = {{"0.5", 0}, {"x*2", 0x18187E}, {"x*", 0x7F2C2C}, {"", 0}};
    for (const CASE& k : cases) {
        Type(field, k.text);
        EXPECT_EQ(Window_GetStyle(field) & 0xFFFFFF, k.colour) << k.text;
    }
    EXPECT_EQ(UndoCount(), 0u);
}

} // namespace
