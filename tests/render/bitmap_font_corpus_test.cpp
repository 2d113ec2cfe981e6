// Replays the saved bitmap-font fuzzing corpus through the font check and the
// glyph-grid conversion, and checks the grid of a known font.
#include "fuzz/bitmap_font_fuzz_harness.h"
#include "fuzz/corpus_replay.h"
#include "tests/support/test_fonts.h"

TEST(BitmapFontCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/bitmap_font", bitmap_font_fuzz::Run);
}

TEST(BitmapFontGrid, CellsArePowersOfTwoWithEachCharacterInItsCell)
{
    TestFontSpec spec;
    spec.imageWidth = 5; // 5 x 8 images, 'g' 5 x 10
    std::vector<u8> file = MakeTestFont(spec);
    BITMAPFONT* font = AsFont(file);
    ASSERT_NE(font, nullptr);
    const BITMAPGLYPH& a = font->glyphs['A' - BITMAPFONT_FIRST_CODE];
    u32 offset = a.imageOffset[0] | (a.imageOffset[1] << 8) | (a.imageOffset[2] << 16);
    file[BITMAPFONT_IMAGES + offset + 1 * 5 + 2] = 200; // row 1, column 2 of 'A'
    GLES_FONTGRID grid;
    ASSERT_TRUE(Gles_ConvertBitmapFont(font, u32(file.size()), &grid));
    EXPECT_EQ((std::vector<u32>{grid.cellWidth, grid.cellHeight, grid.width, grid.height}),
              (std::vector<u32>{8, 16, 128, 256}));
    // 'A' = 65: column 1, row 4.
    size_t at = (size_t(4 * 16 + 1) * grid.width + 1 * 8 + 2) * 4;
    EXPECT_EQ((std::vector<int>{grid.rgba[at], grid.rgba[at + 1], grid.rgba[at + 2], grid.rgba[at + 3]}),
              (std::vector<int>{255, 255, 255, 200}));
    EXPECT_EQ(grid.rgba[at + 4 + 3], 0) << "the next pixel is clear";
    // Only blocks that passed the check are converted; the truncated block is refused.
    EXPECT_EQ(Font_Validate(file.data(), u32(file.size() - 1)), nullptr);
}
