// The GL state cache: repeated state issues no GL call, counted at the GL
// entry points.
#include "render/text_hooks.h"
#include "tests/render/gl_counter.h"
#include "tests/render/gl_test_env.h"

namespace {

// This is an alias for the global driver table whose slots the tests call.
GFX_DRIVER& D = Gfx_Driver;

class CacheTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The counters are installed after the base SetUp, so they wrap the table as the fixture
        // left it. The base TearDown later puts back its own saved table.
        GlCounter_Install();
    }
};

TEST_F(CacheTest, RepeatedBlendPairProgramAndTextureIssueNothing)
{
    BITMAP* b = MakeBitmap(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    // The first fill and the two draws bring the flat program, the textured program, the blend
    // state and the texture into the cache. The second fill returns to the flat state, so the
    // counted fill after the reset finds everything already set.
    D.FillRect(0, 0, 4, 4, 0x50FF0000);
    D.DrawBitmap(0, 0, b, 0, GFX_SMOOTH);
    D.DrawBitmap(0, 0, b, 0, GFX_SMOOTH);
    D.FillRect(0, 0, 4, 4, 0x50FF0000);
    GlCounter_Reset();
    D.FillRect(0, 0, 4, 4, 0x50FF0000);
    EXPECT_EQ(GlCounter_Get("BlendFuncSeparate"), 0);
    EXPECT_EQ(GlCounter_Get("Enable"), 0);
    EXPECT_EQ(GlCounter_Get("UseProgram"), 0);
    // One DrawArrays shows that the fill still reached GL; only the state calls were skipped.
    EXPECT_EQ(GlCounter_Get("DrawArrays"), 1);
    D.DrawBitmap(0, 0, b, 0, GFX_SMOOTH);
    GlCounter_Reset();
    D.DrawBitmap(0, 0, b, 0, GFX_SMOOTH);
    EXPECT_EQ(GlCounter_Get("BindTexture"), 0);
    EXPECT_EQ(GlCounter_Get("TexParameteri"), 0);
    EXPECT_EQ(GlCounter_Get("UseProgram"), 0);
    EXPECT_EQ(GlCounter_Get("BlendFuncSeparate"), 0);
    FreeBitmap(b);
}

TEST_F(CacheTest, ChangingTheBlendSwitchReissuesThePair)
{
    D.FillRect(0, 0, 4, 4, 0x50FF0000); // on
    D.FillRect(0, 0, 4, 4, 0x10FF0000); // off
    GlCounter_Reset();
    // Expecting one BlendFuncSeparate here means the cached pair is dropped when blending goes
    // off, rather than kept across the switch.
    D.FillRect(0, 0, 4, 4, 0x50FF0000); // on again: same pair, issued again
    EXPECT_EQ(GlCounter_Get("Enable"), 1);
    EXPECT_EQ(GlCounter_Get("BlendFuncSeparate"), 1);
}

TEST_F(CacheTest, MissingUniformAskedTwiceAsksGlOnce)
{
    GLES_PROGRAM* p = Gles_Programs[GLES_FLAT];
    GlCounter_Reset();
    EXPECT_EQ(D.GetUniformLocation(p, "noSuchUniform"), -1);
    EXPECT_EQ(D.GetUniformLocation(p, "noSuchUniform"), -1);
    // A -1 answer is cached just like a found location, so asking for the same missing name again
    // stays out of GL.
    EXPECT_EQ(GlCounter_Get("GetUniformLocation"), 1);
    EXPECT_EQ(D.GetAttribLocation(p, "noSuchAttribute"), -1);
    EXPECT_EQ(D.GetAttribLocation(p, "noSuchAttribute"), -1);
    EXPECT_EQ(GlCounter_Get("GetAttribLocation"), 1);
    EXPECT_EQ(D.GetUniformLocation(nullptr, "color"), -1);
}

TEST_F(CacheTest, DeletingAnyTextureForgetsBindingsInEveryContext)
{
    GLES_CONTEXT* second = Gles_CreateContext(kDesktop);
    ASSERT_NE(second, nullptr);
    Gles_SetCurrentContext(context);
    BITMAP* a = MakeBitmap(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    BITMAP* b = MakeBitmap(4, 4, [](int, int) { return 0xFF000000u; });
    D.DrawBitmap(0, 0, a, 0, 0);
    D.UploadBitmap(b);
    D.DrawBitmap(0, 0, a, 0, 0);
    EXPECT_NE(context->boundTexture, 0u);
    // Copying the binding into the second context sets up the check below: releasing b, whose
    // texture is not the bound one, still clears the cached binding in both contexts.
    second->boundTexture = context->boundTexture;
    Bitmap_ReleaseTexture(b); // not the bound one
    EXPECT_EQ(context->boundTexture, 0u);
    EXPECT_EQ(second->boundTexture, 0u);
    GlCounter_Reset();
    D.DrawBitmap(0, 0, a, 0, 0);
    // With the binding forgotten, drawing a has to bind its texture again, and does so exactly
    // once.
    EXPECT_EQ(GlCounter_Get("BindTexture"), 1);
    Gles_DestroyContext(second);
    FreeBitmap(a);
    FreeBitmap(b);
}

TEST_F(CacheTest, UniformOfANonCurrentProgramLandsOnTheCurrentOne)
{
    GLES_PROGRAM* user = static_cast<GLES_PROGRAM*>(
        D.CreateProgram(nullptr, "uniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n"));
    ASSERT_NE(user, nullptr);
    D.FillRect(0, 0, 4, 4, 0x3F7F0000); // the flat program is current
    GlCounter_Reset();
    const float v[4] = {1, 0, 0, 1};
    // The value goes to whatever program GL has current, which is the flat one. The test shows
    // this by counting no UseProgram call and by the context's current program staying unchanged.
    D.SetUniformFloat(user, "tint", v, 4);
    EXPECT_EQ(GlCounter_Get("UseProgram"), 0) << "the named program is not made current";
    EXPECT_EQ(GlCounter_Get("Uniform4f"), 1);
    EXPECT_EQ(context->currentProgram, Gles_Programs[GLES_FLAT]);
    // Counts outside 1..4, including 0 for the integer setter, issue no uniform call, so the
    // Uniform4f count stays at 1.
    D.SetUniformFloat(user, "tint", v, 5); // outside 1..4: nothing
    D.SetUniformInt(user, "tint", reinterpret_cast<const int*>(v), 0);
    EXPECT_EQ(GlCounter_Get("Uniform4f"), 1);
    D.DeleteProgram(user);
}

TEST_F(CacheTest, CacheTextureReleasedWithoutContextWaitsForAFlush)
{
    zvgl::TextureCache& cache = zvgl::TextureCache::shared();
    zvgl::TextureCache::Description d = {
        GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 1, 0};
    const u8 pixels[6] = {0, 50, 100, 150, 200, 250};
    u64 key = cache.createTexture(d, pixels, 3, 2);
    ASSERT_NE(key, 0u);
    ASSERT_NE(cache.texture(key), nullptr);
    EXPECT_EQ(cache.texture(key)->width, 3u);
    // With no current context the delete cannot be issued. The texture is queued instead: the key
    // is cleared at once and pendingCount rises by one.
    Gles_SetCurrentContext(nullptr);
    GlCounter_Reset();
    Text_Hooks.releaseTexture(&key); // entry 2, as the text engine calls it
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(GlCounter_Get("DeleteTextures"), 0);
    EXPECT_EQ(cache.pendingCount(), 1u);
    Gles_SetCurrentContext(context);
    // The queued delete is issued only by this flush, once a context is current again.
    cache.flushPendingDeletes();
    EXPECT_EQ(GlCounter_Get("DeleteTextures"), 1);
    EXPECT_EQ(cache.pendingCount(), 0u);
}

} // namespace
