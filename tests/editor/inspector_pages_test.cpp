// The pages whose rows follow their values, one table per kind (values →
// shown rows), and what each kind does of its own: shared flag bits, the
// order of the decorations, kept selections and hints, the hand-made
// Gesture layout, rows that bind only what their kind defines, and image
// combos that select the object's image by name on every fill.
#include <cstring>

#include "controls/checkbox.h"
#include "controls/combo.h"
#include "controls/rgb_color.h"
#include "editor/edit_commit.h"
#include "objects/step_sequencer.h"
#include "objects/surface_lcd.h"
#include "render/bitmap_font.h"
#include "render/gfx.h"
#include "runtime/attribute.h"
#include "runtime/project_resource.h"
#include "tests/editor/inspector_fixture.h"

namespace {

class InspectorPagesTest : public InspectorTest {
protected:
    WINDOW* Make(const char* cls, const std::string& attributes)
    {
        return Add("<WINDOW class=\"" + std::string(cls) +
                   "\" text=\"o\" x=\"0\" y=\"0\" width=\"120\" height=\"120\" " + attributes + "></WINDOW>");
    }
    // The control with the id on either page of the object.
    WINDOW* Find(WINDOW* object, const char* id, int* page = nullptr)
    {
        for (int p = 0; p < 2; p++)
            if (WINDOW* c = Control(object, p, Inspector_Id(id))) {
                if (page) *page = p;
                return c;
            }
        return nullptr;
    }
    bool Shown(WINDOW* object, const char* id)
    {
        int page = 0;
        WINDOW* c = Find(object, id, &page);
        return c && Inspector_ControlLive(c, FrameOf(object, page));
    }
    void SetInt(WINDOW* object, const char* name, i32 value)
    {
        SCRIPT_VALUE v;
        Parser_InitValue(&v);
        Parser_SetInt(&v, value);
        ASSERT_TRUE(Object_SetAttributeValue(Object_Cast(object), name, &v, 1)) << name;
    }
    std::string Top() { return UndoCount() ? Undo_TopUndo(&Editor_Document.history)->redo.text : ""; }
};

struct VISIBILITY {
    const char* cls;
    const char* attributes;
    std::vector<const char*> shown, hidden;
};

TEST_F(InspectorPagesTest, RowVisibilityOneTablePerKind)
{
    const VISIBILITY cases[] = {
        // Multiball: style, ephemere.
        {"Multiball", R"(style="0" ephemere="0")", {"jcum"}, {"bitm", "jphn"}},
        {"Multiball", R"(style="1" ephemere="0")", {"bitm", "jcum"}, {"jphn"}},
        {"Multiball", R"(style="2" ephemere="1")", {"bitm", "jphn"}, {"jcum"}},
        // MultiSlider: multicolor.
        {"MultiSlider", R"(multicolor="0")", {"rgb0"}, {}},
        {"MultiSlider", R"(multicolor="1")", {}, {"rgb0"}},
        // RingArea: style.
        {"RingArea", R"(style="0")", {}, {"bitm"}},
        {"RingArea", R"(style="1")", {"bitm"}, {}},
        // Pads and Switches: style × multicolor.
        {"Pads", R"(style="0" multicolor="0")", {"rgb0", "rgb1"}, {"biof", "bion"}},
        {"Pads", R"(style="0" multicolor="1")", {"rgb1"}, {"biof", "bion", "rgb0"}},
        {"Pads", R"(style="1" multicolor="0")", {"biof", "bion"}, {"rgb0", "rgb1"}},
        {"Pads", R"(style="2" multicolor="0")", {"biof", "bion", "rgb0", "rgb1"}, {}},
        {"Pads", R"(style="2" multicolor="1")", {"biof", "bion", "rgb1"}, {"rgb0"}},
        {"Switches", R"(style="0" multicolor="0")", {"rgb0", "rgb1"}, {"biof", "bion"}},
        {"Switches", R"(style="0" multicolor="1")", {"rgb1"}, {"biof", "bion", "rgb0"}},
        {"Switches", R"(style="1" multicolor="1")", {"biof", "bion"}, {"rgb0", "rgb1"}},
        {"Switches", R"(style="2" multicolor="0")", {"biof", "bion", "rgb0", "rgb1"}, {}},
        // Leds: style × multicolor → bitmap rows, colour rows, BarGraph, Transparent.
        {"Leds", R"(style="0" multicolor="0")", {"rgb0", "rgb1", "jbar", "jtra"}, {"biof", "bion"}},
        {"Leds", R"(style="1" multicolor="0")", {"biof", "bion", "jbar"}, {"rgb0", "rgb1", "jtra"}},
        {"Leds", R"(style="2" multicolor="0")", {"biof", "bion", "rgb0", "rgb1", "jbar"}, {"jtra"}},
        {"Leds", R"(style="0" multicolor="1")", {"jtra"}, {"rgb0", "rgb1", "jbar", "biof"}},
        {"Leds", R"(style="2" multicolor="1")", {"biof", "bion"}, {"rgb0", "rgb1", "jbar", "jtra"}},
        // CustomButton: decoration 0 or other → text field.
        {"CustomButton", R"(bitmap="0,0")", {"laof", "laon"}, {}},
        {"CustomButton", R"(bitmap="3,0")", {"laon"}, {"laof"}},
        {"CustomButton", R"(bitmap="0,41")", {"laof"}, {"laon"}},
        // StepSwitch and StepNote: the rows of their own kind.
        {"StepSwitch", "", {"valu", "cloc", "step", "jrow", "div ", "leng"}, {"targ", "pitc", "velo", "chan"}},
        {"StepNote", "", {"targ", "pitc", "velo", "chan", "cloc", "jrow"}, {"valu"}},
        // Gesture: constrained → boundary fields enabled.
        {"Gesture", R"(constrained="0")", {"cons", "acce"}, {"minx", "maxx", "miny", "maxy"}},
        {"Gesture", R"(constrained="1")", {"cons", "minx", "maxx", "miny", "maxy"}, {}},
    };
    for (const VISIBILITY& v : cases) {
        SCOPED_TRACE(std::string(v.cls) + " " + v.attributes);
        WINDOW* o = Make(v.cls, v.attributes);
        ASSERT_NE(o, nullptr);
        Select({o});
        for (const char* id : v.shown) EXPECT_TRUE(Shown(o, id)) << id;
        for (const char* id : v.hidden) {
            EXPECT_NE(Find(o, id), nullptr) << id;
            EXPECT_FALSE(Shown(o, id)) << id;
        }
        Select({});
    }
}

// The step sequencers show 12 and 15 of their 16 rows; the scroll height counts all.
TEST_F(InspectorPagesTest, StepSwitchShowsTwelveRowsAndStepNoteFifteen)
{
    i32 heights[2] = {};
    const char* kinds[] = {"StepSwitch", "StepNote"};
    for (int k = 0; k < 2; k++) {
        WINDOW* o = Make(kinds[k], "");
        Select({o});
        WINDOW* stack = FrameOf(o, 0)->first;
        int rows = 0, shown = 0;
        for (WINDOW* r = stack->first; r; r = r->next, rows++)
            if (r->flags & WINDOW_VISIBLE) shown++;
        EXPECT_EQ(rows, 16);
        EXPECT_EQ(shown, k ? 15 : 12);
        heights[k] = FrameOf(o, 0)->contentHeight;
        Select({});
    }
    EXPECT_EQ(heights[0], heights[1]);
}

// Committing "60+x" in "pitch =" with both kinds selected changes the
// StepNote only: the StepSwitch's pitch row is hidden and unbound.
TEST_F(InspectorPagesTest, PitchOnAStepNoteLeavesTheStepSwitchAndTheRoot)
{
    WINDOW* sw = Make("StepSwitch", "");
    WINDOW* note = Make("StepNote", "");
    Select({note, sw});
    for (const char* id : {"targ", "pitc", "chan", "velo"}) EXPECT_EQ(ParamBinding_Get(Find(sw, id)), nullptr) << id;
    EXPECT_NE(ParamBinding_Get(Find(sw, "valu")), nullptr);
    const std::string switchBefore = WindowXml(Object_Cast(sw));
    const std::string rootBefore = WindowXml(Object_Cast(iface));
    Commit(Find(note, "pitc"), "60+x");
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_STREQ(static_cast<STEPSEQUENCER*>(note)->pitch.expression.text, "60+x");
    EXPECT_TRUE(WindowXml(Object_Cast(sw)) == switchBefore);
    std::string root = WindowXml(Object_Cast(iface));
    // The root's own tag is unchanged: only the StepNote's record differs below it.
    EXPECT_EQ(root.substr(0, root.find('>')), rootBefore.substr(0, rootBefore.find('>')));
    EXPECT_EQ(Top().find("StepSwitch"), std::string::npos) << Top();
}

TEST_F(InspectorPagesTest, MultiballLabelAndNumbersShareOneWord)
{
    WINDOW* o = Make("Multiball", R"(zoom="1")");
    Select({o});
    Check(Find(o, "jlab"), 1);
    Check(Find(o, "jlnb"), 1);
    EXPECT_EQ(Attribute(o, "label"), "3");
    Check(Find(o, "jlab"), 0);
    EXPECT_EQ(Attribute(o, "label"), "2");
    // Choosing a style shows the image row after the refresh.
    EXPECT_FALSE(Shown(o, "bitm"));
    Choose(Find(o, "styl"), "Bitmap");
    EXPECT_TRUE(Shown(o, "bitm"));
}

TEST_F(InspectorPagesTest, RingAreaLabelTwoTicksToThree)
{
    WINDOW* o = Make("RingArea", R"(label="2")");
    Select({o});
    EXPECT_FALSE(Checkbox_GetCheck(Find(o, "jlab")));
    Check(Find(o, "jlab"), 1);
    EXPECT_EQ(Attribute(o, "label"), "3");
}

TEST_F(InspectorPagesTest, CustomButtonDecorationsAndColours)
{
    WINDOW* o = Make("CustomButton", "");
    Select({o});
    WINDOW* combo = Find(o, "stof");
    std::vector<i64> order;
    for (COMBOITEM* it = Combo_GetFirstItem(combo); it; it = ComboItem_GetNext(it)) order.push_back(i64(it->data));
    ASSERT_EQ(order.size(), 42u);
    EXPECT_EQ(order[8], 8);
    EXPECT_EQ(order[9], 10);
    EXPECT_EQ(order[10], 9);
    EXPECT_EQ(order[41], 41);
    // Mirrored icons carry their drawing flags.
    COMBOITEM* ten = Combo_FindItemByData(combo, 10);
    EXPECT_EQ(ten->pictureFlags, 1u);
    // An off-colour edit writes one value and leaves the on colour.
    const std::string on = Attribute(o, "color").substr(Attribute(o, "color").find(','));
    Notify(Find(o, "rgb0"), MSG_POS_CHANGED, 0x102030);
    Notify(Find(o, "rgb0"), MSG_CHANGE_END);
    EXPECT_NE(Top().find("color=\"1056816\""), std::string::npos) << Top();
    EXPECT_EQ(Attribute(o, "color"), "1056816" + on);
    // A decoration hides its state's text field.
    Choose(Find(o, "stof"), "");
    ComboItem_Select(Combo_FindItemByData(Find(o, "ston"), 5));
    Notify(Find(o, "ston"), MSG_ITEM_SELECTED, long(Combo_FindItemByData(Find(o, "ston"), 5)), 5);
    EXPECT_EQ(Attribute(o, "bitmap"), "0,5");
    EXPECT_TRUE(Shown(o, "laof"));
    EXPECT_FALSE(Shown(o, "laon"));
}

TEST_F(InspectorPagesTest, BreakpointSuperSpringKeepsTheHint)
{
    WINDOW* o = Make("Breakpoint", R"(zoom="1" physic="1")");
    Select({o});
    WINDOW* physics = Find(o, "jphy");
    EXPECT_STREQ(physics->hint.text, "Interpolate towards new value");
    Choose(physics, "Super-Spring");
    EXPECT_EQ(Attribute(o, "physic"), "3");
    EXPECT_STREQ(Find(o, "jphy")->text.text, "Super-Spring");
    EXPECT_STREQ(Find(o, "jphy")->hint.text, "Interpolate towards new value");
    // Both swatches say "Off state", as written.
    EXPECT_STREQ(Find(o, "rgb0")->hint.text, "Color of the object in Off state");
    EXPECT_STREQ(Find(o, "rgb1")->hint.text, "Color of the object in Off state");
}

// A value no item carries keeps the combo's selection.
TEST_F(InspectorPagesTest, UnknownValuesKeepTheSelection)
{
    for (const char* cls : {"StepSlider", "StepSwitch", "StepNote"}) {
        SCOPED_TRACE(cls);
        WINDOW* o = Make(cls, R"(div="16")");
        Select({o});
        EXPECT_STREQ(Find(o, "div ")->text.text, "1/16");
        SetInt(o, "div", 5);
        Inspector_Refresh();
        EXPECT_STREQ(Find(o, "div ")->text.text, "1/16");
        Select({});
    }
    WINDOW* lcd = Make("SurfaceLCD", R"(target="2" display="1")");
    Select({lcd});
    EXPECT_STREQ(Find(lcd, "lcdt")->text.text, "MIDI 2");
    EXPECT_STREQ(Find(lcd, "cdis")->hint.text, "Display timecode");
    static_cast<MACKIEDISPLAY*>(lcd)->target = 9;
    Inspector_Refresh();
    EXPECT_STREQ(Find(lcd, "lcdt")->text.text, "MIDI 2");
    // The hint's text as written.
    Choose(Find(lcd, "cdis"), "Assignment");
    EXPECT_STREQ(Find(lcd, "cdis")->hint.text, "Display current control surface assignement mode");
}

TEST_F(InspectorPagesTest, GestureIsLaidOutFromTheLineHeight)
{
    WINDOW* o = Make("Gesture", "");
    Select({o});
    RESOURCE_ENTRY* font = Window_GetDefaultFont();
    ASSERT_NE(font, nullptr);
    const i32 h = Font_GetLineHeight(&Gfx_Driver, static_cast<const BITMAPFONT*>(font->data));
    WINDOW* axis = Find(o, "axis");
    EXPECT_EQ(axis->rect.y, 2 * h + 22);
    EXPECT_EQ(axis->rect.height, h + 5);
    EXPECT_EQ(Find(o, "rgb0")->rect.y, h + 6);
    EXPECT_EQ(Find(o, "rgb0")->rect.width, h + 5);
    // Two decimals whatever was typed.
    Commit(Find(o, "acce"), "0.126");
    EXPECT_EQ(FieldText(Find(o, "acce")), "0.13");
    // Without a default font the controls are 5 pixels high.
    Window_Globals.defaultFont = nullptr;
    WINDOW* frame = Window_Create("FRAME", "", holder, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 300, 300, 0));
    Gesture_UpdateBehaviorInspector(frame, Editor_GetHandle(o), 1);
    Window_Globals.defaultFont = font;
    EXPECT_EQ(Window_FindById(frame, FOURCC("axis"))->rect.y, 22);
    EXPECT_EQ(Window_FindById(frame, FOURCC("axis"))->rect.height, 5);
    Window_Destroy(frame);
}

// With a Fader and Leds selected, "jsva" is a checkbox on the one and an
// expression field on the other: ticking it changes only the Fader.
TEST_F(InspectorPagesTest, FaderAndLedsShareAnIdOfAnotherClass)
{
    WINDOW* f = Add(R"(<WINDOW class="Fader" text="f" x="0" y="0" width="40" height="120" zoom="1"></WINDOW>)");
    WINDOW* l = Make("Leds", "");
    Select({f, l});
    const std::string leds = WindowXml(Object_Cast(l));
    Check(Find(f, "jsva"), 1);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Attribute(f, "value"), "1");
    EXPECT_TRUE(WindowXml(Object_Cast(l)) == leds);
}

// The image combos select the object's image by name on every fill.
TEST_F(InspectorPagesTest, ImageCombosFollowTheNameOnEveryFill)
{
    for (const char* name : {"img1", "img2"}) {
        cstring<64> n;
        n.Assign(name);
        ASSERT_NE(ProjectResource_Set(&engine->resourceSource, &n, 0, 0, "", 0), nullptr);
    }
    struct IMAGE_ROW {
        const char* cls;
        const char* id;
        const char* attribute;
    } rows[] = {
        {"Multiball", "bitm", "bitmap"}, {"RingArea", "bitm", "bitmap"},     {"Pads", "biof", "bitmap_off"},
        {"Pads", "bion", "bitmap_on"},   {"Switches", "biof", "bitmap_off"}, {"Switches", "bion", "bitmap_on"},
        {"Leds", "biof", "bitmap_off"},  {"Leds", "bion", "bitmap_on"},
    };
    for (const IMAGE_ROW& r : rows) {
        SCOPED_TRACE(std::string(r.cls) + " " + r.id);
        WINDOW* o = Make(r.cls, std::string("style=\"1\" ") + r.attribute + "=\"img2\"");
        Select({o});
        EXPECT_STREQ(Find(o, r.id)->text.text, "img2");
        Choose(Find(o, r.id), "img1");
        EXPECT_EQ(Attribute(o, r.attribute), "'img1'");
        EXPECT_STREQ(Find(o, r.id)->text.text, "img1");
        ASSERT_TRUE(Editor_Undo(&Editor_Document));
        EXPECT_STREQ(Find(o, r.id)->text.text, "img2");
        Select({});
    }
}

} // namespace
