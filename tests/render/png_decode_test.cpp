// PNG decoding: every fixture decodes to what libpng's simplified reader gives
// for the same file; damaged, truncated and oversized files give null.
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"
#include "tests/render/resource_fixtures.h"

using namespace fixtures;

namespace {

struct BitmapDeleter {
    void operator()(BITMAP* b) const { Sys_Free(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

BitmapPtr Decode(const Bytes& file) { return BitmapPtr(Png_DecodeMemory(file.data(), u32(file.size()))); }

Bytes Pixels(const BITMAP* b)
{
    const u8* p = reinterpret_cast<const u8*>(b + 1);
    return Bytes(p, p + size_t(b->width) * b->height * 4);
}

struct Fixture {
    const char* name;
    Bytes file;
    bool translucent; // some pixel has alpha below 255
};

std::vector<Fixture> Fixtures()
{
    const u32 w = 13, h = 7; // odd sizes: no row lines up with a word
    std::vector<Fixture> f;
    f.push_back({"grey", SimplePng(w, h, PNG_FORMAT_GRAY, Pattern(w * h, 1)), false});
    f.push_back({"grey+alpha", SimplePng(w, h, PNG_FORMAT_GA, Pattern(w * h * 2, 2)), true});
    f.push_back({"rgb", SimplePng(w, h, PNG_FORMAT_RGB, Pattern(w * h * 3, 3)), false});
    f.push_back({"rgba", SimplePng(w, h, PNG_FORMAT_RGBA, Pattern(w * h * 4, 4)), true});

    Bytes indices = Pattern(w * h, 5);
    for (u8& i : indices) i %= 16;
    f.push_back({"palette", SimplePng(w, h, PNG_FORMAT_RGB_COLORMAP, indices, Pattern(16 * 3, 6), 16), false});
    Bytes rgbaMap = Pattern(16 * 4, 7);
    rgbaMap[3] = 0; // one fully transparent entry
    f.push_back({"palette+tRNS", SimplePng(w, h, PNG_FORMAT_RGBA_COLORMAP, indices, rgbaMap, 16), true});

    // 16-bit RGBA, opaque, so that the reader's linear output is not premultiplied.
    Bytes rows16 = Pattern(w * h * 8, 8);
    for (size_t i = 6; i < rows16.size(); i += 8) rows16[i] = rows16[i + 1] = 0xFF;
    f.push_back({"rgba16", FullPng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, rows16), false});

    Bytes grey2 = Pattern(((w * 2 + 7) / 8) * h, 9);
    f.push_back({"grey 2-bit", FullPng(w, h, PNG_COLOR_TYPE_GRAY, 2, false, grey2), false});
    f.push_back({"rgb interlaced", FullPng(w, h, PNG_COLOR_TYPE_RGB, 8, true, Pattern(w * h * 3, 10)), false});

    std::vector<png_color> palette(16);
    Bytes colours = Pattern(16 * 3, 11);
    for (int i = 0; i < 16; i++) palette[i] = {colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
    Bytes packed = Pattern(((w * 4 + 7) / 8) * h, 12);
    f.push_back({"palette 4-bit interlaced+tRNS",
                 FullPng(w, h, PNG_COLOR_TYPE_PALETTE, 4, true, packed, palette, Bytes{0, 128, 255}), true});
    return f;
}

} // namespace

TEST(PngDecode, EveryFixturePassesPngcheckAndMatchesTheSimplifiedReader)
{
    ASSERT_TRUE(HaveTool("pngcheck")) << "pngcheck is in scripts/packages.txt";
    TempDir dir;
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.file.empty());
        std::string path = dir / "f.png";
        WriteFile(path, f.file);
        EXPECT_EQ(Shell("pngcheck -q " + path + " >/dev/null"), 0);

        BitmapPtr b = Decode(f.file);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->format, 0x8888);
        EXPECT_EQ(b->width, 13);
        EXPECT_EQ(b->height, 7);
        EXPECT_EQ(b->scaleShift, 0);
        EXPECT_EQ(b->pixels, nullptr);
        EXPECT_EQ(b->texture, nullptr);
        Bytes got = Pixels(b.get());
        Bytes expected;
        if (std::string(f.name) == "rgba16") {
            // 16-bit: the reader's linear output, cut to the high byte, in B, G, R, A order.
            Bytes linear = SimpleRead(f.file, PNG_FORMAT_LINEAR_RGB_ALPHA);
            ASSERT_EQ(linear.size(), got.size() * 2);
            const u16* v = reinterpret_cast<const u16*>(linear.data());
            for (size_t i = 0; i < got.size(); i += 4)
                for (int c : {2, 1, 0, 3}) expected.push_back(u8(v[i + c] >> 8));
        } else {
            expected = SimpleRead(f.file);
        }
        EXPECT_EQ(got, expected);
        bool anyTranslucent = false;
        for (size_t i = 3; i < got.size(); i += 4) anyTranslucent |= got[i] != 0xFF;
        EXPECT_EQ(anyTranslucent, f.translucent);

        i32 width = 0, height = 0;
        EXPECT_TRUE(Png_GetImageSize(nullptr, f.file.data(), u32(f.file.size()), 0, &width, &height));
        EXPECT_EQ(width, 13);
        EXPECT_EQ(height, 7);
    }
}

TEST(PngDecode, TypesOtherThanPngNeverDecode)
{
    Bytes file = SimplePng(2, 2, PNG_FORMAT_RGB, Pattern(12));
    EXPECT_STREQ(Png_GetExtension(nullptr, 0), "png");
    EXPECT_STREQ(Png_GetExtension(nullptr, 1), "jpg");
    EXPECT_STREQ(Png_GetExtension(nullptr, 2), "tga");
    EXPECT_EQ(Png_GetExtension(nullptr, 3), nullptr);
    BitmapPtr png(Png_DecodeImage(nullptr, file.data(), u32(file.size()), 0));
    EXPECT_NE(png, nullptr);
    for (u32 type : {1u, 2u, 3u}) EXPECT_EQ(Png_DecodeImage(nullptr, file.data(), u32(file.size()), type), nullptr);
    EXPECT_EQ(Png_DecodeImage(nullptr, nullptr, 10, 0), nullptr);
    i32 w = -1, h = -1;
    EXPECT_FALSE(Png_GetImageSize(nullptr, file.data(), u32(file.size()), 1, &w, &h));
    EXPECT_FALSE(Png_GetImageSize(nullptr, nullptr, 10, 0, &w, &h));
    EXPECT_EQ(w, -1);
}

// Every cut of a file fails cleanly: a read past the end stops the decode
// instead of leaving libpng's buffer uninitialised.
TEST(PngDecode, TruncatedAndRandomDataGiveNull)
{
    Bytes file = SimplePng(9, 9, PNG_FORMAT_RGBA, Pattern(9 * 9 * 4, 3));
    for (size_t n = 0; n < file.size(); n++) {
        Bytes cut(file.begin(), file.begin() + long(n));
        EXPECT_EQ(Decode(cut), nullptr) << n;
        i32 w, h;
        EXPECT_FALSE(Png_GetImageSize(nullptr, cut.data(), u32(cut.size()), 0, &w, &h)) << n;
    }
    for (u32 seed = 1; seed < 50; seed++) EXPECT_EQ(Decode(Pattern(200, seed)), nullptr);
    Bytes damaged = file;
    damaged[damaged.size() / 2] ^= 0x55; // inside the image data: its CRC no longer matches
    EXPECT_EQ(Decode(damaged), nullptr);
}

// A bitmap holds u16 sides, and the pixel count is capped so that a small file
// cannot ask for gigabytes.
TEST(PngDecode, OversizedImagesAreRefused)
{
    struct Case {
        u32 width, height;
    } cases[] = {{65536, 1}, {1, 65536}, {8193, 8193}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Bytes rows(size_t((c.width + 7) / 8) * c.height, 0);
        Bytes file = FullPng(c.width, c.height, PNG_COLOR_TYPE_GRAY, 1, false, rows);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(Decode(file), nullptr);
    }
    // The largest side a bitmap holds still decodes.
    Bytes rows(size_t((65535 + 7) / 8) * 2, 0);
    BitmapPtr wide = Decode(FullPng(65535, 2, PNG_COLOR_TYPE_GRAY, 1, false, rows));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 65535);
}
