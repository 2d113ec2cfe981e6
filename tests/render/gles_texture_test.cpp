// Pixel conversion and the size rule, without GL.
#include <vector>

#include <gtest/gtest.h>

#include "render/gl/gles.h"

namespace {

// Each side rounds up to the next power of two: 100x30 becomes 128x32, while 64x64 and 1x1 stay as
// they are. A zero side fails, 16385 fails under a limit of 16384, and a limit of 0 lets 40000
// round up to 65536.
TEST(TextureSize, RoundsUpAndRespectsTheLimit)
{
    struct Case {
        u32 w, h;
        i32 max;
        bool ok;
        u32 W, H;
    };
    const Case cases[] = {{100, 30, 16384, true, 128, 32}, {64, 64, 16384, true, 64, 64},
                          {1, 1, 16384, true, 1, 1},       {0, 5, 16384, false, 0, 0},
                          {16385, 1, 16384, false, 0, 0},  {40000, 1, 0, true, 65536, 1}};
    for (const Case& c : cases) {
        u32 W = 0, H = 0;
        EXPECT_EQ(Gles_TextureSize(c.w, c.h, c.max, &W, &H), c.ok) << c.w << "x" << c.h;
        // Outputs are compared only for accepted sizes; for refused sizes the test expects nothing
        // of W and H.
        if (c.ok) EXPECT_EQ((std::vector<u32>{W, H}), (std::vector<u32>{c.W, c.H}));
    }
}

TEST(ConvertBitmap, ReplicatesTheLastColumnAndRow)
{
    std::vector<u32> pixels(100 * 30);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 100; x++) pixels[y * 100 + x] = 0xFF000000u | (u32(x) << 8) | u32(y);
    BITMAP b = {};
    b.format = 0x8888;
    b.width = 100;
    b.height = 30;
    b.pixels = pixels.data();
    std::vector<u8> rgba(128 * 32 * 4);
    ASSERT_TRUE(Gles_ConvertBitmap(&b, rgba.data(), 128, 32));
    auto at = [&](int x, int y) {
        return std::vector<int>(rgba.begin() + (y * 128 + x) * 4, rgba.begin() + (y * 128 + x) * 4 + 4);
    };
    EXPECT_EQ(at(5, 7), (std::vector<int>{0, 5, 7, 255}));
    // Columns 100 to 127 repeat column 99, and rows 30 and 31 repeat row 29, so (127, 31) takes
    // the source corner (99, 29).
    EXPECT_EQ(at(127, 7), (std::vector<int>{0, 99, 7, 255}));
    EXPECT_EQ(at(40, 31), (std::vector<int>{0, 40, 29, 255}));
    EXPECT_EQ(at(127, 31), (std::vector<int>{0, 99, 29, 255}));
}

TEST(ConvertBitmap, PixelFormats)
{
    struct Case {
        u16 format;
        std::vector<u8> bytes;
        std::vector<int> rgba;
    };
    // Each case is one pixel: its bytes as stored in the given format, and the R, G, B, A it must
    // convert to.
    const Case cases[] = {
        {0x3454, {0xFF, 0xFF}, {255, 255, 255, 255}}, {0x3454, {0x00, 0x20}, {0, 0, 0, 36}},
        {0x0888, {10, 20, 30}, {10, 20, 30, 255}},    {0x0565, {0x00, 0xF8}, {255, 0, 0, 255}},
        {0x0565, {0x1F, 0x00}, {0, 0, 255, 255}},     {0x8888, {0x30, 0x20, 0x10, 0x80}, {0x10, 0x20, 0x30, 0x80}},
    };
    for (const Case& c : cases) {
        BITMAP b = {};
        b.format = c.format;
        b.width = b.height = 1;
        b.pixels = const_cast<u8*>(c.bytes.data());
        u8 out[4];
        ASSERT_TRUE(Gles_ConvertBitmap(&b, out, 1, 1));
        EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), c.rgba) << std::hex << c.format;
    }
    // A zeroed bitmap, with no pixels and a zero size, is refused.
    BITMAP empty = {};
    u8 out[4];
    EXPECT_FALSE(Gles_ConvertBitmap(&empty, out, 1, 1));
}

} // namespace
