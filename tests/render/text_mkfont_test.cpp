// The bitmap fonts mkfont wrote into the build's resources at build time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/bitmap_font.h"
#include "tests/support/recording_driver.h"
#include "tests/support/test_fonts.h"

namespace {

// Reads the whole file as bytes; a name that does not open gives an empty vector, which the first
// test checks before validating.
std::vector<u8> ReadFont(const std::string& name)
{
    std::ifstream in(std::string(TestFonts_ResourcesPath()) + "/Fonts/" + name, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Names read family_size_style, with @2x for the doubled bitmaps; Font_Validate returns null for a
// file it rejects.
TEST(Mkfont, EveryRequestedSizeAndStyleIsAValidFont)
{
    // Sizes and styles the window system asks for: 10/0, 10/1, 11/0, 12/0, 20/1.
    for (const char* name : {"tahoma_10_0", "tahoma_10_1", "tahoma_11_0", "tahoma_12_0", "tahoma_20_1",
                             "tahoma@2x_10_0", "tahoma@2x_20_1"}) {
        SCOPED_TRACE(name);
        std::vector<u8> file = ReadFont(name);
        ASSERT_FALSE(file.empty());
        EXPECT_NE(Font_Validate(file.data(), u32(file.size())), nullptr);
    }
    int files = 0;
    // After the named files, every file in the directory must validate too, and at least 40 must
    // be present.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TestFonts_ResourcesPath()) + "/Fonts")) {
        std::vector<u8> file = ReadFont(entry.path().filename().string());
        EXPECT_NE(Font_Validate(file.data(), u32(file.size())), nullptr) << entry.path();
        files++;
    }
    EXPECT_GE(files, 40);
}

TEST(Mkfont, AdvancesAndLinesFollowTheFace)
{
    std::vector<u8> regular = ReadFont("tahoma_12_0"), bold = ReadFont("tahoma_12_1"),
                    twice = ReadFont("tahoma@2x_12_0");
    BITMAPFONT* r = Font_Validate(regular.data(), u32(regular.size()));
    BITMAPFONT* b = Font_Validate(bold.data(), u32(bold.size()));
    BITMAPFONT* t = Font_Validate(twice.data(), u32(twice.size()));
    ASSERT_TRUE(r && b && t);
    EXPECT_EQ(r->pixelFormat, 0x8000);
    // The @2x file carries scaleShift 1, and below it measures like the 1x font within a pixel.
    EXPECT_EQ(t->scaleShift, 1);
    EXPECT_EQ(Font_GetLineHeight(nullptr, r), 15); // DejaVu Sans at 12 pixels: 13.97 in whole hinted pixels
    // 'H' is 1542 of 2048 font units wide, so at 12 pixels about 9.03, with a pixel allowed for
    // hinting.
    EXPECT_NEAR(Font_GetCharWidth(nullptr, r, 'H'), 1542.0 * 12 / 2048, 1.0);
    EXPECT_GT(Font_GetCharWidth(nullptr, b, 'H'), Font_GetCharWidth(nullptr, r, 'H') - 1);
    EXPECT_NEAR(Font_GetCharWidth(nullptr, t, 'H'), Font_GetCharWidth(nullptr, r, 'H'), 1.0);
    EXPECT_GT(Font_GetCharWidth(nullptr, r, BITMAPFONT_ELLIPSIS), 0); // 0x85 is U+2026
    const BITMAPGLYPH& g = r->glyphs['g' - BITMAPFONT_FIRST_CODE];
    EXPECT_GT(g.offsetY + g.imageHeight, 10); // the descender reaches below the baseline
    FONTSIZE size;
    EXPECT_EQ(Font_MeasureText(nullptr, r, &size, "Hi\nthere", -1, 0), size.width);
    // Font_MeasureText returns the width it also stores in size; two lines at the 15-pixel line
    // height give 30.
    EXPECT_EQ(size.height, 30);

    // Drawn character by character through the driver's bitmap-font slot.
    RecordingDriver_Install(&Gfx_Driver);
    Font_DrawText(&Gfx_Driver, 5, 7, r, 0x7F0000, "Hi", -1);
    int advance = Font_GetCharWidth(nullptr, r, 'H');
    EXPECT_EQ(RecordingDriver_Log(),
              (std::vector<std::string>{"Glyph(5,7,'H',0x7F0000)",
                                        "Glyph(" + std::to_string(5 + advance) + ",7,'i',0x7F0000)"}));
    // A default-constructed driver is put back so the recording one does not outlive this test.
    Gfx_Driver = GFX_DRIVER();
}
