// The atlas page of the bundle's regular face at 12 pt and scale 2, against
// a saved PNG. When the Debian font or FreeType package changes, regenerate
// it with TAVIK_UPDATE_GOLDENS=1 and look at it again.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/text/font_atlas.h"
#include "tests/support/test_fonts.h"

namespace {

// The golden lives under TAVIK_SOURCE_DIR, so an update rewrites the file in the source tree and
// not in the build tree. Its name records the size and scale that the test renders.
const char* const kGolden = TAVIK_SOURCE_DIR "/tests/render/golden/text_atlas_tahoma_12pt_2x.png";

// Writes an 8-bit, single-channel PNG whose rows are width bytes apart with no padding. Returns
// false if the file cannot be opened, if libpng raises an error, or if the final fclose fails.
bool WriteGrey(const char* path, u32 width, u32 height, const std::vector<u8>& pixels)
{
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports write errors by longjmp back to this point. The handler frees both structs
    // and closes the file before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Row y starts at y * width. The size_t cast keeps that offset from wrapping in u32 arithmetic
    // on a large page.
    for (u32 y = 0; y < height; y++) png_write_row(png, pixels.data() + size_t(y) * width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

// Uses libpng's simplified read API. Setting PNG_FORMAT_GRAY makes libpng convert a golden of any
// colour type to one byte per pixel. The row stride of 0 passed to finish_read means tightly
// packed rows.
bool ReadGrey(const char* path, u32* width, u32* height, std::vector<u8>* pixels)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // The format must be set between begin_read and PNG_IMAGE_SIZE, because the buffer size is
    // computed from it.
    image.format = PNG_FORMAT_GRAY;
    pixels->resize(PNG_IMAGE_SIZE(image));
    *width = image.width;
    *height = image.height;
    return png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) != 0;
}

} // namespace

TEST(FontAtlasGolden, PageOfTheRegularFaceAtTwelvePointsScaleTwo)
{
    zvinternal::FontAtlas::Source source;
    source.family = "Tahoma";
    source.size = 12;
    source.charSet = zv::CharSet::latin1();
    source.baseResolution = 72;
    source.resolution = 144;
    auto atlas = zvinternal::FontAtlas::create(
        zvinternal::FilePath(std::string(TestFonts_ResourcesPath()) + "/zvresources/fonts/ttf/Tahoma.ttf"), source);
    const zvinternal::FontAtlas::Page& page = atlas->page();
    // When the variable is set, the page is written first and then read back. The comparison below
    // then also checks the PNG round trip.
    if (getenv("TAVIK_UPDATE_GOLDENS")) ASSERT_TRUE(WriteGrey(kGolden, page.width, page.height, page.pixels));
    u32 width = 0, height = 0;
    std::vector<u8> golden;
    ASSERT_TRUE(ReadGrey(kGolden, &width, &height, &golden)) << kGolden;
    // The sizes are asserted first because the loop below indexes page.pixels with golden's
    // indices.
    ASSERT_EQ(width, page.width);
    ASSERT_EQ(height, page.height);
    // Coverage may move by a few levels between FreeType builds; glyph places may not.
    size_t off = 0;
    // Counts pixels whose grey level differs by more than 8. For a 1024 x 256 page (262144
    // pixels), the bound below tolerates 262 of them.
    for (size_t i = 0; i < golden.size(); i++) off += abs(int(golden[i]) - int(page.pixels[i])) > 8;
    EXPECT_LE(off, golden.size() / 1000) << "pixels off by more than 8 levels";
}
