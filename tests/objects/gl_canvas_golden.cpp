// The canvas on real pixels: onRedraw scripts paint through the GL driver on
// Mesa llvmpipe into the canvas's render target, which is then shown and held
// against a golden image in tests/objects/golden (TAVIK_UPDATE_GOLDENS=1
// rewrites them).
#include <cstdlib>

#include "host/oswindow.h"
#include "objects/canvas/canvas_builtins.h"
#include "objects/canvas/canvas_object.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/object_golden.h"

namespace {

class CanvasGoldenTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        gl.SetUp();
        Canvas_Register(engine);
        Canvas_RegisterBuiltins(engine);
        host->osWindow = Mac_CreateOSWindow(&Gfx_Driver, "t", 0, 0, 1000, 800, host);
    }
    void TearDown() override
    {
        Clear();
        Mac_DestroyOSWindow(&Gfx_Driver, host->osWindow);
        host->osWindow = nullptr;
        gl.TearDown();
        ObjectTest::TearDown();
    }
    CANVAS* Drawing(const std::string& body, int w, int h)
    {
        std::string text = "<WINDOW class=\"Canvas\" text=\"C\" x=\"0\" y=\"0\" width=\"" + std::to_string(w) +
                           "\" height=\"" + std::to_string(h) +
                           "\"><SCRIPT name=\"r\" trigger_name=\"onRedraw\" script=\"" + body + "\"/></WINDOW>";
        if (!Read(text)) return nullptr;
        return static_cast<CANVAS*>(Object_Cast(Parent()->last));
    }
    void PaintAndCompare(CANVAS* c, const std::string& name, int width, int height)
    {
        gl.OpenWindow(width, height);
        Frame();
        Gles_BeginFrame(gl.context, width, height);
        Gfx_Driver.ClearRect(0, 0, width, height, 0x101010);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        c->Redraw(c, width, height);
        ObjectGolden_Expect(&gl, name, width, height);
    }

    ObjectGlEnv gl;
};

const char* const FillsScript =
    "canvas_clear(C); canvas_setFillStyle(C, {1, 0.2, 0.6, 1}); canvas_fillRect(C, 10, 10, 40, 30); "
    "canvas_setFillStyle(C, {0.5, 1, 0.3, 0}); canvas_fillRect(C, 30, 25, 40, 30); "
    "canvas_beginPath(C); canvas_moveTo(C, 90, 10); canvas_lineTo(C, 130, 10); canvas_lineTo(C, 130, 20); "
    "canvas_lineTo(C, 100, 20); canvas_lineTo(C, 100, 50); canvas_lineTo(C, 90, 50); canvas_closePath(C); "
    "canvas_setFillStyle(C, {0, 1, 0}); canvas_fill(C); "
    "canvas_beginPath(C); canvas_moveTo(C, 150, 20); canvas_lineTo(C, 180, 40); canvas_lineTo(C, 150, 60); "
    "canvas_setLineWidth(C, 6); canvas_setLineCap(C, lineCapRound); canvas_setStrokeStyle(C, {1, 1, 0.5}); "
    "canvas_stroke(C); "
    "decl g = canvas_createLinearGradient(10, 0, 110, 0); canvas_gradient_addColorStop(g, 0, {1, 0, 0}); "
    "canvas_gradient_addColorStop(g, 1, {0, 0, 1}); canvas_setFillStyle(C, g); canvas_fillRect(C, 10, 65, 100, 25); "
    "canvas_scale(C, 2, 2); canvas_clearRect(C, 20, 70, 10, 10);";

// Overlapping squares, a concave L (the fan from its first corner covers it),
// a stroke with round caps, a CPU-rendered linear gradient and a clearRect
// under a scale (which clears unscaled pixels).
TEST_F(CanvasGoldenTest, FillsStrokesGradientAndClearRect)
{
    CANVAS* c = Drawing(FillsScript, 200, 100);
    ASSERT_NE(c, nullptr);
    PaintAndCompare(c, "canvas_fills", 200, 100);
}

TEST_F(CanvasGoldenTest, FillsStrokesGradientAndClearRectMultisampled)
{
    Canvas_SetAntiAliasing(1);
    CANVAS* c = Drawing(FillsScript, 200, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->sampleCount, 1);
    PaintAndCompare(c, "canvas_fills_aa", 200, 100);
    Canvas_SetAntiAliasing(0);
}

// Text at three alignments on a guide line, each at its own baseline.
TEST_F(CanvasGoldenTest, TextAlignmentsAndBaselines)
{
    CANVAS* c = Drawing("canvas_clear(C); canvas_setFillStyle(C, {0.4, 0.4, 0.4}); canvas_fillRect(C, 100, 0, 1, 100); "
                        "canvas_fillRect(C, 0, 50, 200, 1); canvas_setFillStyle(C, 1); canvas_setFontSize(C, 14); "
                        "canvas_fillText(C, 'left', 100, 50, 0); canvas_setTextAlign(C, textAlignCenter); "
                        "canvas_setTextBaseline(C, textBaselineMiddle); canvas_fillText(C, 'centre', 100, 50, 0); "
                        "canvas_setTextAlign(C, textAlignRight); canvas_setTextBaseline(C, textBaselineTop); "
                        "canvas_fillText(C, 'right', 100, 50, 0);",
                        200, 100);
    ASSERT_NE(c, nullptr);
    PaintAndCompare(c, "canvas_text", 200, 100);
}

} // namespace
