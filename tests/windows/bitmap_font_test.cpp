// Bitmap-font text: the font check, measuring, hit tests, wrapping and drawing.
#include <gtest/gtest.h>

#include <string>

#include "foundation/str.h"
#include "tests/support/recording_driver.h"
#include "tests/support/test_fonts.h"
#include "render/bitmap_font.h"

namespace {
// advance 6, space 4 (tab width 16), ellipsis 5, height 12, 'g' reaching 14
TestFontSpec Spec(u16 shift = 0)
{
    TestFontSpec s;
    s.shift = shift;
    s.space = 4;
    s.ellipsis = 5;
    s.gOffsetY = 2;
    s.gHeight = 12;
    return s;
}

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = MakeTestFont(Spec());
        font = AsFont(file);
        ASSERT_NE(font, nullptr);
        RecordingDriver_Install(&gfx);
    }

    std::string Wrap(const char* text, int width, int height, i32* widest, const BITMAPFONT* f = nullptr)
    {
        cstring<256> s;
        s.Assign(text);
        *widest = Font_WrapText(&gfx, f ? f : font, &s, width, height);
        EXPECT_EQ(s.length, strlen(s.text));
        return s.text;
    }

    std::vector<u8> file;
    BITMAPFONT* font = nullptr;
    GFX_DRIVER gfx = {};
};
} // namespace

TEST_F(BitmapFontTest, ValidateRefusesShortAndHostileFiles)
{
    std::vector<u8> shortFile(file.begin(), file.begin() + BITMAPFONT_IMAGES - 1);
    EXPECT_EQ(Font_Validate(shortFile.data(), u32(shortFile.size())), nullptr);
    EXPECT_EQ(Font_Validate(nullptr, 5000), nullptr);

    // Only the fixed part, every glyph without an image: fine.
    std::vector<u8> bare(file.begin(), file.begin() + BITMAPFONT_IMAGES);
    for (BITMAPGLYPH& g : reinterpret_cast<BITMAPFONT*>(bare.data())->glyphs) g.imageWidth = 0;
    EXPECT_NE(Font_Validate(bare.data(), u32(bare.size())), nullptr);

    const struct {
        const char* what;
        void (*spoil)(BITMAPFONT*);
    } cases[] = {
        {"offset past the end", [](BITMAPFONT* f) { f->glyphs[10].imageOffset[2] = 0x7F; }},
        {"image larger than the block", [](BITMAPFONT* f) { f->glyphs[200].imageHeight = 255; }},
        {"wider pixels than the file holds", [](BITMAPFONT* f) { f->pixelFormat = 0x8888; }},
    };
    for (const auto& c : cases) {
        std::vector<u8> bad = file;
        c.spoil(reinterpret_cast<BITMAPFONT*>(bad.data()));
        EXPECT_EQ(Font_Validate(bad.data(), u32(bad.size())), nullptr) << c.what;
    }
}

TEST_F(BitmapFontTest, MeasureTable)
{
    const struct {
        const char* text;
        int count, flags, width, height;
    } cases[] = {
        {"abc", -1, 0, 18, 14},
        {"abc", 2, 0, 12, 14},
        {"abc", 0, 0, 0, 14},
        {"", -1, 0, 0, 14},
        {"\tx", -1, 0, 22, 14},   // a tab at 0 goes to T = 16
        {"ab\tx", -1, 0, 22, 14}, // at 12 to 16
        {"\t\t", -1, 0, 32, 14},  // at T to 2T
        {"ab\nabcd\n", -1, 0, 24, 42},
        {"&File", -1, FONT_MNEMONIC, 24, 14},
        {"&File", -1, 0, 30, 14},
        {"a\x01\x1F"
         "b",
         -1, 0, 12, 14},             // control bytes take no room
        {"\xA0\xFF", -1, 0, 12, 14}, // 160..255 are measured
    };
    for (const auto& c : cases) {
        FONTSIZE size = {-1, -1};
        EXPECT_EQ(Font_MeasureText(&gfx, font, &size, c.text, c.count, c.flags), c.width) << c.text;
        EXPECT_EQ(size.width, c.width) << c.text;
        EXPECT_EQ(size.height, c.height) << c.text;
    }
    FONTSIZE size = {-1, -1};
    EXPECT_EQ(Font_MeasureText(&gfx, font, &size, nullptr, -1, 0), 0);
    EXPECT_EQ(size.height, 14);
    EXPECT_EQ(Font_MeasureText(&gfx, nullptr, &size, "abc", -1, 0), 0);
    EXPECT_EQ(size.width + size.height, 0);
}

TEST_F(BitmapFontTest, DoubleDensityHalvesEverything)
{
    std::vector<u8> f2 = MakeTestFont(Spec(1));
    BITMAPFONT* font2 = AsFont(f2);
    EXPECT_EQ(Font_MeasureText(&gfx, font2, nullptr, "abc", -1, 0), 9);
    EXPECT_EQ(Font_GetCharWidth(&gfx, font2, 'a'), 3);
    EXPECT_EQ(Font_GetLineHeight(&gfx, font2), 7);
}

TEST_F(BitmapFontTest, TabWidthZeroDoesNotMove)
{
    TestFontSpec s = Spec();
    s.space = 64; // 4 x 64 = 256: no tab width
    std::vector<u8> f = MakeTestFont(s);
    BITMAPFONT* noTab = AsFont(f);
    EXPECT_EQ(Font_MeasureText(&gfx, noTab, nullptr, "a\tb", -1, 0), 12);
    EXPECT_EQ(Font_HitTestText(&gfx, 100, 5, noTab, "a\tb", -1), 3);
    i32 widest;
    EXPECT_EQ(Wrap("a\tb", 100, 12, &widest, noTab), "a\tb");
    EXPECT_EQ(Font_DrawText(&gfx, 0, 0, noTab, 0, "a\tb", -1), 12);
}

TEST_F(BitmapFontTest, CharWidthsAndLineHeight)
{
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, 'a'), 6);
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, ' '), 4);
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, 31), 0);
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, 159), 6);
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, 160), 0); // although measuring counts it
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, 255), 0);
    EXPECT_EQ(Font_GetCharWidth(&gfx, font, 256 + 'a'), 6); // out-of-range codes stay inside the table
    EXPECT_EQ(Font_GetCharWidth(&gfx, nullptr, 'a'), 0);
    EXPECT_EQ(Font_GetLineHeight(&gfx, font), 14);
    EXPECT_EQ(Font_GetLineHeight(&gfx, nullptr), 0);
}

TEST_F(BitmapFontTest, HitTestTable)
{
    const struct {
        int x, y;
        const char* text;
        int count, index;
    } cases[] = {
        {2, 5, "abcd", -1, 0},    {3, 5, "abcd", -1, 0},  {4, 5, "abcd", -1, 1},   // past the first byte's middle
        {9, 5, "abcd", -1, 1},    {10, 5, "abcd", -1, 2}, {100, 5, "abcd", -1, 4}, // the end of the line
        {0, 5, "abcd", -1, 0},    {7, 0, "abcd", -1, 0},                           // y at the top of the first line
        {7, 15, "ab\ncd", -1, 4},                                                  // second line (line height 12 here)
        {0, 15, "ab\ncd", -1, 3},                                                  // its start
        {7, 40, "ab\ncd", -1, 5},                                                  // below the text: its length
        {7, 15, "ab\ncd", 2, 0},                                                   // the count runs out before the line
        {100, 5, "abcd", 2, 2},                                                    // ... or inside it
        {11, 5, "a\tb", -1, 1},                                                    // the tab spans 6..16
        {12, 5, "a\tb", -1, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Font_HitTestText(&gfx, c.x, c.y, font, c.text, c.count), c.index)
            << c.text << " " << c.x << "," << c.y;
    EXPECT_EQ(Font_HitTestText(&gfx, 5, 5, nullptr, "abc", -1), 0);
}

TEST_F(BitmapFontTest, WrapBreaksAtSpacesOrCutsWithTheEllipsis)
{
    i32 w = 0;
    // Two lines fit: the space becomes a new line.
    EXPECT_EQ(Wrap("abcd efgh", 50, 24, &w), "abcd\nefgh");
    EXPECT_EQ(w, 46);
    // One line fits: cut near the width, the rest of the word hidden.
    EXPECT_EQ(Wrap("abcd efgh", 50, 12, &w), "abcd e\x85\x1F\x1F");
    EXPECT_EQ(w, 46);
    // A word wider than the last line: ellipsis, then hidden bytes up to the space, then the end.
    EXPECT_EQ(Wrap("abcdefghij klm", 30, 12, &w), std::string("abc\x85") + std::string(6, '\x1F'));
    EXPECT_EQ(w, 30); // the widest pen seen while scanning
    // A long word on an earlier line is cut too, and the text goes on below it.
    EXPECT_EQ(Wrap("abcdefghij klm", 30, 36, &w), std::string("abc\x85") + std::string(6, '\x1F') + "\nklm");
    // Existing new lines count; lines that do not fit end the text.
    EXPECT_EQ(Wrap("ab\ncd\nef", 100, 24, &w), "ab\ncd");
    EXPECT_EQ(Wrap("abc", 100, 11, &w), "");
    EXPECT_EQ(Wrap("", 100, 100, &w), "");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(Wrap("a", 0, 12, &w), "\x85");
}

TEST_F(BitmapFontTest, WrapWorksInFontPixels)
{
    std::vector<u8> f2 = MakeTestFont(Spec(1));
    i32 w = 0;
    EXPECT_EQ(Wrap("abcd efgh", 25, 12, &w, AsFont(f2)), "abcd\nefgh");
    EXPECT_EQ(w, 46); // not halved
}

TEST_F(BitmapFontTest, DrawInRectAlignsAndUnderlinesMnemonics)
{
    GFXRECT rect = {10, 20, 100, 40};
    Font_DrawTextInRect(&gfx, &rect, font, 0x112233, "&File\nab",
                        FONT_MNEMONIC | FONT_ALIGN_HCENTER | FONT_ALIGN_VCENTER);
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{
                                         "Glyph(48,26,'F',0x112233)",
                                         "FillRect(48,39,5,1,0x112233)",
                                         "Glyph(54,26,'i',0x112233)",
                                         "Glyph(60,26,'l',0x112233)",
                                         "Glyph(66,26,'e',0x112233)",
                                         "Glyph(54,40,'a',0x112233)",
                                         "Glyph(60,40,'b',0x112233)",
                                     }));
    RecordingDriver_Clear();
    Font_DrawTextInRectV(&gfx, rect, font, 0x112233,
                         "\x04"
                         "a\x07"
                         "b",
                         FONT_ALIGN_RIGHT | FONT_ALIGN_BOTTOM | FONT_UNDERLINE);
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{
                                         "Glyph(97,46,'a',0x800000)",
                                         "Glyph(103,46,'b',0x112233)",
                                         "FillRect(98,59,11,1,0x112233)",
                                     }));
}

TEST_F(BitmapFontTest, DrawTextFollowsTabsAndNewLines)
{
    EXPECT_EQ(Font_DrawText(&gfx, 5, 7, font, 0x10, "a\tb\ncd", -1), 22);
    EXPECT_EQ(RecordingDriver_Log(),
              (std::vector<std::string>{"Glyph(5,7,'a',0x000010)", "Glyph(21,7,'b',0x000010)",
                                        "Glyph(5,21,'c',0x000010)", "Glyph(11,21,'d',0x000010)"}));
    i32 y = 7;
    EXPECT_EQ(Font_DrawTextAt(&gfx, 5, &y, font, 0, "ab\ncde", -1), 5 + 18);
    EXPECT_EQ(y, 21);
    EXPECT_EQ(Font_DrawText(&gfx, 0, 0, font, 0, "", -1), 0);
    EXPECT_EQ(Font_DrawText(&gfx, 0, 0, nullptr, 0, "a", -1), 0);
    EXPECT_EQ(Font_DrawText(&gfx, 0, 0, font, 0, "abc", 0), 0);
}

TEST_F(BitmapFontTest, CharPositionOfAlignedText)
{
    GFXRECT rect = {10, 20, 100, 40};
    i32 x = -1, y = -1;
    EXPECT_EQ(Font_GetCharPosition(&gfx, &rect, font, "ab\ncd", 4, 0, &x, &y), 1);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(Font_GetCharPosition(&gfx, &rect, font, "ab\ncd", 0, FONT_ALIGN_RIGHT, &x, &y), 1);
    EXPECT_EQ(x, 10 + 100 - 12); // no one-pixel inset here
    EXPECT_EQ(Font_GetCharPosition(&gfx, &rect, font, "ab", 99, 0, &x, &y), 1);
    EXPECT_EQ(x, 22);
    EXPECT_EQ(Font_GetCharPosition(&gfx, &rect, nullptr, "ab", 0, 0, &x, &y), 0);
}
