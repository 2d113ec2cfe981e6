// Text on real pixels: glyph runs through slot 0 from the bundle's fonts, the
// atlas page textures, the faults that skip a run, and the bitmap fonts mkfont
// renders drawn through slot 38.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/bitmap_font.h"
#include "render/bridge/label_view.h"
#include "render/text/type_setter.h"
#include "render/text_hooks.h"
#include "tests/render/gl_counter.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/fake_font_atlas.h"
#include "tests/support/test_fonts.h"

namespace {

// Draws text through the driver's glyph-run entry on a real GL context and checks it with pixel
// probes, GL call counts, captured log output and golden images. Runs are laid out by the type
// setter in Run, and glyph positions are found back through the font's atlas quads in Middle and
// At, so probes follow whatever metrics the bundle fonts give. Other tests go below the drawing:
// the texture cache that turns an atlas page into one texture, the uniforms an atlas sends to the
// glyph program, the faults that skip a run with one log line, and bitmap fonts drawn through
// DrawBitmapFontText.
GFX_DRIVER& D = Gfx_Driver;

constexpr RGBA kWhiteOpaque = {255, 255, 255, 255}, kBlackOpaque = {0, 0, 0, 255};

// Builds one colour-list entry with opaque alpha; set 0 marks the entry as unset, so its glyph
// takes the run's default colour.
zv::TextColorEntry Entry(float r, float g, float b, u8 set = 1)
{
    zv::TextColorEntry e;
    e.color[0] = r;
    e.color[1] = g;
    e.color[2] = b;
    e.color[3] = 1;
    e.set = set;
    return e;
}

// The uniform values the glyph program receives, by location.
std::vector<std::pair<GLint, float>> g_uniforms;
// Holds the real Uniform1f while a test swaps in a recording lambda; the lambda captures nothing,
// so it reaches the real function and the list only through these globals.
void (*g_realUniform1f)(GLint, GLfloat) = nullptr;

class TextTest : public GlTest {
protected:
    // Points font loading at the bundle fonts and gives the text code the driver's scale factor,
    // so atlases render at the resolution the context draws at.
    void SetUp() override
    {
        GlTest::SetUp();
        TestFonts_UseBundleFonts();
        Text_Hooks.getScaleFactor = Gles_GetScaleFactor;
    }
    // Clears loadFont, which a test may replace with a loader that throws, before the base
    // teardown.
    void TearDown() override
    {
        Text_Hooks.loadFont = nullptr;
        GlTest::TearDown();
    }
    void Background(COLOR color) { D.ClearRect(0, 0, width, height, color); }

    // A run of the text in the font, laid out by the type setter.
    static zv::TextRun Run(const char* text, const zv::Font& font)
    {
        // Copies the layout's glyphs, ellipsis, lines and bounds into a run of that font;
        // rectangles and colour lists stay empty for each test to fill in.
        zv::TypeSetter setter;
        setter.setFont(font);
        zv::TypeSetter::Result r = setter.layout(text);
        zv::TextRun run;
        run.font = font;
        run.glyphs = r.glyphs;
        run.ellipsis = r.ellipsis;
        run.lines = r.lines;
        run.bounds = r.bounds;
        return run;
    }
    // The middle of a glyph's quad when the run is drawn at (x, y): inside
    // the stem of an 'I'.
    static void Middle(const zv::TextRun& run, const zv::TypeSetter::Glyph& g, int x, int y, int* px, int* py)
    {
        // The quad comes from the same atlas the driver draws with, offset by the run's origin (x,
        // y), so its centre lands where the glyph is drawn.
        auto atlas = Text_LoadFontAtlas(run.font);
        auto q = atlas->quad(g.rect.x + float(x), g.rect.y + float(y), atlas->glyphIndex(g.codepoint));
        *px = int(q.x + q.width / 2);
        *py = int(q.y + q.height / 2);
    }
    // Reads the pixel of frame f at the centre of glyph g for the run drawn at (x, y).
    RGBA At(const std::vector<u8>& f, const zv::TextRun& run, const zv::TypeSetter::Glyph& g, int x, int y)
    {
        int px, py;
        Middle(run, g, x, y, &px, &py);
        return Pixel(f, px, py);
    }
};

// A 32-point default font, so each glyph's middle lies several pixels inside its stem.
const zv::Font kBig = zv::Font::defaultFont(32);

TEST_F(TextTest, DriverLimitsAtlasPagesToTheLargestTexture)
{
    // The atlas page limit must equal GL_MAX_TEXTURE_SIZE, and the driver table must have a
    // DrawGlyphRun entry.
    GLint max = 0;
    Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    EXPECT_EQ(FontAtlas_GetMaxPageSize(), u32(max));
    EXPECT_NE(D.DrawGlyphRun, nullptr);
}

TEST_F(TextTest, BlackOnWhiteAndWhiteOnDark)
{
    OpenWindow(160, 52);
    // Top half near white, bottom half dark: 0x7F7F7F reads back as 255 and 0x101010 as 32, as the
    // probes at (155, 2) and (155, 48) expect.
    D.ClearRect(0, 0, 160, 26, 0x7F7F7F);
    D.ClearRect(0, 26, 160, 26, 0x101010);
    g_uniforms.clear();
    // Records every Uniform1f call while the two labels draw, passing each on to GL; the real
    // entry goes back before any check.
    g_realUniform1f = Gl.Uniform1f;
    Gl.Uniform1f = [](GLint location, GLfloat value) {
        g_uniforms.push_back({location, value});
        g_realUniform1f(location, value);
    };
    // dark keeps the label's default colour and light is set to white, so dark text lands on the
    // light half and light text on the dark half.
    zvOskelBridge::LabelView dark(zvOskelBridge::makeFont(12)), light(zvOskelBridge::makeFont(12));
    dark.setText("Hamburgefonts 0123");
    light.setText("Hamburgefonts 0123");
    light.setColor(0x007F7F7F);
    dark.draw(4, 4);
    light.draw(4, 30);
    Gl.Uniform1f = g_realUniform1f;
    // At 1x light text on a dark ground is thickened more (0.6) than dark text on a light one (0.1).
    GLint smoothing = Gl.GetUniformLocation(Gles_Programs[GLES_GLYPH_COVERAGE]->program, "uFontSmoothing");
    std::vector<float> values;
    for (auto& u : g_uniforms)
        if (u.first == smoothing) values.push_back(u.second);
    // Exactly two values in draw order: the dark label first, then the light one.
    EXPECT_EQ(values, (std::vector<float>{0.1f, 0.6f}));
    auto f = ReadFrame();
    int darkest = 255, lightest = 0;
    // The darkest red in the top half must come from the dark text, and the lightest red in the
    // bottom half from the light text.
    for (int y = 0; y < 26; y++)
        for (int x = 0; x < 160; x++) darkest = std::min(darkest, int(Pixel(f, x, y).r));
    for (int y = 26; y < 52; y++)
        for (int x = 0; x < 160; x++) lightest = std::max(lightest, int(Pixel(f, x, y).r));
    EXPECT_LT(darkest, 40);
    EXPECT_GT(lightest, 215);
    EXPECT_TRUE(Near(Pixel(f, 155, 2), kWhiteOpaque)) << "beyond the text";
    EXPECT_TRUE(Near(Pixel(f, 155, 48), {32, 32, 32, 255}));
    ExpectGolden("text_black_white");
}

TEST_F(TextTest, AtBackingScaleTwoGlyphsComeFromTheSharperAtlasInPlace)
{
    // A 60 x 24 logical window of 120 x 48 pixels.
    OpenWindow(120, 48);
    // With scale 2 the context's logical sizes are set by hand to half the window's pixels, and
    // the frame begins at 60 × 24, so drawing coordinates are in points.
    Gles_SetScaleFactor(2.0f);
    GFXCONTEXT& g = Gfx_Driver.context;
    g.surfaceWidth = g.osWindowWidth = 60;
    g.surfaceHeight = g.osWindowHeight = 24;
    g.clip = {0, 0, 60, 24};
    Gles_BeginFrame(context, 60, 24);
    D.ClearRect(0, 0, 60, 24, 0x7F7F7F);
    zv::TextRun run = Run("IH", zv::Font::defaultFont(14));
    D.DrawGlyphRun(&run, 2, 2);
    // The run is laid out and drawn in points; its atlas renders at 144 dpi.
    auto atlas = Text_LoadFontAtlas(run.font);
    EXPECT_EQ(atlas->resolution().rendering, 144.0f);
    auto f = ReadFrame();
    for (const zv::TypeSetter::Glyph& glyph : run.glyphs) {
        // Quads are in points; doubling them gives device pixels. 'I' is probed at half its width,
        // 'H' at 15 % of it, inside its left stem.
        auto q = atlas->quad(glyph.rect.x + 2, glyph.rect.y + 2, atlas->glyphIndex(glyph.codepoint));
        // The left stem of each letter, in device pixels.
        int px = int(2 * q.x + 2 * q.width * (glyph.codepoint == 'I' ? 0.5f : 0.15f));
        EXPECT_TRUE(Near(Pixel(f, px, int(2 * (q.y + q.height / 2))), kBlackOpaque, 24)) << char(glyph.codepoint);
    }
    EXPECT_TRUE(Near(Pixel(f, 118, 2), kWhiteOpaque));
    ExpectGolden("text_scale_2x");
    // Sets the scale back for later tests; nothing between here and Gles_SetScaleFactor(2.0f) can
    // end the test early, so this line runs even after failed expectations.
    Gles_SetScaleFactor(1.0f);
}

TEST_F(TextTest, RunsInsideARenderTargetComeOutUpright)
{
    OpenWindow(64, 40);
    Background(0x200000);
    BITMAP* target = MakeBitmap(48, 32, [](int, int) { return 0u; });
    D.CreateRenderTarget(target);
    ASSERT_NE(target->texture, nullptr);
    D.BeginRenderTarget(target);
    // The target is cleared near white and the T drawn at (4, 0) inside it; the target then lands
    // at (8, 4), so the glyph's screen position is offset by (12, 4).
    D.ClearRect(0, 0, 48, 32, 0x7F7F7F);
    zv::TextRun run = Run("T", zv::Font::defaultFont(24));
    D.DrawGlyphRun(&run, 4, 0);
    D.EndRenderTarget(target);
    Gles_BeginFrame(context, width, height);
    D.DrawBitmap(8, 4, target, 0, 0);
    auto f = ReadFrame();
    auto atlas = Text_LoadFontAtlas(run.font);
    auto q = atlas->quad(run.glyphs[0].rect.x + 12, run.glyphs[0].rect.y + 4, atlas->glyphIndex('T'));
    // The bar of the T on top, nothing under its left end.
    EXPECT_TRUE(Near(Pixel(f, int(q.x + 2), int(q.y + 1)), kBlackOpaque, 24));
    // Under the left end of the bar lies the white clear, while the stem in the middle reaches the
    // bottom; a vertically flipped T would fail both probes.
    EXPECT_TRUE(Near(Pixel(f, int(q.x + 2), int(q.y + q.height - 2)), kWhiteOpaque, 8));
    EXPECT_TRUE(Near(Pixel(f, int(q.x + q.width / 2), int(q.y + q.height - 2)), kBlackOpaque, 24));
    ExpectGolden("text_render_target");
    FreeBitmap(target);
}

TEST_F(TextTest, SelectionBehindTheTextAndCaretInFront)
{
    OpenWindow(64, 48);
    Background(0x7F7F7F);
    zv::TextRun run = Run("IIII", kBig);
    ASSERT_EQ(run.glyphs.size(), 4u);
    // The selection covers the whole run's bounds in (1, 0.8, 0), which reads back as (255, 204,
    // 0) at (5, 6), behind the glyphs.
    run.backRects = {{0, 0, run.bounds.width, run.bounds.height}};
    run.backColor[0] = 1, run.backColor[1] = 0.8f, run.backColor[2] = 0, run.backColor[3] = 1;
    int cx, cy;
    Middle(run, run.glyphs[1], 4, 4, &cx, &cy);
    // The caret starts at cx − 5 in run coordinates; with the run drawn at x 4 that is screen cx −
    // 1, so its 3 pixels cover cx, the middle of glyph 1.
    run.frontRects = {{float(cx - 4 - 1), 0, 3, run.bounds.height}};
    run.frontColor[0] = 1, run.frontColor[1] = 0, run.frontColor[2] = 0, run.frontColor[3] = 1;
    D.DrawGlyphRun(&run, 4, 4);
    auto f = ReadFrame();
    EXPECT_TRUE(Near(At(f, run, run.glyphs[0], 4, 4), kBlackOpaque, 8)) << "text over the selection";
    EXPECT_TRUE(Near(At(f, run, run.glyphs[2], 4, 4), kBlackOpaque, 8));
    EXPECT_TRUE(Near(Pixel(f, cx, cy), {255, 0, 0, 255})) << "caret over the text";
    EXPECT_TRUE(Near(Pixel(f, 5, 6), {255, 204, 0, 255})) << "selection";
    EXPECT_TRUE(Near(Pixel(f, 2, 2), kWhiteOpaque));
    ExpectGolden("text_selection_caret");
}

TEST_F(TextTest, ColourListsInOrderInvisibleGlyphsTakeAnEntry)
{
    zv::TextRun run = Run("IIIIII", kBig);
    ASSERT_EQ(run.glyphs.size(), 6u);
    run.glyphs[1].visible = 0; // like a control character: no quad, still an entry
    // Glyph 0 red, 1 (invisible) green, 2 unset: the default; 3 to 5 read the
    // second list from its end: blue, magenta, cyan.
    run.colors = {Entry(1, 0, 0), Entry(0, 1, 0), Entry(0, 1, 0, 0)};
    run.tailColors = {Entry(0, 1, 1), Entry(1, 0, 1), Entry(0, 0, 1)};
    // Red 0.5 reads back as 128; the probes expect green and blue 0 for the default.
    run.defaultColor[0] = 0.5f; // dark red default
    // The ellipsis pass ignores both lists.
    run.ellipsis = {run.glyphs[5]};
    // Moving the ellipsis 40 points down keeps its quad clear of glyph 5, whose copy it is.
    run.ellipsis[0].rect.y += 40;
    OpenWindow(96, 96);
    Background(0x7F7F7F);
    D.DrawGlyphRun(&run, 4, 4);
    auto f = ReadFrame();
    const RGBA expected[6] = {{255, 0, 0, 255}, {255, 255, 255, 255}, {128, 0, 0, 255},
                              {0, 0, 255, 255}, {255, 0, 255, 255},   {0, 255, 255, 255}};
    // The invisible glyph 1 shows the white background, while its green entry shifts glyph 2 onto
    // the unset third entry.
    for (int i = 0; i < 6; i++) EXPECT_TRUE(Near(At(f, run, run.glyphs[i], 4, 4), expected[i], 8)) << "glyph " << i;
    EXPECT_TRUE(Near(At(f, run, run.ellipsis[0], 4, 4), {128, 0, 0, 255}, 8)) << "ellipsis in the default colour";
    // Scans every pixel, so the green entry taken by the invisible glyph must not show anywhere.
    for (size_t i = 0; i < f.size(); i += 4)
        ASSERT_FALSE(f[i] < 64 && f[i + 1] > 192 && f[i + 2] < 64) << "nothing green at pixel " << i / 4;
    ExpectGolden("text_colour_lists");
}

TEST_F(TextTest, EmptyRunStillDrawsItsRectangles)
{
    OpenWindow(48, 16);
    Background(0x7F7F7F);
    zv::TextRun run = Run("", kBig);
    EXPECT_TRUE(run.glyphs.empty());
    run.backRects = {{0, 0, 20, 10}};
    run.frontRects = {{24, 0, 20, 10}};
    D.DrawGlyphRun(&run, 2, 2);
    // Behind, alpha 0.7 over white gives 0.5 × 0.7 × 255 + 0.3 × 255 ≈ 166 for red and green, and
    // 0.6 × 0.7 × 255 + 76.5 ≈ 184 for blue.
    auto f = ReadFrame();
    // The default layers: {0.5, 0.5, 0.6, 0.7} behind, opaque blue in front.
    EXPECT_TRUE(Near(Pixel(f, 10, 6), {166, 166, 184, 255}, 3));
    EXPECT_TRUE(Near(Pixel(f, 30, 6), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 1, 14), kWhiteOpaque));
    ExpectGolden("text_empty_run_rects");
}

TEST_F(TextTest, AtlasPageBecomesOneTextureOnFirstUse)
{
    // Counting starts after install and reset, so only the cache's own GL calls count.
    GlCounter_Install();
    zvgl::TextureCache& cache = zvgl::TextureCache::shared();
    FakeFontAtlas empty;
    GlCounter_Reset();
    // An atlas with no page data yields no texture and keeps texture key 0.
    EXPECT_EQ(cache.textureForAtlas(empty), nullptr) << "an atlas without glyphs has no page";
    EXPECT_EQ(empty.textureKey(), 0u);
    FakeFontAtlas atlas;
    // An 8 × 4 page of 32 bytes, one byte per texel, becomes one texture whose GL name is stored
    // as the atlas's key; asking again returns the same texture without another upload.
    atlas.pageData = {8, 4, std::vector<u8>(32, 200)};
    GLES_TEXTURE* t = cache.textureForAtlas(atlas);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(atlas.textureKey(), u64(t->texture));
    EXPECT_EQ(t->width, 8u);
    EXPECT_EQ(t->height, 4u);
    EXPECT_EQ(cache.textureForAtlas(atlas), t);
    EXPECT_EQ(GlCounter_Get("GenTextures"), 1);
    EXPECT_EQ(GlCounter_Get("TexImage2D"), 1);
    GLint max = 0;
    Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    FakeFontAtlas wide;
    // A page one texel wider than GL_MAX_TEXTURE_SIZE is refused before any texture name is
    // generated.
    wide.pageData = {u32(max) + 1, 1, std::vector<u8>(size_t(max) + 1, 0)};
    EXPECT_EQ(cache.textureForAtlas(wide), nullptr) << "larger than GL allows";
    EXPECT_EQ(GlCounter_Get("GenTextures"), 1);
    u64 key = atlas.textureKey();
    // Releasing by key removes the cache's entry for that GL name.
    zvgl::TextureCache::releaseTexture(&key);
    EXPECT_EQ(cache.texture(u64(atlas.texture)), nullptr);
}

TEST_F(TextTest, AtlasUniformsBySupportedKindWhereTheProgramHasThem)
{
    // The uniform list mixes two kinds the driver sends, one kind it does not know, and one name
    // the glyph program lacks.
    struct UniformAtlas : FakeFontAtlas {
        std::vector<Uniform> uniforms(const float*) const override
        {
            std::vector<Uniform> list(4);
            list[0] = {"uGamma", UNIFORM_FLOAT, {}};
            list[0].value.f = 1.0f;
            list[1] = {"tex", UNIFORM_INT, {}};
            list[1].value.i = 0;
            list[2] = {"uFontSmoothing", 7, {}}; // unknown kind: skipped
            list[3] = {"uMissing", UNIFORM_FLOAT, {}};
            return list;
        }
    } atlas;
    GLES_PROGRAM* p = Gles_Programs[GLES_GLYPH_COVERAGE];
    Gles_BindProgram(context, p);
    // Counting starts after the program is bound, so the bind's own calls are not counted.
    GlCounter_Install();
    const float black[4] = {0, 0, 0, 1};
    Gles_ApplyAtlasUniforms(atlas, p, black);
    // Only uGamma and tex are sent: kind 7 and uMissing are dropped.
    EXPECT_EQ(GlCounter_Get("Uniform1f"), 1);
    EXPECT_EQ(GlCounter_Get("Uniform1i"), 1);
    GlCounter_Reset();
    // A second apply sends uGamma again but asks GL for no locations.
    Gles_ApplyAtlasUniforms(atlas, p, black);
    EXPECT_EQ(GlCounter_Get("GetUniformLocation"), 0) << "locations come from the program's cache";
    EXPECT_EQ(GlCounter_Get("Uniform1f"), 1);
}

TEST_F(TextTest, RunsThatCannotBeDrawnAreSkippedAndLoggedOnce)
{
    OpenWindow(32, 32);
    Background(0x7F7F7F);
    // The frame before any run is drawn, compared with the frame after the three failing cases.
    auto before = ReadFrame();
    zv::TextRun run = Run("I", zv::Font::defaultFont(20));
    // A back rectangle, so an unchanged frame also shows that a skipped run draws no rectangles.
    run.backRects = {{0, 0, 10, 10}};
    // Counts the places where what occurs in text, overlapping ones included.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    };
    // No glyph program.
    GLES_PROGRAM* program = Gles_Programs[GLES_GLYPH_COVERAGE];
    // Removes the glyph program for two draws; it is put back right after them.
    Gles_Programs[GLES_GLYPH_COVERAGE] = nullptr;
    testing::internal::CaptureStderr();
    D.DrawGlyphRun(&run, 2, 2);
    D.DrawGlyphRun(&run, 2, 2);
    std::string log = testing::internal::GetCapturedStderr();
    Gles_Programs[GLES_GLYPH_COVERAGE] = program;
    EXPECT_EQ(count(log, "DrawGlyphRun: the glyph coverage program does not exist"), 1u) << log;
    // A page GL cannot hold.
    GLint max = 0;
    Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    // Static, so the lambda below, which captures nothing, can still read it.
    static u32 s_max;
    s_max = u32(max);
    FakeFontLoader::Install([](const zv::Font& font) {
        auto atlas = std::make_shared<FakeFontAtlas>(font);
        atlas->pageData = {s_max + 1, 1, std::vector<u8>(s_max + 1, 255)};
        return atlas;
    });
    testing::internal::CaptureStderr();
    D.DrawGlyphRun(&run, 2, 2);
    D.DrawGlyphRun(&run, 2, 2);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "DrawGlyphRun: no texture for the atlas page of Tahoma"), 1u) << log;
    // A loader that fails.
    Text_Hooks.loadFont = [](std::shared_ptr<zvinternal::FontAtlas>&, const zv::Font& font) {
        throw std::runtime_error("Failed to load TTF font from the application bundle: " + font.family);
    };
    testing::internal::CaptureStderr();
    D.DrawGlyphRun(&run, 2, 2);
    D.DrawGlyphRun(&run, 2, 2);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "DrawGlyphRun: no atlas: Failed to load TTF font from the application bundle: Tahoma"), 1u)
        << log;
    EXPECT_EQ(ReadFrame(), before) << "nothing drawn, not even the rectangles";
    // An atlas without glyphs (a face that could not be opened) has no page:
    // its rectangles still draw, and nothing is logged.
    FakeFontLoader::Install();
    testing::internal::CaptureStderr();
    D.DrawGlyphRun(&run, 2, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(Near(Pixel(ReadFrame(), 6, 6), {166, 166, 184, 255}, 3));
}

TEST_F(TextTest, OneDrawPerListAndNothingRepeatedForTheNextRunOfTheFont)
{
    OpenWindow(96, 48);
    zv::TextRun run = Run("Item1000", zv::Font::defaultFont(13));
    // An ellipsis, two back rectangles and one front rectangle make four lists, each drawn with
    // one DrawArrays however many rectangles it holds.
    run.ellipsis = {run.glyphs[0]};
    run.backRects = {{0, 0, 10, 10}, {10, 0, 10, 10}};
    run.frontRects = {{0, 12, 1, 10}};
    GlCounter_Install();
    D.DrawGlyphRun(&run, 2, 2);
    EXPECT_EQ(GlCounter_Get("DrawArrays"), 4) << "back, glyphs, ellipsis, front";
    EXPECT_EQ(GlCounter_Get("GenTextures"), 1) << "the atlas page";
    // Plain labels of the same font: one draw each, no program, texture or
    // blend change, no new texture.
    zv::TextRun label = Run("Item1001", zv::Font::defaultFont(13));
    // The first draw of the label sets up state; after the reset the second draw of the same font
    // shows one DrawArrays and none of the state calls listed.
    D.DrawGlyphRun(&label, 2, 24);
    GlCounter_Reset();
    D.DrawGlyphRun(&label, 2, 24);
    EXPECT_EQ(GlCounter_Get("DrawArrays"), 1);
    for (const char* name : {"UseProgram", "BindTexture", "GenTextures", "BlendFuncSeparate", "Enable"})
        EXPECT_EQ(GlCounter_Get(name), 0) << name;
}

TEST_F(TextTest, NoContextDrawsNothing)
{
    zv::TextRun run = Run("I", kBig);
    // With no current context DrawGlyphRun returns 0 and issues no draw; the context is restored
    // for teardown.
    Gles_SetCurrentContext(nullptr);
    GlCounter_Install();
    EXPECT_EQ(D.DrawGlyphRun(&run, 0, 0), 0);
    EXPECT_EQ(GlCounter_Get("DrawArrays"), 0);
    Gles_SetCurrentContext(context);
}

std::vector<u8> ReadBundleFont(const std::string& name)
{
    // Reads the whole file as bytes; a missing file yields an empty vector.
    std::ifstream in(std::string(TestFonts_ResourcesPath()) + "/Fonts/" + name, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(TextTest, MkfontBitmapFontsDrawThroughTheCharacterSlot)
{
    OpenWindow(128, 40);
    Background(0x080808);
    std::vector<u8> regular = ReadBundleFont("tahoma_12_0"), bold = ReadBundleFont("tahoma_20_1");
    BITMAPFONT* r = Font_Validate(regular.data(), u32(regular.size()));
    BITMAPFONT* b = Font_Validate(bold.data(), u32(bold.size()));
    ASSERT_TRUE(r && b);
    int x = 2;
    // Bytes above 127 index glyphs through u8 from BITMAPFONT_FIRST_CODE like plain letters, and
    // each returned advance must match the glyph table.
    for (const char* c = "Tavik 12 \xe9t\xe9"; *c; c++) {
        int advance = D.DrawBitmapFontText(x, 2, r, u8(*c), 0x3F7F7F7F);
        EXPECT_EQ(advance, r->glyphs[u8(*c) - BITMAPFONT_FIRST_CODE].advance) << *c;
        x += advance;
    }
    x = 2;
    // The bold line runs below at y 16; only the top 16 rows, the regular line, are searched for
    // green above 200.
    for (const char* c = "Bold 20"; *c; c++) x += D.DrawBitmapFontText(x, 16, b, u8(*c), 0x3F7F6000);
    auto f = ReadFrame();
    int lightest = 0;
    for (int y = 0; y < 16; y++)
        for (int i = 0; i < 128; i++) lightest = std::max(lightest, int(Pixel(f, i, y).g));
    EXPECT_GT(lightest, 200);
    ExpectGolden("mkfont_characters");
    Font_ReleaseTexture(r);
    Font_ReleaseTexture(b);
}

} // namespace
