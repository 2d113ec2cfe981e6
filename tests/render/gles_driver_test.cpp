// Contexts, frames, installation, uploads, targets and programs: what the
// driver does besides drawing the right pixels.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/log.h"
#include "render/gl/gles_local.h"
#include "render/text_hooks.h"
#include "tests/render/gl_counter.h"
#include "tests/render/gl_test_env.h"

namespace {

GFX_DRIVER& D = Gfx_Driver;

class DriverTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        GlCounter_Install();
    }
};

// These are shared with the capturing lambda: the last viewport arguments it saw, and the table
// copy it forwards to.
GLint lastViewport[4];
GL_API counted;

void CaptureViewport()
{
    // The lambda has no captures, so it converts to a plain function pointer. It reaches the
    // previous entry through this file-scope copy, which is the counting wrapper because the
    // counters are installed first.
    counted = Gl;
    Gl.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        lastViewport[0] = x, lastViewport[1] = y, lastViewport[2] = w, lastViewport[3] = h;
        counted.Viewport(x, y, w, h);
    };
}

bool Finite(const float* m)
{
    for (int i = 0; i < 16; i++)
        if (!std::isfinite(m[i])) return false;
    return true;
}

TEST_F(DriverTest, InstallFillsTheSlotsAndTextHooks)
{
    // Installing again at 2.0 returns 1 and also changes the scale seen through the text hooks.
    EXPECT_EQ(Gles_InstallDriver(2.0f), 1);
    EXPECT_EQ(Gles_GetScaleFactor(), 2.0f);
    EXPECT_EQ(Text_Hooks.getScaleFactor(), 2.0f);
    EXPECT_NE(Text_Hooks.releaseTexture, nullptr);
    EXPECT_EQ(D.Unused13, nullptr);
    EXPECT_EQ(D.ReadBitmapPixels, nullptr);
    // The driver struct is read as an array of function pointers. Slots 1 to 38 must all be set,
    // except 13 and 14, which are left out of the check.
    void (*const* slots)() = reinterpret_cast<void (*const*)()>(&D);
    for (int i = 1; i <= 38; i++)
        if (i != 13 && i != 14) EXPECT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(D.GetMaxSamples(), 2);
    // The scale is global driver state that TearDown does not reset, so it is put back to 1 here.
    Gles_SetScaleFactor(1.0f);
}

TEST_F(DriverTest, ZeroSizedFrameDrawsNothingAndKeepsAFiniteProjection)
{
    CaptureViewport();
    // A width of 0 gives an all-zero viewport, even with a height of 40, and the projection still
    // stays finite.
    Gles_BeginFrame(context, 0, 40);
    EXPECT_EQ((std::vector<int>(lastViewport, lastViewport + 4)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(Finite(context->projection));
    Gles_BeginFrame(context, 64, 64);
    EXPECT_EQ((std::vector<int>(lastViewport, lastViewport + 4)), (std::vector<int>{0, 0, 64, 64}));
    // The projection maps pixels to clip space with a y flip: 2/64 across and -2/64 down, so row 0
    // is the top.
    EXPECT_FLOAT_EQ(context->projection[0], 2.0f / 64);
    EXPECT_FLOAT_EQ(context->projection[5], -2.0f / 64);
}

TEST_F(DriverTest, TargetWithoutLogicalPixelsGetsAZeroViewport)
{
    BITMAP* b = MakeBitmap(
        1, 4, [](int, int) { return 0u; }, 1); // 0 x 2 logical
    D.CreateRenderTarget(b);
    ASSERT_NE(b->texture, nullptr);
    CaptureViewport();
    D.BeginRenderTarget(b);
    // A zero logical width reaches GL as a zero viewport width; it is not rounded up to one pixel.
    EXPECT_EQ(lastViewport[2], 0);
    EXPECT_TRUE(Finite(context->projection));
    D.EndRenderTarget(b);
    FreeBitmap(b);
}

TEST_F(DriverTest, ViewportInsideATargetLargerThanTheWindow)
{
    BITMAP* b = MakeBitmap(
        256, 128, [](int, int) { return 0u; }, 1); // 128 x 64 logical
    D.CreateRenderTarget(b);
    ASSERT_NE(b->texture, nullptr);
    D.BeginRenderTarget(b);
    CaptureViewport();
    Gles_SetViewport(0, 0, 128, 64); // the whole target, though the window is 64 x 64
    // Inside a shift-1 target every logical unit is two pixels, so 128 x 64 becomes 256 x 128, and
    // the 64 x 64 window does not clip it.
    EXPECT_EQ((std::vector<int>(lastViewport, lastViewport + 4)), (std::vector<int>{0, 0, 256, 128}));
    Gles_SetViewport(100, 10, 28, 20); // rows counted from the top inside a target
    // Each value doubles: x 100 becomes 200, y 10 becomes 20, and 28 x 20 becomes 56 x 40. y is
    // not flipped against the target's height.
    EXPECT_EQ((std::vector<int>(lastViewport, lastViewport + 4)), (std::vector<int>{200, 20, 56, 40}));
    D.EndRenderTarget(b);
    // Ending the target restores the window state: the context is no longer in a target and the
    // scale is back to 1.
    EXPECT_EQ(context->inTarget, 0u);
    EXPECT_EQ(context->scale, 1.0f);
    FreeBitmap(b);
}

TEST_F(DriverTest, ViewScaleAndOffsetMoveWhatTheViewportShows)
{
    D.ClearRect(0, 0, 64, 64, 0);
    Gfx_SetViewTransform(&D, 2.0f, 8.0f, 4.0f);
    Gles_SetViewport(0, 0, 16, 16); // device 8..40 x 4..36
    D.FillRect(0, 0, 8, 8, 0x3F7F0000);
    Gfx_ResetViewTransform(&D);
    auto f = ReadFrame();
    // The 8 x 8 logical fill at scale 2 covers device 8..24 x 4..20 (8 + 2 * 8 = 24 and 4 + 2 * 8
    // = 20). So (23, 19) lies inside, (25, 10) lies to its right and (7, 5) to its left.
    EXPECT_TRUE(Near(Pixel(f, 9, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 23, 19), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 25, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 7, 5), {0, 0, 0, 255}));
}

TEST_F(DriverTest, PartialClearOnScreenLandsWhereAsked)
{
    D.ClearRect(0, 0, 64, 64, 0);
    D.ClearRect(0, 0, 16, 8, 0x7F0000); // the top left corner
    auto f = ReadFrame();
    // Row 9, just below the cleared rows, and row 60 stay black, so the rectangle is not flipped
    // toward the bottom of the window.
    EXPECT_TRUE(Near(Pixel(f, 2, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 2, 60), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 2, 9), {0, 0, 0, 255}));
}

TEST_F(DriverTest, FailedContextLeavesThePreviousOneCurrent)
{
    GLES_PROGRAM* kept = Gles_Programs[GLES_VERTEX_COLOR];
    // Removing this program from the table and making every status query report 0 forces context
    // creation to fail partway. stderr is captured to keep the failure log out of the test output.
    Gles_Programs[GLES_VERTEX_COLOR] = nullptr;
    counted = Gl;
    Gl.GetProgramiv = [](GLuint, GLenum, GLint* v) { *v = 0; }; // nothing links
    u32 count = Gles_GetContextList()->count;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Gles_CreateContext(kDesktop), nullptr);
    testing::internal::GetCapturedStderr();
    // The failed creation leaves both the current context and the list count as they were.
    EXPECT_EQ(Gles_GetCurrentContext(), context);
    EXPECT_EQ(Gles_GetContextList()->count, count);
    Gl = counted;
    Gles_Programs[GLES_VERTEX_COLOR] = kept;
}

TEST_F(DriverTest, DestroyingTheCurrentContextMakesTheFirstCurrent)
{
    GLES_CONTEXT* second = Gles_CreateContext(kDesktop);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Gles_GetCurrentContext(), second);
    EXPECT_EQ(Gles_GetContextList()->last, second);
    Gles_DestroyContext(second);
    // Destroying the current context, which is the last in the list, makes the first one current.
    // A null argument is accepted as well.
    EXPECT_EQ(Gles_GetCurrentContext(), Gles_GetContextList()->first);
    Gles_DestroyContext(nullptr);
}

TEST_F(DriverTest, SetTransformMapsPointsAffinely)
{
    const float m[6] = {2, 0, 5, 0, 3, 7};
    D.SetTransform(m);
    const float* v = context->modelView;
    // The first three values fill entries 0, 4 and 12, which is the x row of the column-major
    // matrix. The last three fill 1, 5 and 13, the y row. Entries 10 and 15 stay at 1.
    EXPECT_EQ((std::vector<float>{v[0], v[4], v[12], v[1], v[5], v[13], v[10], v[15]}),
              (std::vector<float>{2, 0, 5, 0, 3, 7, 1, 1}));
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    D.SetTransform(identity);
}

TEST_F(DriverTest, MacSetViewportReachesTheDriver)
{
    CaptureViewport();
    Mac_SetViewport(&D, {8, 8, 16, 16});
    // A rectangle at y 8 with height 16 in a 64-high window becomes GL y 64 - 24 = 40, which is
    // the distance of its bottom edge from the window's bottom.
    EXPECT_EQ((std::vector<int>(lastViewport, lastViewport + 4)), (std::vector<int>{8, 64 - 24, 16, 16}));
    Gfx_SetViewportHook(nullptr);
    // The -1 marker can only survive if no Viewport call is made once the hook is cleared.
    lastViewport[2] = -1;
    Mac_SetViewport(&D, {0, 0, 4, 4});
    EXPECT_EQ(lastViewport[2], -1);
}

TEST_F(DriverTest, BitmapAboveTheTextureLimitGetsNoTexture)
{
    GLint max = 0;
    Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    // The limit must be below 65535 so that max + 1 still fits the u16 width.
    ASSERT_LT(max, 65535);
    BITMAP huge = {};
    huge.format = 0x8888;
    huge.width = u16(max + 1);
    huge.height = 1;
    GlCounter_Reset();
    // Over the limit nothing is created: there is no GenTextures call and no draw, and a render
    // target gets no texture either.
    D.UploadBitmap(&huge);
    D.DrawBitmap(0, 0, &huge, 0, 0);
    EXPECT_EQ(huge.texture, nullptr);
    EXPECT_EQ(GlCounter_Get("GenTextures"), 0);
    EXPECT_EQ(GlCounter_Get("DrawArrays"), 0);
    D.CreateRenderTarget(&huge);
    EXPECT_EQ(huge.texture, nullptr);
}

TEST_F(DriverTest, UpdateBitmapReplacesPixelsAndRefusesWhatItCannot)
{
    BITMAP* b = MakeBitmap(4, 4, [](int, int) { return 0xFF000000u; });
    GlCounter_Reset();
    D.UpdateBitmap(b, nullptr, 4, 4); // no pixels: nothing, not even an upload
    EXPECT_EQ(GlCounter_Get("GenTextures"), 0);
    std::vector<u8> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    D.UpdateBitmap(b, red.data(), 9, 4); // wider than the texture
    EXPECT_EQ(GlCounter_Get("TexSubImage2D"), 0);
    D.UpdateBitmap(b, red.data(), 4, 4);
    // Only this matching update reaches GL. The null update and the oversized one before it made
    // no call.
    EXPECT_EQ(GlCounter_Get("TexSubImage2D"), 1);
    D.ClearRect(0, 0, 64, 64, 0);
    D.DrawBitmap(0, 0, b, 0, 0);
    auto f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 1, 1), {255, 0, 0, 255}));

    // Packed 8-bit RGB, at upload and at update.
    u8 rgbPixels[2 * 2 * 3] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    BITMAP rgb = {};
    rgb.format = 0x0888;
    rgb.width = rgb.height = 2;
    rgb.pixels = rgbPixels;
    D.DrawBitmap(8, 0, &rgb, 0, 0);
    const u8 green[2 * 2 * 3] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
    D.UpdateBitmap(&rgb, green, 1, 2); // the left column
    // Only the left column was replaced, so at x 12 the pixel is green while pixel 13 keeps the
    // blue from the upload.
    D.DrawBitmap(12, 0, &rgb, 0, 0);
    f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 9, 1), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 12, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 13, 1), {0, 0, 255, 255}));
    Bitmap_ReleaseTexture(&rgb);

    BITMAP other = {};
    other.format = 0x3454;
    other.width = other.height = 1;
    u16 pixel = 0xFFFF;
    other.pixels = &pixel;
    testing::internal::CaptureStderr();
    D.UpdateBitmap(&other, &pixel, 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GLES: Unsupported texture format when updating bitmap\n");
    // The count of 2 is the 4 x 4 update plus the RGB column; the unsupported format adds no call
    // of its own.
    EXPECT_EQ(GlCounter_Get("TexSubImage2D"), 2);
    Bitmap_ReleaseTexture(&other);
    FreeBitmap(b);
}

TEST_F(DriverTest, ReleasingDeletesEveryGlObjectOfTheBitmap)
{
    struct Case {
        u32 flags;
        bool multisample;
        int textures, framebuffers, renderbuffers;
    };
    // Each case lists the GL objects a target owns. A plain target has one texture and one
    // framebuffer. A stencil target adds a renderbuffer. A multisampled target adds a second
    // framebuffer and a renderbuffer.
    const Case cases[] = {
        {0, false, 1, 1, 0},
        {BITMAP_STENCIL, false, 1, 1, 1},
        {0, true, 1, 2, 1},
    };
    for (const Case& c : cases) {
        BITMAP* b = MakeBitmap(
            16, 16, [](int, int) { return 0u; }, 0, c.flags);
        if (c.multisample)
            D.CreateRenderTargetMultisample(b, 2);
        else
            D.CreateRenderTarget(b);
        ASSERT_NE(b->texture, nullptr);
        GlCounter_Reset();
        Bitmap_ReleaseTexture(b);
        EXPECT_EQ(GlCounter_Get("DeleteTextures"), c.textures);
        EXPECT_EQ(GlCounter_Get("DeleteFramebuffers"), c.framebuffers);
        EXPECT_EQ(GlCounter_Get("DeleteRenderbuffers"), c.renderbuffers);
        EXPECT_EQ(b->texture, nullptr);
        // std::free is used here rather than FreeBitmap, because the texture was already released
        // above.
        std::free(b);
    }
    BITMAP* plain = MakeBitmap(4, 4, [](int, int) { return 0u; });
    D.UploadBitmap(plain);
    GlCounter_Reset();
    FreeBitmap(plain);
    // Freeing an uploaded plain bitmap deletes its single texture.
    EXPECT_EQ(GlCounter_Get("DeleteTextures"), 1);
}

TEST_F(DriverTest, MultisampledTargetResolvesIntoItsTexture)
{
    BITMAP* b = MakeBitmap(32, 32, [](int, int) { return 0u; });
    D.CreateRenderTargetMultisample(b, D.GetMaxSamples());
    ASSERT_NE(b->texture, nullptr);
    D.BeginRenderTargetMultisample(b, 2);
    D.ClearRect(0, 0, 32, 32, 0);
    D.FillRect(0, 0, 16, 32, 0x3F007F00);
    // Drawing goes to the sample buffer, and the resolve copies it into the texture. BeginFrame
    // then returns to the window before the texture is drawn.
    D.ResolveRenderTarget(b, 1);
    Gles_BeginFrame(context, width, height);
    D.ClearRect(0, 0, 64, 64, 0);
    D.DrawBitmap(0, 0, b, 0, 0);
    auto f = ReadFrame();
    // The left half is green and the right half black, so the resolve kept the 16-wide fill at the
    // left.
    EXPECT_TRUE(Near(Pixel(f, 4, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 24, 4), {0, 0, 0, 255}));
    EXPECT_EQ(context->inTarget, 0u);
    FreeBitmap(b);

    BITMAP* rgb = MakeBitmap(8, 8, [](int, int) { return 0u; });
    rgb->format = 0x3454;
    D.CreateRenderTargetMultisample(rgb, 2); // only 0x8888
    EXPECT_EQ(rgb->texture, nullptr);
    std::free(rgb);
}

TEST_F(DriverTest, MultisamplingOffFillsTheSingleSampleSlots)
{
    void (*on)(BITMAP*, int) = D.CreateRenderTargetMultisample;
    Gles_SetMultisampling(0);
    // Turning multisampling off swaps this slot for a single-sample function, which makes a
    // texture with no multisample framebuffer. Turning it back on restores the original pointer.
    EXPECT_NE(D.CreateRenderTargetMultisample, on);
    BITMAP* b = MakeBitmap(8, 8, [](int, int) { return 0u; });
    D.CreateRenderTargetMultisample(b, 2);
    ASSERT_NE(b->texture, nullptr);
    EXPECT_EQ(static_cast<GLES_TEXTURE*>(b->texture)->msFramebuffer, 0u);
    Gles_SetMultisampling(1);
    EXPECT_EQ(D.CreateRenderTargetMultisample, on);
    FreeBitmap(b);
}

TEST_F(DriverTest, UserProgramsSelectAndFallBack)
{
    GLES_PROGRAM* p = static_cast<GLES_PROGRAM*>(D.CreateProgram(
        nullptr, "uniform vec4 color;\nvarying mediump vec2 v_texcoord;\n"
                 "void main() { gl_FragColor = color.bgra + vec4(v_texcoord.x * 0.0001, 0.0, 0.0, 0.0); }\n"));
    ASSERT_NE(p, nullptr);
    // A fragment shader that reads v_texcoord is paired with the textured vertex shader, so a
    // texcoord attribute is found.
    EXPECT_GE(p->texcoord, 0) << "the textured vertex shader";
    EXPECT_EQ(D.CreateProgram(nullptr, nullptr), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(D.CreateProgram(nullptr, "this is not a shader"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << "the compile log goes to the log";
    D.UseProgram(p);
    EXPECT_EQ(context->currentProgram, p);
    D.FillRect(0, 0, 8, 8, 0x3F7F0000); // drawn with the user program: blue
    D.UseProgram(nullptr);
    EXPECT_EQ(context->currentProgram, Gles_Programs[GLES_FLAT]);
    D.FillRect(8, 0, 8, 8, 0x3F7F0000);
    BITMAP* b = MakeBitmap(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    D.DrawBitmap(16, 0, b, 0, 0);
    // Drawing a bitmap switches to the built-in textured program without any UseProgram call from
    // the caller.
    EXPECT_EQ(context->currentProgram, Gles_Programs[GLES_TEXTURED]);
    auto f = ReadFrame();
    // The user program swaps channels with .bgra, so the fill at (4, 4) shows blue. After
    // UseProgram(nullptr), the same fill at x 8 is red again.
    EXPECT_TRUE(Near(Pixel(f, 4, 4), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 12, 4), {255, 0, 0, 255}));
    D.DeleteProgram(p);
    FreeBitmap(b);
}

// Before any context is current (a class registering its programs early)
// nothing can be compiled: no program, and no call into GL.
TEST_F(DriverTest, NoProgramWithoutACurrentContext)
{
    Gles_SetCurrentContext(nullptr);
    EXPECT_EQ(D.CreateProgram(nullptr, "void main() { gl_FragColor = vec4(1.0); }\n"), nullptr);
    GL_API loaded = Gl;
    Gl = GL_API{};
    Gles_SetCurrentContext(context);
    // With a context current but an empty Gl table, creation must still return null rather than
    // call through empty entries.
    EXPECT_EQ(D.CreateProgram(nullptr, "void main() { gl_FragColor = vec4(1.0); }\n"), nullptr);
    Gl = loaded;
}

TEST_F(DriverTest, VertexArraysLeaveTheCurrentProgramDrawable)
{
    D.UseProgram(Gles_Programs[GLES_VERTEX_COLOR]);
    GLES_PROGRAM* vc = Gles_Programs[GLES_VERTEX_COLOR];
    const float quad[] = {0, 0, 1, 1, 0, 1, 16, 0, 1, 1, 0, 1, 16, 16, 1, 1, 0, 1, 0, 16, 1, 1, 0, 1};
    const int locations[] = {vc->position, vc->colorAttrib};
    const int counts[] = {2, 4};
    // There are two attributes, 2 position floats and 4 color floats, over 4 vertices. Each vertex
    // is 6 interleaved floats, 24 in all.
    D.DrawVertexArrays(quad, locations, counts, 2, 4);
    D.UseProgram(nullptr);
    D.FillRect(16, 0, 16, 16, 0x3F00007F); // the flat program's position array is still on
    auto f = ReadFrame();
    // The vertex colors give yellow at (8, 8). The flat fill at x 16 that follows still draws, in
    // blue.
    EXPECT_TRUE(Near(Pixel(f, 8, 8), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 24, 8), {0, 0, 255, 255}));
}

TEST_F(DriverTest, SetUniformTextureUploadsAndBinds)
{
    BITMAP* b = MakeBitmap(4, 4, [](int, int) { return 0xFF00FF00u; });
    GLES_PROGRAM* p = Gles_Programs[GLES_TEXTURED];
    D.SetUniformTexture(p, "tex", 0, b);
    ASSERT_NE(b->texture, nullptr);
    auto* t = static_cast<GLES_TEXTURE*>(b->texture);
    // A texture uploaded through a uniform gets linear filtering and clamp-to-edge wrapping, and
    // is left bound in the context.
    EXPECT_EQ(t->minFilter, u32(GL_LINEAR));
    EXPECT_EQ(t->wrapS, u32(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(context->boundTexture, t->texture);
    // A null bitmap or a null program must return without crashing.
    D.SetUniformTexture(p, "tex", 0, nullptr);
    D.SetUniformTexture(nullptr, "tex", 0, b);
    FreeBitmap(b);
}

TEST(MacLog, NullFormatWritesNothing)
{
    testing::internal::CaptureStderr();
    Mac_Log(nullptr);
    Mac_Log("shader %d\n", 7);
    // The null format writes nothing, so the captured text is only the second call's formatted
    // line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shader 7\n");
}

} // namespace
