/*
 * Tests the Monitor and Text object classes. Each object is built from XML attributes and advanced
 * with Frame. It is then checked by its shown text, font size, flags and hit-test reply, and by
 * the calls a recording driver logs while it redraws. TearDown runs Clear before unregistering
 * both classes, so the objects go while their classes still exist.
 */
#include "objects/monitor.h"
#include "objects/object_class.h"
#include "objects/text_object.h"
#include "runtime/engine.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class MonitorTextTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Monitor_Register(engine);
        Text_Register(engine);
    }
    void TearDown() override
    {
        Clear();
        Text_Unregister();
        Monitor_Unregister();
        ObjectTest::TearDown();
    }
    // The text of the one glyph run a redraw draws, empty when none.
    static std::string DrawnText()
    {
        for (const std::string& line : RecordingDriver_Log())
            if (line.rfind("DrawGlyphRun(\"", 0) == 0) return line.substr(14, line.find('"', 14) - 14);
        return "";
    }
};

TEST_F(MonitorTextTest, MonitorShowsNameAndValue)
{
    struct CASE {
        const char* attributes;
        const char* expression;
        std::string shown;
    };
    // A shown value that starts with a newline is completed in the loop by putting the monitor's
    // scope text in front of it. The default shows the scope, a newline and the value with three
    // decimals. label off leaves only the value. A unit is appended to a list expression, and
    // value off shows nothing.
    const CASE cases[] = {
        {"", nullptr, "\n120.350"},
        {"label=\"0\"", nullptr, "120.350"},
        {"label=\"0\" precision=\"0\" unit=\"Hz\"", "{1,2,3}", "{1,2,3}Hz"},
        {"label=\"0\" value=\"0\"", nullptr, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.attributes);
        MONITOR* m = static_cast<MONITOR*>(FromXml("Monitor", c.attributes, 10, 10, 100, 60));
        ASSERT_NE(m, nullptr);
        if (c.expression) Variable_SetExpression(&m->valueVariable, c.expression);
        Frame(2);
        std::string expected = c.shown;
        if (!expected.empty() && expected[0] == '\n') expected = Str(&m->scope) + expected;
        EXPECT_EQ(Str(&m->shownText), expected);
        EXPECT_EQ(ObjectClass_FontSize(m), 20);
        EXPECT_EQ(m->flags & 0xF0, 0xF0u);
        EXPECT_EQ(Window_SendMessage(m, MSG_MOUSE_HIT, 5, 5, 0), -1);
        Clear();
    }
}

TEST_F(MonitorTextTest, OldProjectsFitTheFontToTheHeight)
{
    // 8 and 25 are what the fit gives for heights 0 and 10000. Between them a taller area gives a
    // larger size.
    EXPECT_EQ(Monitor_FitFontSize(2, 0), 8);
    EXPECT_EQ(Monitor_FitFontSize(2, 10000), 25);
    i32 small = Monitor_FitFontSize(2, 40), large = Monitor_FitFontSize(2, 80);
    EXPECT_LT(small, large);
    u32 schema = engine->schemaVersion;
    // With schema version 1500 the loaded monitor fits its font to its 40-pixel height, so its
    // size must equal the one computed for 40 above.
    engine->schemaVersion = 1500;
    MONITOR* m = static_cast<MONITOR*>(FromXml("Monitor", "", 10, 10, 100, 40));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ObjectClass_FontSize(m), small);
    engine->schemaVersion = schema;
}

TEST_F(MonitorTextTest, TextDefaultsAsDrawn)
{
    TEXT* t = static_cast<TEXT*>(FromXml("Text", "", 10, 10, 10, 10));
    ASSERT_NE(t, nullptr);
    // The requested 10 x 10 grows to 50 x 20, and the first logged call fills the background at
    // that size.
    EXPECT_EQ(t->rect.width, 50);
    EXPECT_EQ(t->rect.height, 20);
    EXPECT_EQ(ObjectClass_FontSize(t), 14);
    Frame();
    RecordingDriver_Clear();
    Text_Redraw(t, 50, 20);
    ASSERT_GE(RecordingDriver_Log().size(), 1u);
    char fill[64];
    std::snprintf(fill, sizeof fill, "FillRect(0,0,50,20,0x%06X)", Gfx_MultiplyColors(0x185A6D, 0x101010));
    EXPECT_EQ(RecordingDriver_Log()[0], fill);
    EXPECT_EQ(DrawnText(), "Text");
    EXPECT_EQ(Window_SendMessage(t, MSG_MOUSE_HIT, 5, 5, 0), -1);
}

TEST_F(MonitorTextTest, TextLightShiftsOrHides)
{
    struct CASE {
        const char* light;
        int level;
        bool drawn;
    };
    // Light 1 and -1 move the level by 64 either way. At -2 and below the level stops at -128, and
    // the text is no longer drawn although the background fill still is.
    const CASE cases[] = {{"1", 64, true}, {"-1", -64, true}, {"-2", -128, false}, {"-5", -128, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.light);
        TEXT* t = static_cast<TEXT*>(FromXml("Text", "content=\"Hi\"", 10, 10, 100, 30));
        ASSERT_NE(t, nullptr);
        Variable_SetExpression(&t->light, c.light);
        Frame(2);
        EXPECT_EQ(t->lightLevel, c.level);
        RecordingDriver_Clear();
        Text_Redraw(t, 100, 30);
        EXPECT_EQ(RecordingDriver_Log()[0].rfind("FillRect(", 0), 0u); // the background stays
        EXPECT_EQ(DrawnText(), c.drawn ? "Hi" : "");
        Clear();
    }
}

} // namespace
