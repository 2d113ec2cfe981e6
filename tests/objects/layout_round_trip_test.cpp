/*
 * Checks that a page of objects saves to the same bytes after a reload. Each test reads a project
 * string of WINDOW elements into the fixture's parent and runs a few frames. It then saves every
 * top-level object with WindowXml, clears the page, reads that text back and saves again before
 * comparing. LayoutRoundTripTest registers eleven classes in SetUp and unregisters them in reverse
 * order in TearDown. EveryClassRoundTripTest builds on it by also registering every class of the
 * engine's class table, so its setup calls the base first and its teardown calls the base last.
 */
#include <sstream>

#include "objects/breakpoint.h"
#include "objects/container.h"
#include "objects/gesture.h"
#include "objects/image.h"
#include "objects/leds.h"
#include "objects/menu.h"
#include "objects/monitor.h"
#include "objects/multiball.h"
#include "objects/multislider.h"
#include "objects/object_class.h"
#include "objects/pads.h"
#include "objects/ringarea.h"
#include "objects/signal_scope.h"
#include "objects/engine_classes.h"
#include "objects/surface_lcd.h"
#include "objects/switches.h"
#include "objects/text_object.h"
#include "tests/objects/object_fixture.h"

namespace {

// Every class of this set in one page: read, run, saved, read back and saved
// again gives the same bytes.
class LayoutRoundTripTest : public ObjectTest {
protected:
    // The base fixture is set up first, because every register call here is handed its engine.
    void SetUp() override
    {
        ObjectTest::SetUp();
        Pads_Register(engine);
        Switches_Register(engine);
        Leds_Register(engine);
        SignalScope_Register(engine);
        Container_Register(engine);
        Tab_Register(engine);
        MackieDisplay_Register(engine);
        Image_Register(engine);
        Monitor_Register(engine);
        Text_Register(engine);
        TavikMenu_Register(engine);
    }
    // Clear runs before any class is unregistered, so no object on the page outlives its class.
    // The unregister calls mirror the register order of SetUp.
    void TearDown() override
    {
        Clear();
        TavikMenu_Unregister();
        Text_Unregister();
        Monitor_Unregister();
        Image_Unregister();
        MackieDisplay_Unregister();
        Tab_Unregister();
        Container_Unregister();
        SignalScope_Unregister();
        Leds_Unregister();
        Switches_Unregister();
        Pads_Unregister();
        ObjectTest::TearDown();
    }
    // Walks only the parent's direct children and skips windows that Object_Cast rejects. Nested
    // windows reach the text only through their container's own XML, as the later check for
    // "inner" relies on.
    std::string Page()
    {
        std::string out;
        for (WINDOW* w = Parent()->first; w; w = w->next)
            if (OBJECT* o = Object_Cast(w)) out += WindowXml(o);
        return out;
    }
};

// The page runs three frames before each save, so values the objects change while running are part
// of both saves. A difference therefore means a saved attribute does not read back to the same
// state.
TEST_F(LayoutRoundTripTest, SavingAfterAReloadGivesTheSameBytes)
{
    // The Text and TavikMenu contents carry escaped quotes, and the menu has a comma inside
    // quotes, so the save has to escape them again the way they were read.
    const char* elements[] = {
        R"(<WINDOW class="Pads" text="pads" x="0" y="0" width="120" height="120" row="4" column="4" label="2" multicolor="1"></WINDOW>)",
        R"(<WINDOW class="Switches" text="switches" x="130" y="0" width="100" height="100" row="3" column="3" radio="1"></WINDOW>)",
        R"(<WINDOW class="Leds" text="leds" x="240" y="0" width="80" height="80" row="2" column="4" bargraph="1"></WINDOW>)",
        R"(<WINDOW class="SignalScope" text="scope" x="0" y="130" width="100" height="60" mode="1"></WINDOW>)",
        R"(<WINDOW class="Container" text="box" x="110" y="130" width="200" height="160" meta="1" color="255"></WINDOW>)",
        R"(<WINDOW class="SurfaceLCD" text="lcd" x="0" y="300" width="400" height="60" display="1" target="2"></WINDOW>)",
        R"(<WINDOW class="Image" text="picture" x="0" y="370" width="40" height="40" bitmap="object/led" resizeable="2"></WINDOW>)",
        R"(<WINDOW class="Monitor" text="monitor" x="50" y="370" width="100" height="40" unit="dB" precision="1"></WINDOW>)",
        R"(<WINDOW class="Text" text="label" x="160" y="370" width="100" height="30" content="a \"quoted\" text"></WINDOW>)",
        R"(<WINDOW class="TavikMenu" text="menu" x="270" y="370" width="100" height="30" content="one, \"t,wo\", three" scale="1"></WINDOW>)",
    };
    std::string project;
    for (const char* e : elements) project += e;
    ASSERT_TRUE(Read(project));
    int count = 0;
    for (WINDOW* w = Parent()->first; w; w = w->next) count++;
    ASSERT_EQ(count, 10);
    Frame(3);
    std::string first = Page();
    Clear();
    ASSERT_TRUE(Read(first));
    Frame(3);
    std::string second = Page();
    EXPECT_EQ(second, first);
}

} // namespace

namespace {

// The whole class table as the engine's start registers it: every class of
// the table in one page (tabs and a child inside the container), run, saved,
// read back and saved again gives the same bytes.
// The lines where two saved pages differ, for a readable failure.
std::string Differences(const std::string& a, const std::string& b)
{
    // Compares line by line and stops at the end of the shorter text, so lines present on only one
    // side are not listed. Equal lines are left out.
    std::istringstream sa(a), sb(b);
    std::string la, lb, out;
    while (std::getline(sa, la) && std::getline(sb, lb))
        if (la != lb) out += "first:  " + la + "\nsecond: " + lb + "\n";
    return out;
}

// Uses the base fixture's classes and also registers every class in the engine's table on top of
// them.
class EveryClassRoundTripTest : public LayoutRoundTripTest {
protected:
    void SetUp() override
    {
        LayoutRoundTripTest::SetUp();
        // A missing table fails setup. Table entries without a register function are skipped, and
        // the canvas builtins are registered only when the table provides them.
        const ENGINE_CLASSES* table = Objects_EngineClasses();
        ASSERT_NE(table, nullptr);
        for (u32 i = 0; i < table->classCount; i++)
            if (table->classes[i].registerClass) table->classes[i].registerClass(engine);
        if (table->registerCanvasBuiltins) table->registerCanvasBuiltins(engine);
    }
    // Clears the page first, then unregisters the five classes named here, and leaves the base
    // classes to the base teardown.
    void TearDown() override
    {
        Clear();
        Gesture_Unregister();
        Breakpoint_Unregister();
        RingArea_Unregister();
        MultiSlider_Unregister();
        Multiball_Unregister();
        LayoutRoundTripTest::TearDown();
    }
};

// The Container element is four adjacent string literals joined into one array entry. The array
// therefore holds 23 entries, and that is the count of top-level windows, since the Tabs and the
// inner Knob are the container's children.
TEST_F(EveryClassRoundTripTest, EveryClassOfTheTableSavesTheSameBytesAfterAReload)
{
    // zoom is given: its default 0 lies below the readable 1..50, so a page
    // saved with the default reads back as 1 (the same whole range shown).
    const char* elements[] = {
        R"(<WINDOW class="Fader" text="fader" x="0" y="0" width="40" height="120" grid="1" grid_steps="5" zoom="1"></WINDOW>)",
        R"(<WINDOW class="Multiball" text="balls" x="50" y="0" width="120" height="120" zoom="1"></WINDOW>)",
        R"(<WINDOW class="Pads" text="pads" x="180" y="0" width="120" height="120" row="4" column="4" label="2"></WINDOW>)",
        R"(<WINDOW class="Switches" text="switches" x="310" y="0" width="100" height="100" row="3" column="3"></WINDOW>)",
        R"(<WINDOW class="Leds" text="leds" x="420" y="0" width="80" height="80" row="2" column="4"></WINDOW>)",
        R"(<WINDOW class="MultiSlider" text="sliders" x="510" y="0" width="160" height="120"></WINDOW>)",
        R"(<WINDOW class="RingArea" text="ring" x="680" y="0" width="120" height="120"></WINDOW>)",
        R"(<WINDOW class="SignalScope" text="scope" x="810" y="0" width="100" height="60"></WINDOW>)",
        R"(<WINDOW class="Container" text="box" x="0" y="130" width="300" height="200" meta="1">)"
        R"(<WINDOW class="Tab" text="Tab 1" x="0" y="0" width="0" height="0">)"
        R"(<WINDOW class="Knob" text="inner" x="10" y="10" width="60" height="60"></WINDOW></WINDOW>)"
        R"(<WINDOW class="Tab" text="Tab 2" x="0" y="0" width="0" height="0"></WINDOW></WINDOW>)",
        R"(<WINDOW class="SurfaceLCD" text="lcd" x="310" y="130" width="400" height="60"></WINDOW>)",
        R"(<WINDOW class="Knob" text="knob" x="720" y="130" width="80" height="80"></WINDOW>)",
        R"(<WINDOW class="CustomButton" text="button" x="810" y="130" width="60" height="60"></WINDOW>)",
        R"(<WINDOW class="Range" text="range" x="880" y="130" width="40" height="160"></WINDOW>)",
        R"(<WINDOW class="Image" text="picture" x="310" y="200" width="40" height="40" bitmap="object/led"></WINDOW>)",
        R"(<WINDOW class="Breakpoint" text="curve" x="360" y="200" width="210" height="210" zoom="1"></WINDOW>)",
        R"(<WINDOW class="StepSwitch" text="steps" x="0" y="420" width="192" height="48"></WINDOW>)",
        R"(<WINDOW class="StepSlider" text="slides" x="200" y="420" width="192" height="100"></WINDOW>)",
        R"(<WINDOW class="StepNote" text="notes" x="400" y="420" width="400" height="60"></WINDOW>)",
        R"(<WINDOW class="Monitor" text="monitor" x="580" y="220" width="100" height="40"></WINDOW>)",
        R"(<WINDOW class="Text" text="label" x="690" y="220" width="100" height="30" content="a \"quoted\" text"></WINDOW>)",
        R"(<WINDOW class="Gesture" text="gesture" x="0" y="530" width="200" height="200"></WINDOW>)",
        R"(<WINDOW class="TavikMenu" text="menu" x="210" y="530" width="100" height="30" content="one, two"></WINDOW>)",
        R"(<WINDOW class="Canvas" text="canvas" x="320" y="530" width="100" height="50"></WINDOW>)",
    };
    // Derived from the array size, so adding an element keeps the count check right.
    const int expected = int(sizeof elements / sizeof elements[0]);
    std::string project;
    for (const char* e : elements) project += e;
    ASSERT_TRUE(Read(project));
    // Every element made an object of its own class.
    int count = 0;
    for (WINDOW* w = Parent()->first; w; w = w->next) {
        ASSERT_NE(Object_Cast(w), nullptr);
        count++;
    }
    ASSERT_EQ(count, expected);
    Frame(3);
    std::string first = Page();
    // The quoted "inner" matches the nested knob's text attribute, showing that the container's
    // saved XML carries its children.
    for (const char* name : {"Multiball", "StepNote", "Gesture", "Canvas", "Tab", "\"inner\""})
        EXPECT_NE(first.find(name), std::string::npos) << name;
    // Saved straight after the reload: the physics of the ring keeps moving
    // its values from frame to frame.
    Clear();
    // No frame runs between this read and the save.
    ASSERT_TRUE(Read(first));
    std::string second = Page();
    EXPECT_EQ(second, first) << Differences(first, second);
    // The reloaded page runs too.
    Frame(3);
}

} // namespace
