#include "objects/container.h"
#include "objects/image.h"
#include "objects/leds.h"
#include "objects/menu.h"
#include "objects/monitor.h"
#include "objects/object_class.h"
#include "objects/pads.h"
#include "objects/signal_scope.h"
#include "objects/surface_lcd.h"
#include "objects/switches.h"
#include "objects/text_object.h"
#include "tests/objects/object_fixture.h"

namespace {

// Every class of this set in one page: read, run, saved, read back and saved
// again gives the same bytes.
class LayoutRoundTripTest : public ObjectTest {
protected:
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
    std::string Page()
    {
        std::string out;
        for (WINDOW* w = Parent()->first; w; w = w->next)
            if (OBJECT* o = Object_Cast(w)) out += WindowXml(o);
        return out;
    }
};

TEST_F(LayoutRoundTripTest, SavingAfterAReloadGivesTheSameBytes)
{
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
