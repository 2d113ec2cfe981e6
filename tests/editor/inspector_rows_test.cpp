// Every bound row of every page of these kinds, driven generically by its
// control class and binding kind: each commit is one "Edit Property" action
// that changes the object's value and nothing outside its element, the
// control shows the new value, undo and redo give the bytes back, and
// refused input leaves history and bytes alone.
#include <cstring>
#include <functional>
#include <map>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/rgb_color.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "runtime/attribute.h"
#include "tests/editor/inspector_fixture.h"

namespace {

// The kinds as the round-trip page has them (zoom given where it matters).
const char* const KindElements[] = {
    R"(<WINDOW class="Fader" text="fader" x="0" y="0" width="40" height="120" grid="1" grid_steps="5" zoom="1"></WINDOW>)",
    R"(<WINDOW class="Knob" text="knob" x="720" y="130" width="80" height="80"></WINDOW>)",
    R"(<WINDOW class="Range" text="range" x="880" y="130" width="40" height="160"></WINDOW>)",
    R"(<WINDOW class="Text" text="label" x="690" y="220" width="100" height="30" content="a \"quoted\" text"></WINDOW>)",
    R"(<WINDOW class="Container" text="box" x="0" y="130" width="300" height="200" meta="1"><WINDOW class="Tab" text="Tab 1" x="0" y="0" width="0" height="0"></WINDOW></WINDOW>)",
    R"(<WINDOW class="TavikMenu" text="menu" x="210" y="530" width="100" height="30" content="one, two"></WINDOW>)",
    R"(<WINDOW class="Image" text="picture" x="310" y="200" width="40" height="40" bitmap="object/led"></WINDOW>)",
    R"(<WINDOW class="Canvas" text="canvas" x="320" y="530" width="100" height="50"></WINDOW>)",
    R"(<WINDOW class="Multiball" text="balls" x="50" y="0" width="120" height="120" zoom="1"></WINDOW>)",
    R"(<WINDOW class="MultiSlider" text="sliders" x="510" y="0" width="160" height="120"></WINDOW>)",
    R"(<WINDOW class="RingArea" text="ring" x="680" y="0" width="120" height="120"></WINDOW>)",
    R"(<WINDOW class="Pads" text="pads" x="180" y="0" width="120" height="120" row="4" column="4" label="2"></WINDOW>)",
    R"(<WINDOW class="Switches" text="switches" x="310" y="0" width="100" height="100" row="3" column="3"></WINDOW>)",
    R"(<WINDOW class="CustomButton" text="button" x="810" y="130" width="60" height="60"></WINDOW>)",
    R"(<WINDOW class="Breakpoint" text="curve" x="360" y="200" width="210" height="210" zoom="1"></WINDOW>)",
    R"(<WINDOW class="StepSlider" text="slides" x="200" y="420" width="192" height="100"></WINDOW>)",
    R"(<WINDOW class="StepSwitch" text="steps" x="0" y="420" width="192" height="48"></WINDOW>)",
    R"(<WINDOW class="StepNote" text="notes" x="400" y="420" width="400" height="60"></WINDOW>)",
    R"(<WINDOW class="Monitor" text="monitor" x="580" y="220" width="100" height="40"></WINDOW>)",
    R"(<WINDOW class="SurfaceLCD" text="lcd" x="310" y="130" width="400" height="60" font="tahoma,12,0"></WINDOW>)",
    R"(<WINDOW class="Leds" text="leds" x="420" y="0" width="80" height="80" row="2" column="4"></WINDOW>)",
    R"(<WINDOW class="SignalScope" text="scope" x="810" y="0" width="100" height="60"></WINDOW>)",
    R"(<WINDOW class="Gesture" text="gesture" x="0" y="530" width="200" height="200" constrained="1"></WINDOW>)",
};

// Runs every bound row through its control; SetUp adds a Fader neighbour that no edit may change.
class InspectorRowsTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        // A neighbour whose bytes no edit may touch.
        neighbour =
            Add(R"(<WINDOW class="Fader" text="neighbour" x="500" y="500" width="40" height="120" zoom="1"></WINDOW>)");
    }

    // Collects, depth-first, every descendant of the frame that carries a parameter binding. A
    // null frame gives an empty list.
    std::vector<WINDOW*> Bound(WINDOW* frame)
    {
        std::vector<WINDOW*> out;
        std::function<void(WINDOW*)> walk = [&](WINDOW* w) {
            for (WINDOW* c = w->first; c; c = c->next) {
                if (ParamBinding_Get(c)) out.push_back(c);
                walk(c);
            }
        };
        if (frame) walk(frame);
        return out;
    }

    // One committed edit: an entry, the neighbour untouched, undo and redo byte for byte.
    void ExpectOneEdit(const std::string& before, u32 count, const std::string& neighbourBefore)
    {
        // Exactly one new undo entry, labelled "Edit Property". The project bytes must differ, and
        // the neighbour's XML must be unchanged.
        ASSERT_EQ(UndoCount(), count + 1);
        EXPECT_STREQ(Undo_TopUndo(&Editor_Document.history)->label.text, "Edit Property");
        std::string after = ProjectText();
        EXPECT_TRUE(after != before);
        EXPECT_TRUE(WindowXml(Object_Cast(neighbour)) == neighbourBefore);
        // Undo must give back the exact bytes from before, and redo the exact bytes from after, so
        // the round trip is byte for byte.
        ASSERT_TRUE(Editor_Undo(&Editor_Document));
        EXPECT_TRUE(ProjectText() == before);
        ASSERT_TRUE(Editor_Redo(&Editor_Document));
        EXPECT_TRUE(ProjectText() == after);
    }

    // Used for refused or cancelled input: the undo count and the project text must stay as they
    // were.
    void ExpectNothing(const std::string& before, u32 count)
    {
        EXPECT_EQ(UndoCount(), count);
        EXPECT_TRUE(ProjectText() == before);
    }

    // Drives one bound control; returns how many actions it made.
    void Drive(WINDOW* object, int page, WINDOW* control);

    WINDOW* neighbour = nullptr;
};

// Reads the i32 at the binding's index, or 0 when there is no value or the index is out of range.
// For example, with count 2, index 1 reads the second element and index 2 gives 0.
i32 Element(PARAM_BINDING* b)
{
    return b->value && b->index < b->count ? static_cast<const i32*>(b->value)[b->index] : 0;
}

// Picks a driver by control class first (checkbox, combo, colour), then by binding kind. The
// colour and combo cases therefore run before any check of an expression tag or a number kind.
void InspectorRowsTest::Drive(WINDOW* object, int page, WINDOW* control)
{
    const u32 id = control->id;
    // Each call looks the control up again by id, so every step works on whatever window holds
    // that id after the previous commit.
    auto current = [&]() { return Control(object, page, id); };
    auto binding = [&]() { return ParamBinding_Get(current()); };
    const std::string neighbourBefore = WindowXml(Object_Cast(neighbour));
    PARAM_BINDING* b = binding();
    const std::string cls = Inspector_ClassName(control);
    // The trace shows the control id as its four raw bytes, which are the characters of the id as
    // written in FOURCC.
    SCOPED_TRACE(cls + " " + std::string(reinterpret_cast<const char*>(&id), 4) + " kind " + std::to_string(b->kind));
    if (cls == "CHECKBOX") {
        // Two rounds, each flipping the current state, so both ticking and unticking must commit
        // one edit.
        for (int round = 0; round < 2; round++) {
            int on = Checkbox_GetCheck(current()) ? 0 : 1;
            std::string before = ProjectText();
            u32 n = UndoCount();
            Check(current(), on);
            ExpectOneEdit(before, n, neighbourBefore);
            EXPECT_EQ(Checkbox_GetCheck(current()), on);
            // For a flags binding, the masked bit in the bound word must follow the box.
            if (binding()->kind == PARAM_FLAGS)
                EXPECT_EQ((*static_cast<u32*>(binding()->value) & binding()->mask) != 0, on != 0);
        }
        return;
    }
    if (cls == "COMBO") {
        // Items by place: image items have no text, project images share their data.
        auto nth = [&](size_t i) {
            COMBOITEM* it = Combo_GetFirstItem(current());
            while (it && i--) it = ComboItem_GetNext(it);
            return it;
        };
        std::vector<size_t> places;
        // Only items whose data is not negative are chosen; items with negative data are skipped.
        for (size_t i = 0; COMBOITEM* it = nth(i); i++)
            if (i64(it->data) >= 0) places.push_back(i);
        for (size_t place : places) {
            std::string before = ProjectText();
            u32 n = UndoCount();
            COMBOITEM* item = nth(place);
            const std::string t = item->text.text;
            ComboItem_Select(item);
            Notify(current(), MSG_ITEM_SELECTED, long(item), long(item->data));
            // Choosing the value the object already holds may leave the bytes unchanged; then at
            // most one entry is allowed and no edit is checked.
            if (ProjectText() == before) {
                // Choosing what the object holds already may write the same value.
                EXPECT_LE(UndoCount(), n + 1);
                continue;
            }
            ExpectOneEdit(before, n, neighbourBefore);
            EXPECT_EQ(std::string(current()->text.text), t);
        }
        return;
    }
    if (cls == "RGBCOLOR") {
        std::string before = ProjectText();
        u32 n = UndoCount();
        // Keeps the stored element so the cancel can be checked against it.
        i32 stored = Element(b);
        // A position change writes only the binding's shadow value. A cancel puts the stored value
        // back, and nothing reaches the history or the bytes.
        Notify(current(), MSG_POS_CHANGED, 0x123456);
        EXPECT_EQ(b->shadow[b->index], 0x123456);
        Notify(current(), MSG_CHANGE_CANCEL);
        EXPECT_EQ(b->shadow[b->index], stored);
        ExpectNothing(before, n);
        // The same change followed by MSG_CHANGE_END commits: the bound element, the control and
        // the project all take the new colour.
        Notify(current(), MSG_POS_CHANGED, 0x123456);
        Notify(current(), MSG_CHANGE_END);
        EXPECT_EQ(Element(binding()), 0x123456);
        EXPECT_EQ(i32(RGBColor_GetValue(current())), 0x123456);
        ExpectOneEdit(before, n, neighbourBefore);
        return;
    }
    // For expression records, the incomplete "x*" is only typed, never ended. The field's style
    // changes but nothing is written; then "x*2" commits into the VARIABLE record.
    if (b->kind == PARAM_CUSTOM && b->tag == FOURCC("exp ")) {
        VARIABLE* record = static_cast<VARIABLE*>(b->value);
        std::string before = ProjectText();
        u32 n = UndoCount();
        TextField_SetText(current(), "x*");
        Notify(current(), MSG_TEXT_CHANGED, long("x*"));
        EXPECT_EQ(Window_GetStyle(current()) & 0xFFFFFF, 0x7F2C2Cu);
        ExpectNothing(before, n);
        Commit(current(), "x*2");
        EXPECT_STREQ(record->expression.text, "x*2");
        EXPECT_EQ(FieldText(current()), "x*2");
        ExpectOneEdit(before, n, neighbourBefore);
        return;
    }
    if (cls == "TEXTFIELD" && b->kind == PARAM_INTS) {
        // Bounds are taken from the binding. lo and hi are kept, lo-1 and hi+1 are clamped, and
        // "abc" and "1e5" are refused. For example, with bounds 0..127 the text "128" writes 127
        // and the hint reads "0..127: 127 written".
        const i32 lo = b->minimum, hi = b->maximum;
        struct CASE {
            std::string text;
            bool refused;
            i32 expected;
        } cases[] = {{std::to_string(lo), false, lo},
                     {std::to_string(hi), false, hi},
                     {std::to_string(lo - 1), false, lo},
                     {std::to_string(hi + 1), false, hi},
                     {"abc", true, 0},
                     {"1e5", true, 0}};
        for (const CASE& k : cases) {
            SCOPED_TRACE(k.text);
            std::string before = ProjectText();
            u32 n = UndoCount();
            i32 old = Element(binding());
            Commit(current(), k.text.c_str());
            if (k.refused) {
                ExpectNothing(before, n);
                // A refused number restores the old value's text in the field and marks the field
                // refused.
                EXPECT_EQ(FieldText(current()), std::to_string(old));
                EXPECT_TRUE(Inspector_IsRefused(current()));
                EXPECT_EQ(Hint(), "Not a number");
                continue;
            }
            EXPECT_EQ(Element(binding()), k.expected);
            EXPECT_EQ(FieldText(current()), std::to_string(k.expected));
            // Writing a value equal to the current one may leave the bytes alone, so the single
            // edit is checked only when they changed.
            if (ProjectText() != before) ExpectOneEdit(before, n, neighbourBefore);
            // The clamp hint is expected only when the typed text differs from the value written.
            if (k.text != std::to_string(k.expected))
                EXPECT_EQ(Hint(), std::to_string(lo) + ".." + std::to_string(hi) + ": " + std::to_string(k.expected) +
                                      " written");
        }
        return;
    }
    if (cls == "TEXTFIELD" && b->kind == PARAM_FLOATS) {
        const float lo = b->fminimum, hi = b->fmaximum;
        // A maximum of 1e30 or more counts as unbounded. A bounded row expects "5" to be written
        // as its maximum; an unbounded one must keep -7.5 as typed.
        const bool bounded = hi < 1e30f;
        struct CASE {
            std::string text;
            bool refused;
            float expected;
        } cases[] = {{"0.25", false, 0.25f}, {bounded ? "5" : "-7.5", false, bounded ? hi : -7.5f}, {"abc", true, 0}};
        for (const CASE& k : cases) {
            SCOPED_TRACE(k.text);
            std::string before = ProjectText();
            u32 n = UndoCount();
            Commit(current(), k.text.c_str());
            if (k.refused) {
                ExpectNothing(before, n);
                EXPECT_EQ(Hint(), "Not a number");
                continue;
            }
            EXPECT_EQ(static_cast<const float*>(binding()->value)[binding()->index], k.expected);
            // Checks the case table itself: every expected value must lie at or above the row's
            // minimum.
            EXPECT_GE(k.expected, lo);
            if (ProjectText() != before) ExpectOneEdit(before, n, neighbourBefore);
        }
        return;
    }
    if ((cls == "TEXTFIELD" || cls == "TEXTAREA") && b->kind == PARAM_TEXT) {
        const string* value = static_cast<const string*>(b->value);
        // The longest text fills the bound string up to its capacity less one, the room left after
        // the terminator.
        std::string longest(value->capacity - 1, 'w');
        // Quotes and a backslash must survive the commit, the field and the undo round trip
        // unchanged.
        for (std::string text : {std::string("say \"hi\""), std::string("back\\slash"), longest}) {
            std::string before = ProjectText();
            u32 n = UndoCount();
            Commit(current(), text.c_str());
            EXPECT_EQ(Str(static_cast<const string*>(binding()->value)), text);
            EXPECT_EQ(FieldText(current()), text);
            ExpectOneEdit(before, n, neighbourBefore);
        }
        return;
    }
    if (cls == "TEXTFIELD" && control->id == INSPECTOR_FONT_SIZE_ID) {
        // The bundle has no 8, 15 or 17 point font: those sizes are refused too.
        for (const char* text : {"9", "24", "30", "abc", "", "1e5", "8", "15"}) {
            SCOPED_TRACE(text);
            std::string before = ProjectText();
            u32 n = UndoCount();
            Commit(current(), text);
            // Non-numeric, empty and exponent texts are refused with "Not a number" before any
            // font lookup.
            if (!std::strcmp(text, "abc") || !*text || !std::strcmp(text, "1e5")) {
                ExpectNothing(before, n);
                EXPECT_EQ(Hint(), "Not a number");
                continue;
            }
            // 8 and 15 parse as numbers but are refused with "No font at 8pt" or "No font at
            // 15pt".
            if (!std::strcmp(text, "8") || !std::strcmp(text, "15")) {
                ExpectNothing(before, n);
                EXPECT_EQ(Hint(), std::string("No font at ") + text + "pt");
                continue;
            }
            RESOURCE_ENTRY* font = Window_GetFont(object);
            ASSERT_NE(font, nullptr);
            // 9 and 24 are written as typed, while 30 is expected to come back as 24 in both the
            // object's font request and the field.
            i32 expected = std::strcmp(text, "30") ? std::atoi(text) : 24;
            EXPECT_EQ(i32(font->request.size), expected);
            EXPECT_EQ(FieldText(current()), std::to_string(expected));
            if (ProjectText() != before) ExpectOneEdit(before, n, neighbourBefore);
        }
        return;
    }
    // The menu's item editor has its own test.
    EXPECT_TRUE(Inspector_IsClass(object, "TavikMenu")) << cls;
}

TEST_F(InspectorRowsTest, EveryRowCommitsUndoesAndRefuses)
{
    // Bound controls per kind and page.
    const std::map<std::string, std::pair<int, int>> counts = {
        {"Fader", {6, 8}},       {"Knob", {8, 8}},          {"Range", {4, 9}},       {"Text", {6, 0}},
        {"Container", {4, 0}},   {"TavikMenu", {11, 0}},    {"Image", {2, 0}},       {"Canvas", {0, 3}},
        {"Multiball", {9, 18}},  {"MultiSlider", {8, 7}},   {"RingArea", {4, 6}},    {"Pads", {13, 6}},
        {"Switches", {14, 2}},   {"CustomButton", {10, 2}}, {"Breakpoint", {7, 12}}, {"StepSlider", {6, 3}},
        {"StepSwitch", {12, 2}}, {"StepNote", {15, 2}},     {"Monitor", {8, 0}},     {"SurfaceLCD", {6, 0}},
        {"Leds", {13, 0}},       {"SignalScope", {4, 3}},   {"Gesture", {2, 7}},
    };
    for (const char* element : KindElements) {
        WINDOW* object = Add(element);
        ASSERT_NE(object, nullptr) << element;
        const std::string cls = Inspector_ClassName(object);
        SCOPED_TRACE(cls);
        Select({object});
        auto expected = counts.find(cls);
        ASSERT_NE(expected, counts.end());
        for (int page = 0; page < 2; page++) {
            std::vector<WINDOW*> bound = Bound(FrameOf(object, page));
            EXPECT_EQ(int(bound.size()), page ? expected->second.second : expected->second.first) << "page " << page;
            // Ids are copied first because driving a control may replace the windows in the list;
            // each control is looked up again by id before it is driven.
            std::vector<u32> ids;
            for (WINDOW* c : bound) ids.push_back(c->id);
            for (u32 id : ids) {
                WINDOW* c = Control(object, page, id);
                // Rows that are hidden or not live in the frame are counted but not driven.
                if (!Inspector_ControlLive(c, FrameOf(object, page))) continue;
                Undo_Clear(&Editor_Document.history, 0); // room for a combo of many items
                Drive(object, page, c);
            }
        }
        // Deselects the object and empties the history so each kind starts from a clean state.
        Select({});
        Undo_Clear(&Editor_Document.history, 0);
    }
}

// Every binding must target its object. An expression binding must point at one of the object's
// own variable records, and any other binding must name an attribute of the object's class.
TEST_F(InspectorRowsTest, BindingsAgreeWithTheClasses)
{
    for (const char* element : KindElements) {
        WINDOW* object = Add(element);
        OBJECT* o = Object_Cast(object);
        SCOPED_TRACE(Inspector_ClassName(object));
        Select({object});
        for (int page = 0; page < 2; page++)
            for (WINDOW* c : Bound(FrameOf(object, page))) {
                PARAM_BINDING* b = ParamBinding_Get(c);
                EXPECT_EQ(b->target, object);
                if (b->kind == PARAM_CUSTOM) {
                    if (b->tag != FOURCC("exp ")) continue;
                    auto* record = static_cast<VARIABLE*>(b->value);
                    bool defined = false;
                    for (VARIABLE* v = o->variables.first; v; v = v->next) defined = defined || v == record;
                    EXPECT_TRUE(defined) << record->name.text;
                    continue;
                }
                // "send" is skipped because it is a common attribute of every object.
                if (!std::strcmp(b->name.text, "send")) continue; // a common attribute of every object
                ATTRIBUTE* found = nullptr;
                for (ATTRIBUTE* a = Object_GetAttributes(o)->first; a; a = a->next)
                    if (!std::strcmp(a->text, b->name.text)) found = a;
                ASSERT_NE(found, nullptr) << b->name.text;
                // The attribute must hold at least as many elements as the binding covers, and an
                // integer binding's bounds must lie within the attribute's range.
                EXPECT_GE(found->count, b->count) << b->name.text;
                if (b->kind == PARAM_INTS) {
                    EXPECT_GE(b->minimum, found->imin) << b->name.text;
                    EXPECT_LE(b->maximum, found->imax) << b->name.text;
                }
            }
        Select({});
    }
}

} // namespace
