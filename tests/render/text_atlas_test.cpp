// Glyph atlases on FreeType, with the bundle's fonts. Expected sizes come
// from FreeType itself, opened here as a peer.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "render/text/freetype_font_atlas.h"
#include "render/text_hooks.h"
#include "tests/support/test_fonts.h"

using zvinternal::FontAtlas;
using zvinternal::FreeTypeFontAtlas;

namespace {

std::string FontPath(const char* family)
{
    return std::string(TestFonts_ResourcesPath()) + "/zvresources/fonts/ttf/" + family + ".ttf";
}

// A 72 dpi base makes one point equal one base pixel, and the rendering resolution is 72 times
// scale. At 12 pt and scale 2 the glyphs are rasterized at 144 dpi, which is 24 pixels; that is
// why the peers below open the face at 24.
FontAtlas::Source MakeSource(const char* family, float size, float scale,
                             const zv::CharSet& set = zv::CharSet::latin1())
{
    FontAtlas::Source s;
    s.family = family;
    s.size = size;
    s.charSet = set;
    s.baseResolution = 72;
    s.resolution = 72 * scale;
    return s;
}

// The static_pointer_cast does no check. The helper relies on FontAtlas::create building a
// FreeTypeFontAtlas for these font files.
std::shared_ptr<FreeTypeFontAtlas> Make(const char* family, float size, float scale,
                                        const zv::CharSet& set = zv::CharSet::latin1())
{
    auto atlas = FontAtlas::create(zvinternal::FilePath(FontPath(family)), MakeSource(family, size, scale, set));
    return std::static_pointer_cast<FreeTypeFontAtlas>(atlas);
}

// The face opened directly, at a pixel size, unhinted.
struct Peer {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // A width of 0 passed to FT_Set_Pixel_Sizes makes FreeType use the height for both dimensions,
    // giving a square pixel size.
    Peer(const char* family, u32 pixels)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, FontPath(family).c_str(), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, pixels);
    }
    ~Peer()
    {
        // The face belongs to the library, so it is released first.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // Linear advance in pixels.
    double advance(u32 c)
    {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING);
        // linearHoriAdvance is 16.16 fixed point. For example, an advance of 16.5 pixels is stored
        // as 1081344, and 1081344 / 65536 = 16.5.
        return face->glyph->linearHoriAdvance / 65536.0;
    }
};

} // namespace

// Glyph advance, width and height are in points, while pixelWidth and pixelHeight are in rendered
// pixels. At scale 2 each point value is therefore half its pixel value. The metrics are compared
// with the face's design units times 12 / units_per_EM, which are also points.
TEST(FreeTypeFontAtlas, TwelvePointsAtScaleTwoRenderAtTwentyFourPixels)
{
    auto atlas = Make("Tahoma", 12, 2);
    Peer peer("Tahoma", 24);
    ASSERT_TRUE(atlas->hasFace());
    u32 h = atlas->glyphIndex('H');
    EXPECT_EQ(h, FT_Get_Char_Index(peer.face, 'H'));
    FontAtlas::Glyph g = atlas->glyph(h);
    // The peer's advance is measured at 24 pixels; halving it gives points at scale 2.
    EXPECT_NEAR(g.advance, peer.advance('H') / 2, 1e-4);
    EXPECT_EQ(g.width, g.pixelWidth / 2.0f);
    EXPECT_EQ(g.height, g.pixelHeight / 2.0f);
    // Cap height of DejaVu Sans is 1493 / 2048 of the em: about 17.5 pixels at 24.
    EXPECT_NEAR(double(g.pixelHeight), 1493.0 * 24 / 2048, 1.5);
    const FontAtlas::Metrics& m = atlas->metrics();
    EXPECT_FLOAT_EQ(m.lineHeight, float(peer.face->height) * 12 / peer.face->units_per_EM);
    EXPECT_FLOAT_EQ(m.ascender, float(peer.face->ascender) * 12 / peer.face->units_per_EM);
    EXPECT_FLOAT_EQ(m.descender, float(peer.face->descender) * 12 / peer.face->units_per_EM);
    EXPECT_EQ(atlas->resolution().base, 72);
    EXPECT_EQ(atlas->resolution().rendering, 144);
    EXPECT_EQ(atlas->fontKey().family, "Tahoma");
    EXPECT_EQ(atlas->fontKey().size, 12.0f);
}

TEST(FreeTypeFontAtlas, QuadSnapsToQuarterPixels)
{
    auto atlas = Make("Tahoma", 12, 2);
    u32 a = atlas->glyphIndex('a');
    // x = 10.3 pt: p = 82.4, q = 20.5, f = 20, k = 2.
    FontAtlas::Glyph variant = atlas->glyph(a, 2);
    // The quad's x is in points. The 20 whole rendered pixels become 10 pt, and the leftover
    // quarter-pixel shift is carried by variant 2's own rasterization rather than by x.
    FontAtlas::Quad q = atlas->quad(10.3f, 0, a);
    EXPECT_FLOAT_EQ(q.x, 10 + variant.bearingX);
    // The baseline is the ascender snapped to whole rendered pixels. For example, 12.07 pt times 2
    // is 24.14 px, which rounds to 24 px and gives 12 pt.
    float baseline = std::round(atlas->metrics().ascender * 2) / 2;
    EXPECT_FLOAT_EQ(q.y, baseline - variant.bearingY);
    EXPECT_EQ(q.width, variant.width);
    const FontAtlas::Page& page = atlas->page();
    // Texture coordinates are normalized by the page size. The bottom edge is y + pixelHeight
    // because rows grow downward in the page.
    EXPECT_FLOAT_EQ(q.left, float(variant.x) / page.width);
    EXPECT_FLOAT_EQ(q.bottom, float(variant.y + variant.pixelHeight) / page.height);
    // The variants are the glyph shifted by quarter pixels: the same cell size or one wider.
    FontAtlas::Glyph v0 = atlas->glyph(a, 0);
    // Variant 0 and variant 2 are separate cells in the page, so their x positions differ.
    EXPECT_NE(v0.x, variant.x);
    EXPECT_LE(v0.pixelWidth, variant.pixelWidth + 1);
    // 10.45 pt rounds to 83.6 -> 84 quarter pixels: the next whole pixel, variant 0.
    EXPECT_FLOAT_EQ(atlas->quad(10.5f, 0, a).x, 10.5f + v0.bearingX);
}

TEST(FreeTypeFontAtlas, MissingCodepointsKerningAndUniforms)
{
    auto atlas = Make("Tahoma", 12, 2);
    // A codepoint the face lacks maps to index 0, the same index used by the kerning and failure
    // checks below.
    EXPECT_EQ(atlas->glyphIndex(0x4E00), 0u);
    EXPECT_NE(atlas->glyphIndex(0x2026), 0u);
    u32 A = atlas->glyphIndex('A'), V = atlas->glyphIndex('V');
    // Index 0 on either side of a pair yields zero kerning.
    EXPECT_EQ(atlas->kerning(0, V), 0.0f);
    EXPECT_EQ(atlas->kerning(A, 0), 0.0f);
    Peer peer("Tahoma", 24);
    FT_Vector k;
    // FT_KERNING_UNSCALED returns design units. The expected value is therefore scaled by 12 /
    // units_per_EM to points and does not depend on the 24-pixel size of the peer.
    ASSERT_EQ(FT_Get_Kerning(peer.face, A, V, FT_KERNING_UNSCALED, &k), 0);
    ASSERT_LT(k.x, 0);
    EXPECT_FLOAT_EQ(atlas->kerning(A, V), float(double(k.x) * 12 / peer.face->units_per_EM));
    EXPECT_FLOAT_EQ(atlas->kerning(A, V), atlas->kerning(A, V)); // cached

    auto mono = Make("Menlo-Regular", 12, 2);
    EXPECT_EQ(mono->kerning(mono->glyphIndex('A'), mono->glyphIndex('V')), 0.0f); // no kerning table

    // The smoothing uniform depends on both the atlas scale and whether the colour is white or
    // black. The table pins the exact float for each of the four pairs, while gamma stays 1 in all
    // of them.
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    auto one = Make("Tahoma", 12, 1, zv::CharSet::ascii());
    struct Case {
        FontAtlas* atlas;
        const float* color;
        float smoothing;
    } cases[] = {{atlas.get(), white, 1.45f},
                 {atlas.get(), black, 0.88235295f},
                 {one.get(), white, 0.6f},
                 {one.get(), black, 0.1f}};
    for (const Case& c : cases) {
        std::vector<FontAtlas::Uniform> u = c.atlas->uniforms(c.color);
        // Exactly two uniforms are expected, in a fixed order: gamma first, then smoothing.
        ASSERT_EQ(u.size(), 2u);
        EXPECT_EQ(u[0].name, "uGamma");
        EXPECT_EQ(u[0].kind, FontAtlas::UNIFORM_FLOAT);
        EXPECT_EQ(u[0].value.f, 1.0f);
        EXPECT_EQ(u[1].name, "uFontSmoothing");
        EXPECT_EQ(u[1].value.f, c.smoothing);
    }
}

TEST(FreeTypeFontAtlas, RowsArePackedWithPaddingTwo)
{
    auto atlas = Make("Tahoma", 12, 2);
    const FontAtlas::Page& page = atlas->page();
    ASSERT_GE(page.width, 1024u);
    // The page holds one byte per texel with no row padding.
    ASSERT_EQ(page.pixels.size(), size_t(page.width) * page.height);
    // Room is kept for the rows the set can need, not for a square page.
    EXPECT_LT(page.pixels.capacity(), size_t(page.width) * page.width / 2);
    // Collects all four variants of every codepoint in the set, plus the four variants of glyph
    // index 0.
    std::vector<FontAtlas::Glyph> cells;
    for (u32 c : zv::CharSet::latin1())
        for (u32 v = 0; v < 4; v++) cells.push_back(atlas->glyph(atlas->glyphIndex(c), v));
    for (u32 v = 0; v < 4; v++) cells.push_back(atlas->glyph(0, v));
    std::vector<u8> covered(page.pixels.size(), 0);
    u32 bottom = 0;
    for (const FontAtlas::Glyph& g : cells) {
        // Zero-width cells, such as blank glyphs, have no texels to place and are skipped.
        if (!g.pixelWidth) continue;
        // Each cell keeps at least 2 texels of padding from the left and right edges of the page.
        EXPECT_GE(g.x, 2u);
        EXPECT_LE(g.x + g.pixelWidth + 2, page.width);
        bottom = std::max(bottom, g.y + g.pixelHeight);
        for (u32 y = g.y; y < g.y + g.pixelHeight; y++)
            for (u32 x = g.x; x < g.x + g.pixelWidth; x++) covered[size_t(y) * page.width + x]++;
    }
    // The page ends exactly 2 texels below the lowest cell, which is the padding of the last row.
    EXPECT_EQ(page.height, bottom + 2);
    size_t overlaps = 0, stray = 0;
    for (size_t i = 0; i < covered.size(); i++) {
        // Variants of one glyph share their cell; different glyphs never overlap.
        overlaps += covered[i] > 4;
        // A lit texel that no cell covers means rendering leaked into the padding.
        stray += !covered[i] && page.pixels[i];
    }
    EXPECT_EQ(stray, 0u);
    EXPECT_EQ(overlaps, 0u);
    // Cells of one row share their top; a new row starts padding below the tallest cell above it.
    u32 rowTop = 0, rowHeight = 0, rows = 1;
    for (u32 c : zv::CharSet::latin1()) {
        FontAtlas::Glyph g = atlas->glyph(atlas->glyphIndex(c), 3);
        if (g.y != rowTop) {
            // For example, a row starting at y 2 whose tallest cell is 30 texels puts the next row
            // at 34 or lower.
            EXPECT_GE(g.y, rowTop + rowHeight + 2);
            rowTop = g.y;
            rowHeight = 0;
            rows++;
        }
        rowHeight = std::max(rowHeight, g.pixelHeight);
    }
    EXPECT_GT(rows, 1u);
}

TEST(FreeTypeFontAtlas, HugeSizesAreClampedAndPagesCapped)
{
    // At scale 2, 1000 pt would be 2000 pixels. The atlas renders at 128 pixels instead, so
    // rendering / base comes out as 128 / 1000, and glyph sizes are scaled back up to points.
    auto atlas = Make("Tahoma", 1000, 2);
    const FontAtlas::Page& page = atlas->page();
    EXPECT_LE(page.width, FontAtlas_GetMaxPageSize());
    EXPECT_LE(page.height, FontAtlas_GetMaxPageSize());
    EXPECT_EQ(page.pixels.size(), size_t(page.width) * page.height);
    // The allocation stays within one page width times the maximum page size.
    EXPECT_LE(page.pixels.capacity(), size_t(page.width) * FontAtlas_GetMaxPageSize());
    // Rendered at 128 pixels; sizes stay in points.
    EXPECT_FLOAT_EQ(atlas->resolution().rendering / atlas->resolution().base, 128.0f / 1000);
    FontAtlas::Glyph h = atlas->glyph(atlas->glyphIndex('H'));
    EXPECT_NEAR(h.advance, 1542.0 * 1000 / 2048, 1.5); // linear advance at 128 px, scaled up
    EXPECT_NEAR(h.height, 1493.0 * 1000 / 2048, 12);
    EXPECT_GT(h.pixelHeight, 0u);
    for (u32 c : zv::CharSet::latin1()) {
        // Every variant-3 cell lies inside the page, even at this size.
        FontAtlas::Glyph g = atlas->glyph(atlas->glyphIndex(c), 3);
        EXPECT_LE(g.x + g.pixelWidth, page.width);
        EXPECT_LE(g.y + g.pixelHeight, page.height);
    }
}

TEST(FreeTypeFontAtlas, AFullPageKeepsAdvancesWithoutPixels)
{
    // The maximum page size is global state. It is restored to 4096 right after creation, so the
    // assertions below cannot leave the smaller cap in place for later tests.
    FontAtlas_SetMaxPageSize(1024);
    testing::internal::CaptureStderr();
    // At 200 pt and scale 1 the set does not fit a 1024-texel page, so packing stops partway and
    // the message is printed once.
    auto atlas = Make("Tahoma", 200, 1);
    std::string err = testing::internal::GetCapturedStderr();
    FontAtlas_SetMaxPageSize(4096);
    EXPECT_EQ(atlas->page().width, 1024u);
    EXPECT_LE(atlas->page().height, 1024u);
    EXPECT_NE(err.find("FreeTypeFontAtlas: the page is full at"), std::string::npos) << err;
    EXPECT_EQ(err.find("page is full", err.find("page is full") + 1), std::string::npos) << "reported once";
    // The last codepoint of the set comes after the page filled up. It has no cell but still has
    // its advance, so text using it keeps its spacing.
    FontAtlas::Glyph last = atlas->glyph(atlas->glyphIndex(0xFF), 3);
    EXPECT_EQ(last.pixelWidth, 0u);
    EXPECT_GT(last.advance, 50.0f);
}

TEST(FreeTypeFontAtlas, FailuresLeaveAnAtlasWithoutGlyphs)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<FontAtlas>()> make;
        const char* message;
    } cases[] = {
        {"missing file",
         [] { return FontAtlas::create(zvinternal::FilePath("/nonexistent/None.ttf"), MakeSource("None", 12, 1)); },
         "FreeTypeFontAtlas: FT_New_Face failed for '/nonexistent/None.ttf' with error"},
        {"empty data", [] { return FontAtlas::create(nullptr, 0, MakeSource("None", 12, 1)); },
         "FreeTypeFontAtlas: font data is empty\n"},
        {"garbage data",
         [] {
             // The trailing () zero-fills the 64 bytes. The array deleter matches the new[]
             // allocation, which shared_ptr<u8> would otherwise free with plain delete.
             std::shared_ptr<u8> bytes(new u8[64](), std::default_delete<u8[]>());
             return FontAtlas::create(bytes, 64, MakeSource("None", 12, 1));
         },
         "FreeTypeFontAtlas: FT_New_Memory_Face failed with error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        std::shared_ptr<FontAtlas> atlas = c.make();
        std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 can only match at the start of the string, so this is a prefix
        // check. The FreeType error code that follows the prefix may vary.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        // A failed load still yields a non-null atlas. Every query on it returns zero values.
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->glyphIndex('A'), 0u);
        EXPECT_EQ(atlas->glyph(0).advance, 0.0f);
        EXPECT_EQ(atlas->page().height, 0u);
        EXPECT_EQ(atlas->metrics().lineHeight, 0.0f);
        FontAtlas::Quad q = atlas->quad(1, 1, 0);
        EXPECT_EQ(q.width, 0.0f);
    }
}

TEST(FreeTypeFontAtlas, FromMemoryMatchesFromFile)
{
    std::ifstream in(FontPath("Tahoma-Bold"), std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::shared_ptr<u8> bytes(new u8[file.size()], std::default_delete<u8[]>());
    memcpy(bytes.get(), file.data(), file.size());
    auto memory = FontAtlas::create(bytes, file.size(), MakeSource("Tahoma-Bold", 11, 1, zv::CharSet::ascii()));
    bytes.reset(); // the atlas keeps its own reference
    auto disk = Make("Tahoma-Bold", 11, 1, zv::CharSet::ascii());
    // The pages are compared byte for byte, so loading from memory and loading from a file must
    // rasterize identically.
    EXPECT_EQ(memory->page().pixels, disk->page().pixels);
    EXPECT_EQ(memory->glyph(memory->glyphIndex('W')).advance, disk->glyph(disk->glyphIndex('W')).advance);
}

namespace {
// The hook lambdas capture nothing, so they record into these globals. Each test clears the global
// it uses before installing its hook.
std::vector<u64> g_released;
std::vector<std::string> g_loaded;
} // namespace

TEST(FreeTypeFontAtlas, TextureKeysAreReleasedThroughTheHost)
{
    g_released.clear();
    // The hook receives the key by pointer and zeroes it after recording it.
    Text_Hooks.releaseTexture = [](u64* key) {
        g_released.push_back(*key);
        *key = 0;
    };
    {
        auto atlas = Make("Tahoma", 10, 1, zv::CharSet::ascii());
        u64 key = 7;
        // setTextureKey zeroes the caller's variable, so the atlas ends up holding the key.
        // Replacing the key releases the old one through the hook. Destroying the atlas at the
        // closing brace releases the current one, which gives 7 and then 9.
        atlas->setTextureKey(key);
        EXPECT_EQ(key, 0u);
        EXPECT_EQ(atlas->textureKey(), 7u);
        u64 other = 9;
        atlas->setTextureKey(other);
        EXPECT_EQ(g_released, (std::vector<u64>{7}));
    }
    EXPECT_EQ(g_released, (std::vector<u64>{7, 9}));
    // The hook is cleared so that later atlases do not report into g_released.
    Text_Hooks.releaseTexture = nullptr;
}

TEST(FreeTypeFontAtlas, LateGlyphsOnlyWithTheGlyphLoadedHook)
{
    auto atlas = Make("Tahoma", 10, 1, zv::CharSet::ascii());
    // Without the glyphLoaded hook, a codepoint outside the prepared set maps to 0.
    EXPECT_EQ(atlas->glyphIndex(0x100), 0u); // not prepared, no hook
    g_loaded.clear();
    // With the hook installed, a new codepoint is rasterized into the page, announced on stdout,
    // and the whole page is passed to the hook. The recorded size must therefore match the page's
    // width and height.
    Text_Hooks.glyphLoaded = [](u64 key, u32 w, u32 h, const u8* pixels) {
        g_loaded.push_back(std::to_string(w) + "x" + std::to_string(h));
    };
    testing::internal::CaptureStdout();
    u32 index = atlas->glyphIndex(0x101);
    std::string out = testing::internal::GetCapturedStdout();
    // The hook is removed before any assertion that could end the test early.
    Text_Hooks.glyphLoaded = nullptr;
    EXPECT_NE(index, 0u);
    EXPECT_EQ(out, "Loaded new codepoint U+0101\n");
    ASSERT_EQ(g_loaded.size(), 1u);
    EXPECT_EQ(g_loaded[0], std::to_string(atlas->page().width) + "x" + std::to_string(atlas->page().height));
    EXPECT_GT(atlas->glyph(index).pixelWidth, 0u);
}
