// Command execution: the state stack, styles, clears, fills, strokes and hit
// regions, recorded at the drawing driver and the polygon fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/canvas/canvas_execute.h"
#include "tests/objects/canvas_test_util.h"

using namespace canvas_test;

namespace {

// Every driver and painter call the tests observe is appended here as a formatted line, which the
// tests compare with exact strings.
std::vector<std::string> g_log;
GFX_DRIVER g_driver;

// Logs only the vertex count, the first point and the colour, so each fill can be identified by
// its first corner.
void Polygon(GFX_DRIVER*, i32 count, const float* points, COLOR color)
{
    char line[96];
    snprintf(line, sizeof line, "Fill(%d,%g,%g,0x%08X)", count, points[0], points[1], color);
    g_log.push_back(line);
}

void SetTransform(const float* m)
{
    char line[96];
    snprintf(line, sizeof line, "SetTransform(%g,%g,%g,%g,%g,%g)", m[0], m[1], m[2], m[3], m[4], m[5]);
    g_log.push_back(line);
}

void ClearRect(int x, int y, int w, int h, COLOR c)
{
    char line[96];
    snprintf(line, sizeof line, "ClearRect(%d,%d,%d,%d,0x%08X)", x, y, w, h, c);
    g_log.push_back(line);
}

int g_shadows = 0, g_gradientFans = 0, g_prepared = 0;

// Reports no shadow pass when the shadow colour has no alpha, so with the default state no Begin
// or End lines appear.
bool BeginShadow(CanvasDrawing*, const CanvasState* s)
{
    if (!(s->shadowColor.alpha > 0)) return false;
    g_log.push_back("BeginShadow");
    return true;
}
void EndShadow(CanvasDrawing*, const CanvasState*)
{
    // The shadow counter grows only here, so it counts completed shadow passes.
    g_shadows++;
    g_log.push_back("EndShadow");
}
void Prepare(CanvasDrawing*, const CanvasGradient*, const CanvasMatrix*) { g_prepared++; }
void GradientFill(CanvasDrawing*, const float*, const float*, i32) { g_gradientFans++; }

const CANVAS_RENDERER Renderer = {Prepare, GradientFill, false, BeginShadow, EndShadow, nullptr, nullptr};

struct Execute : testing::Test {
    CanvasDrawing canvas;
    CanvasCmd* cmd = Canvas_Parser_AllocCmd();

    void SetUp() override
    {
        g_log.clear();
        g_shadows = g_gradientFans = g_prepared = 0;
        g_driver = {};
        g_driver.SetTransform = SetTransform;
        g_driver.ClearRect = ClearRect;
        // The painter and renderer are set after Init, so they are the ones the drawing uses.
        ASSERT_TRUE(CanvasDrawing_Init(&canvas));
        canvas.painter = {Polygon, &g_driver};
        canvas.renderer = &Renderer;
        canvas.width = 100;
        canvas.height = 50;
        CanvasDrawing_Begin(&canvas);
        // Drops whatever Begin logged, so each test's log holds only its own commands.
        g_log.clear();
    }
    void TearDown() override { CanvasDrawing_Free(&canvas); }

    // The one command record is reused: fields set by an earlier helper call stay in it, which is
    // why tests reset cmd->path by hand.
    int Run(u32 kind)
    {
        cmd->kind = kind;
        return Canvas_Execute(&canvas, cmd);
    }
    int Int(u32 kind, i32 v)
    {
        cmd->integer = v;
        return Run(kind);
    }
    int Rect(u32 kind, float x, float y, float w, float h)
    {
        cmd->x = x, cmd->y = y, cmd->width = w, cmd->height = h;
        return Run(kind);
    }
    int Color(u32 kind, CanvasColor c)
    {
        cmd->color = c;
        return Run(kind);
    }
    CanvasState* State() { return CanvasDrawing_State(&canvas); }
};

TEST_F(Execute, IgnoredWhileNotDrawing)
{
    CanvasDrawing_End(&canvas);
    g_log.clear();
    EXPECT_EQ(Rect(CANVAS_CMD_FILL_RECT, 0, 0, 10, 10), 0);
    EXPECT_TRUE(g_log.empty());
    // Outside Begin and End a command returns 0, calls nothing and leaves drawn unset.
    EXPECT_EQ(canvas.drawn, 0);
}

TEST_F(Execute, SaveStackHolds127LevelsAndRestoreBringsBackTheEarlierState)
{
    for (i32 i = 1; i <= 127; i++) {
        EXPECT_EQ(Int(CANVAS_CMD_FONT_SIZE, i), 1);
        Run(CANVAS_CMD_SAVE);
    }
    EXPECT_EQ(canvas.stateIndex, 127);
    // Level i - 1 gets font size i before the save, so level 126 holds 127; the 500 overwrites
    // level 127 in place because the save after it is ignored.
    Int(CANVAS_CMD_FONT_SIZE, 500); // goes into level 127, the 128th save being ignored
    Run(CANVAS_CMD_SAVE);
    EXPECT_EQ(canvas.stateIndex, 127);
    EXPECT_EQ(State()->fontSize, 500);
    Run(CANVAS_CMD_RESTORE);
    EXPECT_EQ(canvas.stateIndex, 126);
    EXPECT_EQ(State()->fontSize, 127); // as before the 127th save
}

TEST_F(Execute, RestoreWithoutSaveKeepsTheTransform)
{
    CanvasMatrix_Scale(&cmd->matrix, 2, 3);
    Run(CANVAS_CMD_TRANSFORM);
    // A restore at level 0 changes nothing and issues no second SetTransform, so the log holds
    // only the one from the transform.
    Run(CANVAS_CMD_RESTORE);
    EXPECT_EQ(State()->transform.m[0], 2);
    EXPECT_EQ(State()->transform.m[4], 3);
    // The matrix is logged as six numbers with the y scale fifth, which is why m[4] holds 3.
    EXPECT_EQ(g_log, (std::vector<std::string>{"SetTransform(2,0,0,0,3,0)"}));
}

TEST_F(Execute, RestoreSetsTheEarlierTransform)
{
    Run(CANVAS_CMD_SAVE);
    CanvasMatrix_Translate(&cmd->matrix, 5, 7);
    Run(CANVAS_CMD_TRANSFORM);
    Run(CANVAS_CMD_RESTORE);
    EXPECT_EQ(g_log.back(), "SetTransform(1,0,0,0,1,0)");
}

TEST_F(Execute, OutOfRangeEnumsAreIgnored)
{
    Int(CANVAS_CMD_LINE_CAP, 1);
    // The values 3, -1 and 7 are dropped, so each field keeps the value set just before.
    Int(CANVAS_CMD_LINE_CAP, 3);
    Int(CANVAS_CMD_TEXT_ALIGN, 2);
    Int(CANVAS_CMD_TEXT_ALIGN, -1);
    Int(CANVAS_CMD_TEXT_BASELINE, 1);
    Int(CANVAS_CMD_TEXT_BASELINE, 7);
    EXPECT_EQ(State()->lineCap, 1);
    EXPECT_EQ(State()->textAlign, 2);
    EXPECT_EQ(State()->textBaseline, 1);
}

TEST_F(Execute, LineCapIsSavedRestoredAndResetEachRedraw)
{
    Int(CANVAS_CMD_LINE_CAP, 1);
    Run(CANVAS_CMD_SAVE);
    Int(CANVAS_CMD_LINE_CAP, 2);
    Run(CANVAS_CMD_RESTORE);
    EXPECT_EQ(State()->lineCap, 1);
    CanvasDrawing_End(&canvas);
    CanvasDrawing_Begin(&canvas);
    // End followed by Begin resets the cap to 0 instead of keeping 1.
    EXPECT_EQ(State()->lineCap, 0);
}

// canvas_save copies every field but the line cap: each level keeps the cap
// last set at that level.
TEST_F(Execute, SaveCopiesEverythingButTheLineCap)
{
    Int(CANVAS_CMD_LINE_CAP, 1);
    Int(CANVAS_CMD_FONT_SIZE, 20);
    Run(CANVAS_CMD_SAVE);
    EXPECT_EQ(State()->fontSize, 20);
    EXPECT_EQ(State()->lineCap, 0);
    Int(CANVAS_CMD_LINE_CAP, 2);
    Run(CANVAS_CMD_RESTORE);
    EXPECT_EQ(State()->lineCap, 1);
    Run(CANVAS_CMD_SAVE);
    EXPECT_EQ(State()->lineCap, 2);
}

TEST_F(Execute, ClearRectIgnoresTheScale)
{
    CanvasMatrix_Scale(&cmd->matrix, 2, 2);
    Run(CANVAS_CMD_TRANSFORM);
    Rect(CANVAS_CMD_CLEAR_RECT, 1.9f, 2.5f, 10.7f, 20);
    // The rectangle is truncated to integers (1.9 to 1, 10.7 to 10) and the scale of 2 is not
    // applied to it.
    EXPECT_EQ(g_log.back(), "ClearRect(1,2,10,20,0x40000000)");
    EXPECT_EQ(canvas.drawn, 1);
}

TEST_F(Execute, ClearEmptiesTheCanvasAndFreesHitRegions)
{
    // Filling a rectangle consumes the current path, so the hit region's path is added only
    // afterwards.
    Rect(CANVAS_CMD_FILL_RECT, 0, 0, 10, 10); // leaves the current path empty
    canvas_test::Rect(canvas.currentPath, 0, 0, 10, 10);
    // Clears any path left in the reused command so the hit region is taken from the current path.
    cmd->path = nullptr;
    Int(CANVAS_CMD_ADD_HIT_REGION, 4);
    EXPECT_EQ(CanvasHitRegions_Find(&canvas.hitRegions, 5, 5), 4);
    Run(CANVAS_CMD_CLEAR);
    EXPECT_EQ(g_log.back(), "ClearRect(0,0,100,50,0x40000000)");
    EXPECT_EQ(CanvasHitRegions_Find(&canvas.hitRegions, 5, 5), 0);
    EXPECT_EQ(canvas.hitRegions.first, nullptr);
}

TEST_F(Execute, ColoursAreClampedSoAlphaTwoDrawsOpaque)
{
    // The out-of-range component is clamped before conversion, so the fill's colour differs from
    // the default grey 0x607F7F7F only in that component.
    Color(CANVAS_CMD_FILL_COLOR, {2, 1, 0, 0});
    Rect(CANVAS_CMD_FILL_RECT, 0, 0, 10, 10);
    EXPECT_EQ(g_log.back(), "Fill(4,0,0,0x607F0000)");
}

TEST_F(Execute, FillRectGivesOneFanAndSetsDrawn)
{
    Rect(CANVAS_CMD_FILL_RECT, 1, 2, 10, 10);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Fill(4,1,2,0x607F7F7F)"}));
    EXPECT_EQ(canvas.drawn, 1);
    // The rectangle fan is drawn from the current path, which is emptied afterwards.
    EXPECT_EQ(canvas.currentPath->subPaths.first, nullptr);
}

TEST_F(Execute, StrokeRectDrawsWhenASideIsNonZero)
{
    Rect(CANVAS_CMD_STROKE_RECT, 0, 0, 0, 0);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(canvas.drawn, 0);
    Rect(CANVAS_CMD_STROKE_RECT, 0, 0, 10, 10);
    EXPECT_EQ(g_log.size(), 4u); // four mitred bands, no caps
    EXPECT_EQ(canvas.drawn, 1);
}

TEST_F(Execute, FillAndStrokeUseTheCommandPathOrTheCurrentOne)
{
    CanvasPath own;
    canvas_test::Rect(&own, 0, 0, 5, 5);
    canvas_test::Rect(&own, 10, 10, 5, 5);
    cmd->path = &own;
    Run(CANVAS_CMD_FILL);
    // Running a command path takes it out of the command, and each of its two rectangles gives one
    // fill.
    EXPECT_EQ(cmd->path, nullptr);
    EXPECT_EQ(g_log.size(), 2u);
    g_log.clear();
    Run(CANVAS_CMD_FILL); // the current path is empty
    EXPECT_TRUE(g_log.empty());
    MoveTo(canvas.currentPath, 0, 0);
    LineTo(canvas.currentPath, 10, 0);
    Int(CANVAS_CMD_LINE_CAP, 1);
    Run(CANVAS_CMD_STROKE);
    // One band and a half disc at each end.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Fill(4,0,0,0x607F7F7F)", "Fill(64,0,0,0x607F7F7F)",
                                               "Fill(64,10,1,0x607F7F7F)"}));
}

// strokeRect with the default style (width 1, butt caps): a closed outline of
// four bands, a single segment when one side is 0, nothing when both are.
TEST_F(Execute, StrokeRectTable)
{
    struct Case {
        float w, h;
        int drawn;
        size_t polygons;
    } cases[] = {{10, 0, 1, 1}, {0, 10, 1, 1}, {10, 10, 1, 4}, {-10, 5, 1, 4}, {0, 0, 0, 0}};
    // Taken after the first stroke, then required to stay the same for each later case.
    size_t pooled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        g_log.clear();
        canvas.drawn = 0;
        Rect(CANVAS_CMD_STROKE_RECT, 1, 2, c.w, c.h);
        EXPECT_EQ(canvas.drawn, c.drawn);
        EXPECT_EQ(g_log.size(), c.polygons);
        if (!pooled) pooled = canvas.pool.count;
        EXPECT_EQ(canvas.pool.count, pooled); // the record taken for a stroke goes back to the pool and is reused
    }
    EXPECT_GE(pooled, 1u);
}

TEST_F(Execute, ShadowPassSurroundsEachFillAndEachStrokedSubPath)
{
    Color(CANVAS_CMD_SHADOW_COLOR, {1, 0, 0, 0});
    Rect(CANVAS_CMD_FILL_RECT, 0, 0, 5, 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"BeginShadow", "Fill(4,0,0,0x607F7F7F)", "EndShadow"}));
    CanvasPath own;
    canvas_test::Rect(&own, 0, 0, 5, 5);
    canvas_test::Rect(&own, 10, 10, 5, 5);
    cmd->path = &own;
    Run(CANVAS_CMD_STROKE);
    // 1 from the fill plus 4 from the stroke, since each of the two rectangles gives two
    // sub-paths.
    EXPECT_EQ(g_shadows, 5); // each rect also begins a one-point sub-path, whose pass draws nothing
}

TEST_F(Execute, GradientStylesPrepareAndPaintFillsButNotStrokes)
{
    CanvasGradient_Assign(&cmd->gradient, &cmd->gradient);
    cmd->gradient.kind = CANVAS_GRADIENT_LINEAR;
    cmd->gradient.x2 = 10;
    Run(CANVAS_CMD_FILL_GRADIENT);
    Run(CANVAS_CMD_STROKE_GRADIENT);
    Rect(CANVAS_CMD_FILL_RECT, 0, 0, 5, 5);
    EXPECT_EQ(g_prepared, 1);
    EXPECT_EQ(g_gradientFans, 1);
    Rect(CANVAS_CMD_STROKE_RECT, 0, 0, 5, 5);
    // With a gradient stroke style the stroke rectangle logs no polygon.
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(State()->fillGradient.x2, 10);
}

TEST_F(Execute, FirstAddedHitRegionWinsAndUsesTheInverseTransform)
{
    CanvasPath a, b;
    canvas_test::Rect(&a, 0, 0, 10, 10);
    canvas_test::Rect(&b, 5, 5, 10, 10);
    CanvasMatrix_Scale(&cmd->matrix, 2, 2);
    Run(CANVAS_CMD_TRANSFORM);
    cmd->path = &a;
    Int(CANVAS_CMD_ADD_HIT_REGION, 1);
    cmd->path = &b;
    Int(CANVAS_CMD_ADD_HIT_REGION, 2);
    // Under the scale of 2, a covers 0 to 20 and b 10 to 30 in canvas pixels; (15, 15) lies in
    // both and the earlier region 1 is reported.
    EXPECT_EQ(CanvasHitRegions_Find(&canvas.hitRegions, 15, 15), 1);
    EXPECT_EQ(CanvasHitRegions_Find(&canvas.hitRegions, 25, 25), 2);
    EXPECT_EQ(CanvasHitRegions_Find(&canvas.hitRegions, 35, 35), 0);
    // Adding hit regions draws nothing.
    EXPECT_EQ(canvas.drawn, 0);
}

TEST_F(Execute, StylesAndShadowFieldsAreStored)
{
    Color(CANVAS_CMD_STROKE_COLOR, {0.5f, 1, 0, 0});
    Color(CANVAS_CMD_IMAGE_STYLE, {1, 0, 1, 0});
    cmd->number = 4;
    Run(CANVAS_CMD_SHADOW_BLUR);
    cmd->number = -3;
    Run(CANVAS_CMD_LINE_WIDTH);
    cmd->px = 2, cmd->py = -1;
    Run(CANVAS_CMD_SHADOW_OFFSET);
    EXPECT_EQ(CanvasColor_ToColor(&State()->strokeColor), 0x507F0000u);
    EXPECT_EQ(State()->imageColor.green, 1);
    EXPECT_EQ(State()->shadowBlur, 4);
    // A negative line width is stored as given.
    EXPECT_EQ(State()->lineWidth, -3);
    EXPECT_EQ(State()->shadowX, 2);
    EXPECT_EQ(State()->shadowY, -1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Execute, DestroyWithRegionsInBothListsFreesEachOnce)
{
    canvas_test::Rect(canvas.currentPath, 0, 0, 10, 10);
    for (i32 id = 1; id <= 20; id++) Int(CANVAS_CMD_ADD_HIT_REGION, id);
    // The clear moves the 20 regions onto the free list; the 5 added next reuse some of them, so
    // both lists still hold records when the drawing is freed.
    Run(CANVAS_CMD_CLEAR);
    canvas_test::Rect(canvas.currentPath, 0, 0, 10, 10);
    for (i32 id = 1; id <= 5; id++) Int(CANVAS_CMD_ADD_HIT_REGION, id);
    EXPECT_NE(canvas.freeHitRegions.first, nullptr);
    EXPECT_NE(canvas.hitRegions.first, nullptr);
    // TearDown frees both lists; ASan reports a record freed twice.
}

} // namespace
