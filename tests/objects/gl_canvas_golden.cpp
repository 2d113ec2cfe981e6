// The canvas on real pixels: onRedraw scripts paint through the GL driver on
// Mesa llvmpipe into the canvas's render target, which is then shown and held
// against a golden image in tests/objects/golden (TAVIK_UPDATE_GOLDENS=1
// rewrites them).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/oswindow.h"
#include "objects/canvas/canvas_builtins.h"
#include "objects/canvas/canvas_gl.h"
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
        Canvas_FreePrograms();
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
        Paint(c, width, height);
        ObjectGolden_Expect(&gl, name, width, height);
    }
    // The frame as PaintAndCompare draws it, without comparing.
    std::vector<u8> Paint(CANVAS* c, int width, int height)
    {
        gl.OpenWindow(width, height);
        Frame();
        Gles_BeginFrame(gl.context, width, height);
        Gfx_Driver.ClearRect(0, 0, width, height, 0x101010);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        c->Redraw(c, width, height);
        return gl.ReadFrame();
    }
    RGBA At(const std::vector<u8>& frame, int width, int x, int y)
    {
        const u8* p = &frame[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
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

static void* NoProgram(const char*, const char*) { return nullptr; }

// Linear gradients across and along a diagonal; radial ones with the small
// circle inside the large (r1 50, r2 10: offset 0 on the circle of radius
// 10), with apart centres, with equal radii (no lower limit), and under a
// translation and scale; a gradient without stops paints nothing.
const char* const GradientsScript =
    "canvas_clear(C); decl g = canvas_createLinearGradient(10, 10, 90, 60); "
    "canvas_gradient_addColorStop(g, 0, {1, 0, 0}); canvas_gradient_addColorStop(g, 0.5, {1, 1, 0}); "
    "canvas_gradient_addColorStop(g, 1, {0, 0.5, 1}); canvas_setFillStyle(C, g); canvas_fillRect(C, 10, 10, 80, 50); "
    "decl r = canvas_createRadialGradient(150, 40, 50, 150, 40, 10); canvas_gradient_addColorStop(r, 0, {1, 0.2, "
    "0.2}); "
    "canvas_gradient_addColorStop(r, 1, {0.2, 0.2, 1}); canvas_setFillStyle(C, r); canvas_fillRect(C, 100, 0, 100, "
    "80); "
    "decl a = canvas_createRadialGradient(230, 30, 5, 250, 50, 40); canvas_gradient_addColorStop(a, 0, {1, 1, 1}); "
    "canvas_gradient_addColorStop(a, 1, {0.6, 0, 0.6, 0}); canvas_setFillStyle(C, a); canvas_fillRect(C, 200, 0, 100, "
    "100); "
    "decl e = canvas_createRadialGradient(30, 80, 15, 70, 80, 15); canvas_gradient_addColorStop(e, 0, {0, 1, 0}); "
    "canvas_gradient_addColorStop(e, 1, {0, 0, 1}); canvas_setFillStyle(C, e); canvas_fillRect(C, 0, 65, 100, 35); "
    "canvas_save(C); canvas_translate(C, 120, 60); canvas_scale(C, 1.5, 1.5); "
    "decl t = canvas_createRadialGradient(20, 20, 2, 20, 20, 18); canvas_gradient_addColorStop(t, 0, {1, 1, 0.5}); "
    "canvas_gradient_addColorStop(t, 1, {0.2, 0.2, 0.2}); canvas_setFillStyle(C, t); canvas_fillRect(C, 0, 0, 40, 27); "
    "canvas_restore(C); decl n = canvas_createLinearGradient(0, 0, 10, 0); canvas_setFillStyle(C, n); "
    "canvas_fillRect(C, 0, 0, 300, 100);";

// The gradients through the gradient programs.
TEST_F(CanvasGoldenTest, GradientsWithPrograms)
{
    ASSERT_TRUE(Canvas_HasGradientPrograms());
    CANVAS* c = Drawing(GradientsScript, 300, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->ramp, nullptr);
    EXPECT_EQ(c->gradientBitmap, nullptr);
    PaintAndCompare(c, "canvas_gradients", 300, 100);
    std::vector<u8> gpu = gl.ReadFrame();
    // Equal radii: the band between the circles is painted, not discarded.
    RGBA band = At(gpu, 300, 50, 80);
    EXPECT_GT(int(band.g) + int(band.b), 200);
}

// A driver that cannot make programs: the gradients are rendered on the
// processor and match the golden of the programs within a few levels (the
// processor samples pixel corners, the programs pixel centres).
TEST_F(CanvasGoldenTest, GradientsOnTheProcessorMatchThePrograms)
{
    void* (*create)(const char*, const char*) = Gfx_Driver.CreateProgram;
    Gfx_Driver.CreateProgram = NoProgram;
    Canvas_Register(engine);
    Gfx_Driver.CreateProgram = create;
    ASSERT_FALSE(Canvas_HasGradientPrograms());
    CANVAS* c = Drawing(GradientsScript, 300, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ramp, nullptr);
    EXPECT_NE(c->gradientBitmap, nullptr);
    std::vector<u8> cpu = Paint(c, 300, 100);
    std::vector<u8> golden;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(std::string(TAVIK_SOURCE_DIR) + "/tests/objects/golden/canvas_gradients.png", &golden, &w, &h));
    ASSERT_EQ(golden.size(), cpu.size());
    // Steep gradients and the circles' edges differ by the half pixel: at
    // most 3% of the pixels by more than 6 levels, and 3 levels on average.
    size_t off = 0, total = 0;
    for (size_t i = 0; i < cpu.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; k++) d = std::max(d, std::abs(int(cpu[i + k]) - int(golden[i + k])));
        total += size_t(d);
        if (d > 6) off++;
    }
    size_t pixels = cpu.size() / 4;
    EXPECT_LE(off * 100, pixels * 3) << off << " pixels differ";
    EXPECT_LE(total, 3 * pixels) << "mean difference " << double(total) / double(pixels);
    if (HasFailure()) WritePng("canvas_gradients_cpu_actual.png", cpu, 300, 100);
}

// Shadows: blurred and offset, blur alone, blur 0 with an offset (a sharp
// copy), a stroke's shadow, and a transparent shadow colour (none).
const char* const ShadowsScript =
    "canvas_clear(C); canvas_setFillStyle(C, {0.9, 0.9, 0.9}); canvas_fillRect(C, 0, 0, 300, 120); "
    "canvas_setShadowColor(C, {0.8, 0, 0, 0}); canvas_setShadowBlur(C, 8); canvas_setShadowOffset(C, 6, 6); "
    "canvas_setFillStyle(C, {0.2, 0.5, 1}); canvas_fillRect(C, 15, 15, 50, 40); "
    "canvas_setShadowColor(C, {1, 1, 0.8, 0}); canvas_setShadowBlur(C, 4); canvas_setShadowOffset(C, 0, 0); "
    "canvas_beginPath(C); canvas_arc(C, 120, 40, 22, 0, 7, 0); canvas_setFillStyle(C, {0, 0.4, 0}); canvas_fill(C); "
    "canvas_setShadowColor(C, {1, 1, 0, 0}); canvas_setShadowBlur(C, 0); canvas_setShadowOffset(C, 10, 8); "
    "canvas_setFillStyle(C, {0, 0.7, 0}); canvas_fillRect(C, 180, 15, 40, 30); "
    "canvas_setShadowColor(C, {0.6, 0, 0, 0.6}); canvas_setShadowBlur(C, 3); canvas_setShadowOffset(C, 3, 3); "
    "canvas_beginPath(C); canvas_moveTo(C, 20, 100); canvas_lineTo(C, 80, 75); canvas_lineTo(C, 140, 100); "
    "canvas_setLineWidth(C, 5); canvas_setStrokeStyle(C, {1, 0.5, 0}); canvas_stroke(C); "
    "canvas_setShadowColor(C, {0, 0, 0, 0}); canvas_setShadowBlur(C, 8); "
    "canvas_setFillStyle(C, {0.5, 0, 0.5}); canvas_fillRect(C, 240, 70, 40, 30);";

TEST_F(CanvasGoldenTest, Shadows)
{
    ASSERT_NE(Canvas_Programs()->blur, nullptr);
    CANVAS* c = Drawing(ShadowsScript, 300, 120);
    ASSERT_NE(c, nullptr);
    PaintAndCompare(c, "canvas_shadows", 300, 120);
    std::vector<u8> f = gl.ReadFrame();
    // Blur 0: the shadow is the shape moved by (10, 8) in exactly its colour.
    EXPECT_TRUE(Near(At(f, 300, 225, 50), RGBA{255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(f, 300, 200, 30), RGBA{0, 178, 0, 255}, 3));
    // No shadow of alpha 0 beside the last square.
    EXPECT_TRUE(Near(At(f, 300, 285, 105), At(f, 300, 235, 105), 0));
}

TEST_F(CanvasGoldenTest, ShadowsMultisampled)
{
    Canvas_SetAntiAliasing(1);
    CANVAS* c = Drawing(ShadowsScript, 300, 120);
    ASSERT_NE(c, nullptr);
    PaintAndCompare(c, "canvas_shadows_aa", 300, 120);
    Canvas_SetAntiAliasing(0);
}

// Images untinted, tinted in colour and half transparent, and scaled.
TEST_F(CanvasGoldenTest, TintedImages)
{
    CANVAS* c =
        Drawing("canvas_clear(C); canvas_setFillStyle(C, {0.5, 0.5, 0.5}); canvas_fillRect(C, 0, 50, 300, 50); "
                "canvas_drawImage(C, 'object/button_circle64', 5, 5); canvas_setImageStyle(C, {1, 0.3, 0.3}); "
                "canvas_drawImage(C, 'object/button_circle64', 75, 5); "
                "canvas_setImageStyle(C, {0.5, 0, 1, 0}); canvas_drawImage(C, 'object/button_circle64', 145, 20); "
                "canvas_setImageStyle(C, {0.3, 0.6, 1}); "
                "canvas_drawImageScaled(C, 'object/fader_bar_bottom', 215, 10, 80, 80);",
                300, 100);
    ASSERT_NE(c, nullptr);
    PaintAndCompare(c, "canvas_images", 300, 100);
}

// One sub-path of 10,000 points (a wavy ring): five fans from its first
// point, which together cover what one fan would.
TEST_F(CanvasGoldenTest, TenThousandPointFill)
{
    // 78 wavy curves of 128 points round a circle, then 15 points inwards.
    CANVAS* c = Drawing("canvas_clear(C); canvas_beginPath(C); canvas_moveTo(C, 140, 50); decl k; decl a; decl d; "
                        "decl r; d = 6.2831853 / 78; for (k = 0; k < 78; k++) { a = k * d; r = 40 + 12 * (k % 2 * 2 - "
                        "1); canvas_bezierCurveTo(C, 100 + r * cos(a + d / 3), 50 + r * sin(a + d / 3), 100 + r * "
                        "cos(a + 2 * d / 3), 50 + r * sin(a + 2 * d / 3), 100 + 40 * cos(a + d), 50 + 40 * sin(a + "
                        "d)); } for (k = 1; k < 16; k++) canvas_lineTo(C, 140 - k, 50); canvas_closePath(C); "
                        "canvas_setFillStyle(C, {0.3, 0.8, 1}); canvas_fill(C);",
                        200, 100);
    ASSERT_NE(c, nullptr);
    PaintAndCompare(c, "canvas_fill_10000", 200, 100);
    EXPECT_EQ(c->drawing.currentPath->subPaths.first->count, 10000);
}

} // namespace
