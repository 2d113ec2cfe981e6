// Multiball drawing geometry through the recording driver: where the balls,
// hold lines and grid lines land, and which balls are left out.
#include <string>
#include <vector>

#include "objects/multiball.h"
#include "render/gfx.h"
#include "objects/object_class.h"
#include "script/value.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class MultiballDrawTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Multiball_Register(engine);
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        Multiball_Unregister();
    }
    // A 244 x 244 area: the 40-pixel ball's corner moves over 200 x 200
    // pixels, drawn 2 pixels inside the frame.
    MULTIBALL* Make(const std::string& attributes)
    {
        // A ball at (0, 0) draws its corner at (2, 2 + 200) = (2, 202), and one at (1, 1) draws it
        // at (202, 2). Larger v values sit higher on screen.
        return static_cast<MULTIBALL*>(FromXml("Multiball", attributes, 0, 0, 244, 244));
    }
    // Without physics a ball rests at its target.
    static void Place(MULTIBALL* m, int i, float u, float v)
    {
        Variable_Floats(&m->x)[i] = m->target[i][0] = u;
        Variable_Floats(&m->y)[i] = m->target[i][1] = v;
    }
    static std::vector<std::string> Draw(MULTIBALL* m)
    {
        RecordingDriver_Clear();
        // The log is cleared first, so the returned log holds only the calls of this redraw, made
        // at the object's own size.
        Multiball_Redraw(m, m->rect.width, m->rect.height);
        return RecordingDriver_Log();
    }
    static int Count(const std::vector<std::string>& log, const std::string& prefix, const std::string& tail = "")
    {
        int n = 0;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0 && line.find(tail) != std::string::npos) n++;
        return n;
    }
};

TEST_F(MultiballDrawTest, BallsLandAtTheirValuesWithTheirColors)
{
    struct Case {
        const char* attributes;
        const char* prefix[3];
        const char* color[3];
    } cases[] = {
        // Ball colours of the default table, fully opaque flags while not ephemeral.
        {"nbr=\"3\" physic=\"0\" cursor=\"0\"",
         {"DrawBitmap(2,202,", "DrawBitmap(102,102,", "DrawBitmap(202,2,"},
         {",0xBF7F7F7F,0)", ",0xBF39657F,0)", ",0xBF167F7F,0)"}},
        // The ephemeral mode keeps only the top flag bit.
        {"nbr=\"3\" physic=\"0\" ephemere=\"1\"",
         {"DrawBitmap(2,202,", "DrawBitmap(102,102,", "DrawBitmap(202,2,"},
         {",0x807F7F7F,0)", ",0x8039657F,0)", ",0x80167F7F,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        MULTIBALL* m = Make(c.attributes);
        ASSERT_NE(m, nullptr);
        Frame();
        Place(m, 0, 0.0f, 0.0f);
        Place(m, 1, 0.5f, 0.5f);
        Place(m, 2, 1.0f, 1.0f);
        Frame();
        // Balls at 0, 0.5 and 1 land at corners (2,202), (102,102) and (202,2). Each must appear
        // exactly once with its own colour word.
        std::vector<std::string> log = Draw(m);
        for (int i = 0; i < 3; i++) EXPECT_EQ(Count(log, c.prefix[i], c.color[i]), 1) << i;
        EXPECT_EQ(Count(log, "DrawLine("), 0); // no grid, no holds, no touches
        Clear();
    }
}

TEST_F(MultiballDrawTest, HoldLinesCrossTheAreaThroughTheBallCentre)
{
    struct Case {
        // A pointer to member picks holdX or holdY, so one loop checks both kinds of hold line.
        VARIABLE MULTIBALL::*hold;
        const char* line;
    } cases[] = {
        {&MULTIBALL::holdX, "DrawLine(72,2,72,242,0x39657F)"},
        {&MULTIBALL::holdY, "DrawLine(2,172,242,172,0x39657F)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MULTIBALL* m = Make("nbr=\"2\" physic=\"0\" cursor=\"0\"");
        ASSERT_NE(m, nullptr);
        Frame();
        // Ball 1 at (0.25, 0.25) has its corner at (52, 152) and its centre at (72, 172). The
        // expected line passes through that centre across the inner span 2 to 242, in ball 1's
        // colour from the first test.
        Variable_SetExpression(&(m->*c.hold), "1");
        Place(m, 0, 0.0f, 1.0f);
        Place(m, 1, 0.25f, 0.25f);
        Frame();
        std::vector<std::string> log = Draw(m);
        EXPECT_EQ(Count(log, c.line), 1);
        EXPECT_EQ(Count(log, "DrawLine("), 2); // one per ball
        Clear();
    }
}

TEST_F(MultiballDrawTest, GridLinesAtEveryStep)
{
    MULTIBALL* m = Make("nbr=\"1\" physic=\"0\" cursor=\"0\" grid=\"1\" grid_steps=\"3 2\"");
    ASSERT_NE(m, nullptr);
    Frame();
    std::vector<std::string> log = Draw(m);
    // With 3 x-steps the lines sit at the ball centres for u = 0, 0.5 and 1 (22, 122, 222). With 2
    // y-steps they sit at v = 0 and 1 (222 and 22), five lines in all.
    for (const char* line : {"DrawLine(22,2,22,242,", "DrawLine(122,2,122,242,", "DrawLine(222,2,222,242,",
                             "DrawLine(2,222,242,222,", "DrawLine(2,22,242,22,"})
        EXPECT_EQ(Count(log, line), 1) << line;
    EXPECT_EQ(Count(log, "DrawLine("), 5);
}

TEST_F(MultiballDrawTest, DisabledBallsAndMulticolorColors)
{
    MULTIBALL* m = Make("nbr=\"3\" physic=\"0\" cursor=\"0\" multicolor=\"1\"");
    ASSERT_NE(m, nullptr);
    Frame();
    SCRIPT_VALUE values[3];
    for (auto& v : values) Parser_InitValue(&v);
    const i32 colors[3] = {0x112233, 0x445566, 0x778899};
    for (int i = 0; i < 3; i++) Parser_SetInt(&values[i], colors[i]);
    i32 count = 3;
    // With multicolor on, the colour accessor stores one colour per ball and returns 1.
    ASSERT_EQ(Multiball_ColorsAccessor(m, values, &count, 0), 1);
    const i32 enable[3] = {1, 0, 1};
    for (int i = 0; i < 3; i++) Parser_SetInt(&values[i], enable[i]);
    count = 3;
    // Enable values 1, 0, 1 turn off ball 1 only. The other two balls are drawn in the colours
    // just set, not those of the default table.
    ASSERT_EQ(Multiball_BallEnableAccessor(m, values, &count, 0), 1);
    Place(m, 0, 0.0f, 0.0f);
    Place(m, 1, 0.5f, 0.5f);
    Place(m, 2, 1.0f, 1.0f);
    Frame();
    std::vector<std::string> log = Draw(m);
    EXPECT_EQ(Count(log, "DrawBitmap(2,202,", ",0xBF112233,0)"), 1);
    EXPECT_EQ(Count(log, "DrawBitmap(102,102,"), 0); // ball 1 is off
    EXPECT_EQ(Count(log, "DrawBitmap(202,2,", ",0xBF778899,0)"), 1);
}

// The render pass hands a window one visible part at a time; the ball area
// must stay inside that part and give it back unchanged.
std::vector<GFXRECT> Viewports;
// Appends each viewport the drawing sets, in order.
void RecordViewport(GFXRECT scissor) { Viewports.push_back(scissor); }

TEST_F(MultiballDrawTest, BallAreaStaysInsideTheVisiblePartAndRestoresIt)
{
    MULTIBALL* m = Make("nbr=\"1\" physic=\"0\"");
    ASSERT_NE(m, nullptr);
    Frame();
    // The driver context is saved here and restored before any assertion. An early ASSERT return
    // therefore cannot leave the changed origin and scissor to later tests.
    GFXCONTEXT saved = Gfx_Driver.context;
    Gfx_Driver.context.originX = 100;
    Gfx_Driver.context.originY = 50;
    Gfx_Driver.context.clip = {0, 0, 1000, 1000};
    Mac_SetViewport(&Gfx_Driver, {0, 0, 120, 80}); // the part not covered by a window above
    GFXRECT part = Gfx_Driver.context.scissor;
    Viewports.clear();
    Gfx_SetViewportHook(RecordViewport);
    Draw(m);
    Gfx_SetViewportHook(nullptr);
    GFXRECT after = Gfx_Driver.context.scissor;
    Gfx_Driver.context = saved;
    // The first viewport is the ball area, inset 2 from origin (100, 50), cut to the visible part.
    // x runs from 102 to 100 + 120, giving width 118, and y from 52 to 50 + 80, giving height 78.
    // The second viewport puts the part back.
    ASSERT_EQ(Viewports.size(), 2u);
    EXPECT_EQ(Viewports[0].x, 102);
    EXPECT_EQ(Viewports[0].y, 52);
    EXPECT_EQ(Viewports[0].width, 118);
    EXPECT_EQ(Viewports[0].height, 78);
    EXPECT_EQ(Viewports[1].x, part.x);
    EXPECT_EQ(Viewports[1].width, part.width);
    EXPECT_EQ(after.x, part.x);
    EXPECT_EQ(after.y, part.y);
    EXPECT_EQ(after.width, part.width);
    EXPECT_EQ(after.height, part.height);
}

} // namespace
