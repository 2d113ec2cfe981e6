/*
 * Provides the fixture for driver tests. SetUp creates the EGL master, saves the Gl table,
 * installs the driver at scale 1, creates one driver context and opens a 64 x 64 surface. TearDown
 * puts the saved table back before it destroys the context and the surface. OpenWindow resets the
 * shared Gfx_Driver.context to the new size and begins a frame, so drawing works right after it.
 * Frames are read back as RGBA rows, top row first, and compared with golden PNGs that are read
 * and written through libpng's simplified API. The comparison counts pixels whose largest channel
 * difference passes a limit.
 */
#include "tests/render/gl_test_env.h"

#include <cstdlib>
#include <cstring>
#include <png.h>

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
    // The table is restored first, so any wrappers put in by a test are gone before the destroy
    // calls reach GL.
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
    // The whole graphics context is zeroed before the fields below are set, so nothing from an
    // earlier test or size carries over. Because of that, viewScale has to be put back to 1
    // explicitly.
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
    // Each pixel is four bytes and each row is width pixels long, top row first. In a 64-wide
    // frame, pixel (2, 1) starts at (64 + 2) * 4 = 264.
    const u8* p = &f[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult Near(RGBA a, RGBA e, int tolerance)
{
    // Only the largest of the four channel differences counts. With the default tolerance of 2, a
    // single channel that is off by 3 fails even when the other three match.
    int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                                         << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b) << ","
                                         << int(e.a) << ")";
}

bool WritePng(const std::string& path, const std::vector<u8>& rgba, int w, int h)
{
    png_image image;
    // The simplified API needs the struct zeroed and its version set before any call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, std::vector<u8>* rgba, int* w, int* h)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE reads the format set just above, so the buffer is sized for 4-byte RGBA
    // whatever the file itself stores.
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *w = int(image.width);
    *h = int(image.height);
    return true;
}

void GlTest::ExpectGolden(const std::string& name)
{
    std::vector<u8> frame = ReadFrame();
    std::string golden = std::string(TAVIK_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
    const char* update = std::getenv("TAVIK_UPDATE_GOLDENS");
    // Only a value whose first character is '1' rewrites the golden, from this frame, and nothing
    // is compared.
    if (update && *update == '1') {
        ASSERT_TRUE(WritePng(golden, frame, width, height));
        return;
    }
    std::vector<u8> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(golden, &expected, &w, &h)) << "missing golden " << golden;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    // One shared tolerance: channels within 2 levels, except 0.1% of pixels.
    std::vector<u8> diff(frame.size(), 0);
    size_t bad = 0;
    // A pixel counts as bad when any channel differs by more than 2. The diff image shows that
    // largest difference times 16 in gray, clamped at 255: a difference of 3 shows as 48, and 16
    // or more shows as white.
    for (size_t i = 0; i < frame.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; k++) d = std::max(d, std::abs(int(frame[i + k]) - int(expected[i + k])));
        if (d > 2) bad++;
        diff[i] = diff[i + 1] = diff[i + 2] = u8(std::min(255, d * 16));
        diff[i + 3] = 255;
    }
    size_t pixels = frame.size() / 4;
    // The test fails when more than one pixel in a thousand is bad. A 64 x 64 frame has 4096
    // pixels, so 5 bad pixels fail (5000 > 4096) and 4 pass.
    if (bad * 1000 > pixels) {
        // The output files go to the working directory, and TAVIK_GL_KIND in their names keeps
        // runs against different GL kinds apart.
        std::string base = name + "_" + TAVIK_GL_KIND;
        WritePng(base + "_actual.png", frame, width, height);
        WritePng(base + "_diff.png", diff, width, height);
        ADD_FAILURE() << name << ": " << bad << " of " << pixels << " pixels differ; wrote " << base
                      << "_actual.png and " << base << "_diff.png";
    }
}

BITMAP* MakeBitmap(int w, int h, u32 (*pixel)(int x, int y), u16 shift, u32 flags)
{
    // calloc zeroes the header, so the texture pointer and the other fields start at zero. The
    // pixels share the same block, so a single std::free releases both.
    BITMAP* b = static_cast<BITMAP*>(std::calloc(1, sizeof(BITMAP) + size_t(w) * h * 4));
    b->format = 0x8888;
    b->width = u16(w);
    b->height = u16(h);
    b->scaleShift = shift;
    b->flags = flags;
    // The pixels start right after the header, at b + 1, as one u32 per pixel in row order, each
    // produced by the callback.
    u32* p = reinterpret_cast<u32*>(b + 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[y * w + x] = pixel(x, y);
    return b;
}

void FreeBitmap(BITMAP* b)
{
    // The texture is released while the header is still valid, before its memory goes back.
    Bitmap_ReleaseTexture(b);
    std::free(b);
}

void ExpectFrameMatchesGolden(const std::string& path, const std::vector<u8>& frame, int width, int height)
{
    const char* update = std::getenv("TAVIK_UPDATE_GOLDENS");
    if (update && *update == '1') {
        ASSERT_TRUE(WritePng(path, frame, width, height));
        return;
    }
    std::vector<u8> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, &expected, &w, &h)) << "missing golden " << path;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    size_t off = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 4; k++) d = std::max(d, std::abs(int(frame[i + k]) - int(expected[i + k])));
        if (d > 3) off++;
    }
    // The limit uses integer division: for 4096 pixels, 4096 / 1000 = 4 pixels may differ by more
    // than 3.
    if (off > frame.size() / 4 / 1000) {
        // The name keeps only the part after the last '/', and size() - 4 drops a four-character
        // ending such as ".png".
        std::string name = path.substr(path.find_last_of('/') + 1);
        WritePng(name.substr(0, name.size() - 4) + "_actual.png", frame, width, height);
    }
    EXPECT_LE(off, frame.size() / 4 / 1000) << off << " pixels differ from " << path;
}

void ExpectFrameGolden(std::vector<u8> frame, const std::string& path, int w, int h)
{
    // The frame is a by-value copy, so forcing alpha to 255 leaves the caller's frame untouched.
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 255; // a window on screen is opaque
    ExpectFrameMatchesGolden(path, frame, w, h);
}
