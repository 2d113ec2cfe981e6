#include "tests/render/gl_test_env.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>

void GlTest::SetUp()
{
    ASSERT_TRUE(GlContext_CreateMaster(kDesktop)) << "no EGL " << TAVIK_GL_KIND << " context";
    savedGl = Gl;
    Gles_InstallDriver(1.0f);
    context = Gles_CreateContext(kDesktop);
    ASSERT_NE(context, nullptr);
    OpenWindow(64, 64);
}

void GlTest::TearDown()
{
    Gl = savedGl;
    Gles_DestroyContext(context);
    GlContext_DestroySurface(surface);
    surface = nullptr;
}

void GlTest::OpenWindow(int w, int h)
{
    if (surface) GlContext_DestroySurface(surface);
    surface = GlContext_CreateSurface(w, h);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(GlContext_MakeCurrent(surface));
    width = w;
    height = h;
    GFXCONTEXT& g = Gfx_Driver.context;
    g = GFXCONTEXT{};
    g.viewScale = 1.0f;
    g.surfaceWidth = g.osWindowWidth = w;
    g.surfaceHeight = g.osWindowHeight = h;
    g.clip = {0, 0, w, h};
    Gles_SetCurrentContext(context);
    Gles_BeginFrame(context, w, h);
}

std::vector<u8> GlTest::ReadFrame()
{
    std::vector<u8> frame(size_t(width) * height * 4);
    EXPECT_TRUE(GlContext_ReadPixels(surface, frame.data(), width, height));
    return frame;
}

RGBA GlTest::Pixel(const std::vector<u8>& f, int x, int y) const
{
    const u8* p = &f[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult Near(RGBA a, RGBA e, int tolerance)
{
    int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                                         << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b) << ","
                                         << int(e.a) << ")";
}

void GlTest::ExpectGolden(const std::string& name)
{
    std::string golden = std::string(TAVIK_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
    std::string base = name + "_" + TAVIK_GL_KIND;
    std::replace(base.begin(), base.end(), '/', '_');
    Golden_Expect(golden, ReadFrame(), width, height, 2, base);
}

BITMAP* MakeBitmap(int w, int h, u32 (*pixel)(int x, int y), u16 shift, u32 flags)
{
    BITMAP* b = static_cast<BITMAP*>(std::calloc(1, sizeof(BITMAP) + size_t(w) * h * 4));
    b->format = 0x8888;
    b->width = u16(w);
    b->height = u16(h);
    b->scaleShift = shift;
    b->flags = flags;
    u32* p = reinterpret_cast<u32*>(b + 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[y * w + x] = pixel(x, y);
    return b;
}

void FreeBitmap(BITMAP* b)
{
    Bitmap_ReleaseTexture(b);
    std::free(b);
}
