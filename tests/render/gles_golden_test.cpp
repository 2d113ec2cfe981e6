// The drawing rules on real pixels, one scene per rule with pixel probes, and
// the whole scene held against a golden image.
#include <cmath>
#include <cstring>
#include <vector>

#include "host/fill_polygon.h"
#include "render/bitmap_font.h"
#include "render/screen_rotation.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/test_fonts.h"

namespace {

// Drives the GLES graphics driver through its function table on a real GL context, checks each
// drawing rule with pixel probes, then compares the whole frame with a stored golden image. Each
// test opens a window of its own size, clears it with Background, draws, reads the frame once and
// probes it. Render-target tests draw into a bitmap between BeginRenderTarget and EndRenderTarget,
// then call BackToScreen before drawing that bitmap on the window. Colour words carry two blend
// bits at the top, an alpha below them and channels of 0 to 127, as the probes bear out:
// Background(0x404040) reads back as grey 128.
GFX_DRIVER& D = Gfx_Driver;

// Blend bits 00 and alpha 63 with channels at 127, so each of these reads back as 255 in its set
// channels with alpha 255.
constexpr COLOR kRed = 0x3F7F0000, kGreen = 0x3F007F00, kBlue = 0x3F00007F, kWhite = 0x3F7F7F7F;
constexpr RGBA kBlackOpaque = {0, 0, 0, 255};

class GoldenTest : public GlTest {
protected:
    // Clears the whole window to one colour; 0 gives the opaque black that the kBlackOpaque probes
    // expect in untouched areas.
    void Background(COLOR color) { D.ClearRect(0, 0, width, height, color); }
    // Starts drawing on screen again after a render target.
    void BackToScreen() { Gles_BeginFrame(context, width, height); }
};

// The word 0 means something different to each call: FillRect writes black with alpha 0,
// FillRoundRect fills opaque white, and DrawBitmap leaves the bitmap untinted. A tint without
// alpha bits is opaque: white times red 64 of 127 reads back as 64 × 255 / 127 ≈ 129 red, with
// green and blue 0.
TEST_F(GoldenTest, ColourWordZero)
{
    OpenWindow(128, 32);
    Background(0x404040);
    BITMAP* solid = MakeBitmap(32, 32, [](int, int) { return 0xFF2040C0u; });
    BITMAP* white = MakeBitmap(32, 32, [](int, int) { return 0xFFFFFFFFu; });
    D.FillRect(0, 0, 32, 32, 0);                // black
    D.FillRoundRect(32, 0, 32, 32, 8, 0);       // white
    D.DrawBitmap(64, 0, solid, 0, 0);           // untinted
    D.DrawBitmap(96, 0, white, 0x00400000u, 0); // no alpha bits: opaque tint of red 64
    auto f = ReadFrame();
    // FillRect with word 0 leaves the framebuffer alpha at 0, unlike every other probe here.
    EXPECT_TRUE(Near(Pixel(f, 16, 16), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(f, 48, 16), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 80, 16), {0x20, 0x40, 0xC0, 0xFF}));
    EXPECT_TRUE(Near(Pixel(f, 112, 16), {129, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 33, 1), {128, 128, 128, 255})) << "rounded corner shows the background";
    ExpectGolden("colour_word_zero");
    FreeBitmap(solid);
    FreeBitmap(white);
}

TEST_F(GoldenTest, AlphaLevelsAndBlendBits)
{
    OpenWindow(64, 48);
    Background(0x202020); // 64 in every channel
    struct Case {
        COLOR color;
        RGBA expected;
    };
    // Red 127 at alpha 16 (64/127) over grey 64, by blend bits; then alpha 32 and 63.
    const Case fills[] = {
        {0x10FF0000, {255, 0, 0, 128}},   // 00: blending off
        {0x50FF0000, {160, 32, 32, 255}}, // 01: alpha blending
        {0x90FF0000, {192, 64, 64, 255}}, // 10: additive
        {0xD0FF0000, {160, 32, 32, 255}}, // 11: alpha blending for fills
        {0x60FF0000, {255, 0, 0, 255}},   // alpha 32 is opaque
        {0x7FFF0000, {255, 0, 0, 255}},   // alpha 63 too
        {0x40000000, {64, 64, 64, 255}},  // blend bits only: transparent
    };
    // One 8-pixel column per case. For alpha 16 (about 0.504) over grey 64, alpha blending gives
    // red 255 × 0.504 + 64 × 0.496 ≈ 160 and green 64 × 0.496 ≈ 32; additive gives 64 + 128 = 192
    // red and leaves green 64; blending off writes red 255 and alpha 128 as they are.
    for (int i = 0; i < 7; i++) D.FillRect(i * 8, 0, 8, 16, fills[i].color);
    // Bits 11 multiply for DrawBitmap, blend normally for the scaled slot.
    BITMAP* b = MakeBitmap(8, 8, [](int, int) { return 0xFF80FF40u; });
    // With blend bits 11 the bitmap (128, 255, 64) multiplies grey 64 to (32, 64, 16); the scaled
    // call with the same word blends normally, so the opaque bitmap shows unchanged.
    D.DrawBitmap(0, 16, b, 0xC0000000u, 0);
    D.DrawBitmapScaled(8, 16, b, 8, 8, 0xC0000000u, 0);
    // A 0x8888 bitmap blends by its own alpha without blend bits.
    BITMAP* half = MakeBitmap(8, 8, [](int, int) { return 0x80FFFFFFu; });
    // Alpha 128 white over grey 64: 255 × 0.502 + 64 × 0.498 ≈ 160 in every channel, the same for
    // the region and the plain draw.
    D.DrawBitmapRegion(16, 16, half, 8, 8, 0, 0);
    D.DrawBitmap(24, 16, half, 0, 0);
    auto f = ReadFrame();
    for (int i = 0; i < 7; i++) EXPECT_TRUE(Near(Pixel(f, i * 8 + 4, 8), fills[i].expected, 3)) << "fill " << i;
    EXPECT_TRUE(Near(Pixel(f, 4, 20), {32, 64, 16, 255}, 3)) << "multiplied";
    EXPECT_TRUE(Near(Pixel(f, 12, 20), {128, 255, 64, 255}, 3)) << "blended normally";
    EXPECT_TRUE(Near(Pixel(f, 20, 20), {160, 160, 160, 255}, 3)) << "own alpha";
    EXPECT_TRUE(Near(Pixel(f, 28, 20), {160, 160, 160, 255}, 3)) << "own alpha";
    ExpectGolden("alpha_and_blend_bits");
    FreeBitmap(b);
    FreeBitmap(half);
}

TEST_F(GoldenTest, RenderTargetDrawsPremultiplied)
{
    OpenWindow(32, 32);
    Background(0x404040);
    BITMAP* target = MakeBitmap(32, 32, [](int, int) { return 0u; });
    D.CreateRenderTarget(target);
    ASSERT_NE(target->texture, nullptr);
    D.BeginRenderTarget(target);
    D.ClearRect(0, 0, 32, 32, 0x40000000); // transparent
    D.FillRect(0, 0, 32, 32, 0x50FF0000);  // red at alpha 64/127: stored (128, 0, 0, 128)
    D.EndRenderTarget(target);
    BackToScreen();
    // Green and blue come from the background alone, 128.5 × 0.496 ≈ 64.
    D.DrawBitmap(0, 0, target, 0, 0);
    auto f = ReadFrame();
    // Source factor one: 128 + 128.5 x (1 - 0.504).
    EXPECT_TRUE(Near(Pixel(f, 16, 16), {192, 64, 64, 255}, 3));
    ExpectGolden("target_premultiplied");
    FreeBitmap(target);
}

TEST_F(GoldenTest, RoundRectRadii)
{
    OpenWindow(96, 32);
    Background(0);
    D.FillRoundRect(4, 4, 40, 24, 0, 0x007F0000);     // no alpha: a polygon is opaque
    D.FillRoundRect(52, 4, 40, 24, 1000, 0x00007F00); // a stadium of radius 12
    auto f = ReadFrame();
    // Radius 0 keeps square corners, so the corner pixel (4, 4) is red; radius 1000 ends up as
    // half the 24-pixel height, so the stadium's corner (52, 4) lies outside its arc while its
    // left end at mid-height and its straight top edge are green.
    EXPECT_TRUE(Near(Pixel(f, 4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 52, 4), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 53, 16), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 72, 4), {0, 255, 0, 255}));
    ExpectGolden("round_rect_radii");
}

// An 8 × 8 pattern with one colour per 4 × 4 quadrant, red top left, green top right, blue bottom
// left and white bottom right, so any flip or turn shows in a probe; words are 0xAARRGGBB, as the
// untinted probe of 0xFF2040C0 reads back as (0x20, 0x40, 0xC0).
static u32 Quadrants(int x, int y)
{
    if (y < 4) return x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
    return x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu;
}

TEST_F(GoldenTest, BitmapMirroredBothWaysIsHalfTurn)
{
    OpenWindow(32, 16);
    Background(0);
    BITMAP* b = MakeBitmap(8, 8, Quadrants);
    D.DrawBitmap(0, 0, b, 0, 0);
    D.DrawBitmap(16, 0, b, 0, GFX_MIRROR_X | GFX_MIRROR_Y);
    auto f = ReadFrame();
    // Mirroring both axes maps local (x, y) to (7 − x, 7 − y): (17, 1) is local (1, 1) and shows
    // white from (6, 6), (22, 1) shows blue from (1, 6), and (22, 6) shows red from (1, 1).
    EXPECT_TRUE(Near(Pixel(f, 1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 17, 1), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 22, 1), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 22, 6), {255, 0, 0, 255}));
    ExpectGolden("bitmap_half_turn");
    FreeBitmap(b);
}

// Red in columns 0 to 49, blue in 50 to 98 and green only in the last column 99, so samples taken
// past the bitmap's edge can be told from its content.
static u32 Columns(int x, int)
{
    if (x == 99) return 0xFF00FF00u;
    return x < 50 ? 0xFFFF0000u : 0xFF0000FFu;
}

TEST_F(GoldenTest, RegionRepeatsWithTexturePeriodOrClamps)
{
    OpenWindow(320, 112);
    Background(0);
    BITMAP* b = MakeBitmap(100, 100, Columns);
    // Both draw a 300-wide region from the 100-wide bitmap; the first repeats and the second
    // clamps in x.
    D.DrawBitmapRegion(0, 0, b, 300, 50, 0, 0);
    D.DrawBitmapRegion(0, 56, b, 300, 50, 0, GFX_CLAMP_X);
    auto f = ReadFrame();
    const RGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    struct Probe {
        int x;
        RGBA repeat, clamp;
    };
    // The repeat probes follow a period of 128, not 100: x 100 to 127 show the green of column 99,
    // x 128 and 256 start over in red, 188 lies 60 into a period and is blue, 230 lies at 102 and
    // is green. Clamped, everything from x 99 on is green.
    const Probe probes[] = {{10, red, red},      {60, blue, blue},    {99, green, green},
                            {100, green, green}, {127, green, green}, {128, red, green},
                            {188, blue, green},  {230, green, green}, {256, red, green}};
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(Pixel(f, p.x, 20), p.repeat)) << "repeat x " << p.x;
        EXPECT_TRUE(Near(Pixel(f, p.x, 80), p.clamp)) << "clamp x " << p.x;
    }
    ExpectGolden("region_repeat_clamp");
    FreeBitmap(b);
}

// A 20-column strip marked red at column 0 and blue at column 19 with green between, so a probe
// shows which way a tile runs.
static u32 TileColumns(int x, int)
{
    if (x == 0) return 0xFFFF0000u;
    return x == 19 ? 0xFF0000FFu : 0xFF00FF00u;
}

TEST_F(GoldenTest, TiledMirrorsTheFarEnd)
{
    OpenWindow(112, 16);
    Background(0);
    BITMAP* b = MakeBitmap(20, 8, TileColumns);
    // The tiled area is five tiles wide. The first tile runs as stored, and the last, x 80 to 99,
    // runs mirrored: x 80 shows column 19 in blue and x 99 column 0 in red. Pixels past x 100 stay
    // black.
    D.DrawBitmapTiled(0, 0, b, 100, 8, 0, GFX_MIRROR_X);
    auto f = ReadFrame();
    const RGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    const std::pair<int, RGBA> probes[] = {{0, red},   {10, green}, {19, blue},  {50, blue},
                                           {79, blue}, {80, blue},  {90, green}, {99, red}};
    for (auto& [x, c] : probes) EXPECT_TRUE(Near(Pixel(f, x, 4), c)) << "x " << x;
    EXPECT_TRUE(Near(Pixel(f, 105, 4), kBlackOpaque));
    ExpectGolden("tiled_mirror");
    FreeBitmap(b);
}

TEST_F(GoldenTest, ViewportsOutsideAndPartlyOutside)
{
    OpenWindow(64, 64);
    Background(0);
    Gles_SetViewport(-100, -100, 50, 50); // wholly outside: nothing draws
    D.FillRect(0, 0, 64, 64, kRed);
    Gles_SetViewport(-16, -16, 48, 48); // partly outside: content keeps its place
    // Coordinates stay in window space under a viewport, so this fill at (-16, -16) reaches the
    // visible part 0 to 31 of the viewport.
    D.FillRect(-16, -16, 48, 48, kGreen);
    D.FillRect(0, 0, 8, 8, kBlue);
    Gles_SetViewport(40, 40, 100, 100);
    D.FillRect(44, 44, 8, 8, kWhite);
    D.FillRect(34, 34, 4, 4, kWhite); // outside the viewport
    auto f = ReadFrame();
    // Red never shows at (60, 10) because the first viewport lies wholly off screen; (36, 36) lies
    // past the second viewport, which ends at 32, and before the third, which begins at 40.
    EXPECT_TRUE(Near(Pixel(f, 4, 4), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 20, 20), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 36, 36), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 48, 48), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 60, 10), kBlackOpaque));
    ExpectGolden("viewports");
}

TEST_F(GoldenTest, TargetIsPowerOfTwoAndUpright)
{
    OpenWindow(64, 64);
    Background(0);
    // Each side of the target's texture is rounded up to the next power of two: 300 × 200 becomes
    // 512 × 256.
    BITMAP* target = MakeBitmap(300, 200, [](int, int) { return 0u; });
    D.CreateRenderTarget(target);
    auto* t = static_cast<GLES_TEXTURE*>(target->texture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 512u);
    EXPECT_EQ(t->height, 256u);
    D.BeginRenderTarget(target);
    D.ClearRect(0, 0, 300, 200, 0x40000000);
    D.FillRect(0, 0, 10, 10, kRed);
    D.FillRect(290, 190, 10, 10, kBlue);
    D.EndRenderTarget(target);
    BackToScreen();
    D.DrawBitmap(0, 0, target, 0, 0);
    D.DrawBitmapRegion(32, 32, target, 32, 32, 0, 0); // the same corner, as a region
    auto f = ReadFrame();
    // Red drawn at the top left of the target shows at the top left on screen, so its rows are not
    // flipped; (5, 20) is clear target and shows the black background.
    EXPECT_TRUE(Near(Pixel(f, 5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 5, 20), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 37, 37), {255, 0, 0, 255}));
    ExpectGolden("target_upright");
    FreeBitmap(target);
}

TEST_F(GoldenTest, TargetWithScaleShiftDrawsInLogicalUnits)
{
    OpenWindow(64, 64);
    Background(0);
    // The last argument 1 is a scale shift: 200 × 100 pixels hold 100 × 50 logical units, and the
    // context scale while drawing into it is 2.
    BITMAP* target = MakeBitmap(
        200, 100, [](int, int) { return 0u; }, 1);
    D.CreateRenderTarget(target);
    ASSERT_NE(target->texture, nullptr);
    D.BeginRenderTarget(target);
    EXPECT_EQ(Gles_GetCurrentContext()->scale, 2.0f);
    D.ClearRect(0, 0, 100, 50, 0x40000000);
    D.FillRect(0, 0, 50, 25, kGreen); // 100 x 50 pixels
    D.EndRenderTarget(target);
    BackToScreen();
    D.DrawBitmap(0, 0, target, 0, 0); // 100 x 50 logical
    auto f = ReadFrame();
    // The green fill covers logical 0 to 49 by 0 to 24 on screen, so (49, 24) is its last pixel,
    // while (55, 10) and (10, 30) lie past it.
    EXPECT_TRUE(Near(Pixel(f, 10, 10), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 49, 24), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 55, 10), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 10, 30), kBlackOpaque));
    ExpectGolden("target_scale_shift");
    FreeBitmap(target);
}

TEST_F(GoldenTest, ClipMaskWithHole)
{
    OpenWindow(64, 64);
    Background(0);
    // Fills between Begin and EndClipMask mark the mask instead of the colour buffer, as the black
    // probes at (4, 4) and (32, 32) show: the first marks the 48-pixel square, the second, after
    // SetClipMaskRef(0), marks back a 16-pixel hole. After ApplyClipMask the full-window red lands
    // only inside the square and outside the hole.
    D.BeginClipMask();
    D.FillRect(8, 8, 48, 48, kWhite);
    D.SetClipMaskRef(0);
    D.FillRect(24, 24, 16, 16, kWhite);
    D.EndClipMask();
    D.ApplyClipMask();
    D.FillRect(0, 0, 64, 64, kRed);
    D.DisableClipMask();
    D.FillRect(60, 0, 4, 4, kBlue); // after the mask: everywhere again
    auto f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 4, 4), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 12, 12), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 32, 32), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 61, 1), {0, 0, 255, 255}));
    ExpectGolden("clip_mask_hole");
}

TEST_F(GoldenTest, MipmapsAfterEndMinifySmoothly)
{
    OpenWindow(32, 16);
    Background(0);
    // BITMAP_MIPMAP asks for mip levels; the target is filled with alternating 1-pixel white and
    // black columns.
    BITMAP* target = MakeBitmap(
        64, 64, [](int, int) { return 0u; }, 0, BITMAP_MIPMAP);
    D.CreateRenderTarget(target);
    ASSERT_NE(target->texture, nullptr);
    D.BeginRenderTarget(target);
    D.ClearRect(0, 0, 64, 64, 0);
    for (int x = 0; x < 64; x += 2) D.FillRect(x, 0, 1, 64, kWhite);
    D.EndRenderTarget(target);
    BackToScreen();
    D.DrawBitmapScaled(16, 0, target, 8, 8, 0, 0); // nearest: stripes stay black or white
    D.DrawBitmapScaled(0, 0, target, 8, 8, 0, GFX_SMOOTH);
    auto f = ReadFrame();
    // Shrinking 64 to 8 with smoothing averages eight columns per pixel, half of them white,
    // giving about 128; nearest sampling picks one column and so reads 0 or 255.
    EXPECT_TRUE(Near(Pixel(f, 4, 4), {128, 128, 128, 255}, 4));
    RGBA n = Pixel(f, 20, 4);
    EXPECT_TRUE(n.r == 0 || n.r == 255) << int(n.r);
    ExpectGolden("mipmaps");
    FreeBitmap(target);
}

// Returns n points evenly spaced around a circle as interleaved x, y floats, point 0 at (cx + r,
// cy).
static std::vector<float> Circle(int n, float cx, float cy, float r)
{
    std::vector<float> p;
    for (int i = 0; i < n; i++) {
        float a = 2.0f * 3.14159265f * float(i) / float(n);
        p.push_back(cx + r * std::cos(a));
        p.push_back(cy + r * std::sin(a));
    }
    return p;
}

TEST_F(GoldenTest, PolygonLimitAndInvert)
{
    OpenWindow(64, 32);
    Background(0);
    // A polygon of 2049 points draws nothing while one of 2048 fills, so (16, 16) stays black and
    // (48, 16) is green.
    Gles_FillPolygon(2049, Circle(2049, 16, 16, 12).data(), kGreen);
    Gles_FillPolygon(2048, Circle(2048, 48, 16, 12).data(), kGreen);
    D.FillRect(0, 24, 32, 8, kWhite);
    // InvertRect flips the white strip to black at (20, 28) and the black background to white at
    // (40, 28); (8, 28) lies outside it and stays white.
    D.InvertRect(16, 20, 32, 12);
    auto f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 16, 16), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 48, 16), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 8, 28), {255, 255, 255, 255}));
    EXPECT_EQ(Pixel(f, 20, 28).r, 0);
    EXPECT_EQ(Pixel(f, 40, 28).r, 255);
    ExpectGolden("polygon_limit_invert");
}

TEST_F(GoldenTest, LinesFollowTheScreenRotation)
{
    OpenWindow(32, 32);
    Background(0);
    D.DrawLine(0, 5, 32, 5, kGreen);
    // With rotation 1 the line from (0, 20) to (32, 20) comes out vertical at x 20; the rotation
    // goes back to 0 before the frame is read.
    Mac_SetScreenRotation(1); // x and y swapped
    D.DrawLine(0, 20, 32, 20, kRed);
    Mac_SetScreenRotation(0);
    auto f = ReadFrame();
    // A horizontal line at y 5 may fill row 4 or row 5, so the probe accepts either; the red
    // column likewise may be 19 or 20.
    int greenRow = Pixel(f, 16, 4).g == 255 ? 4 : 5;
    EXPECT_EQ(Pixel(f, 16, greenRow).g, 255);
    int redColumn = Pixel(f, 19, 10).r == 255 ? 19 : 20;
    EXPECT_EQ(Pixel(f, redColumn, 10).r, 255);
    EXPECT_EQ(Pixel(f, 10, 20).r, 0) << "the red line is vertical";
    ExpectGolden("lines_rotation");
}

TEST_F(GoldenTest, BitmapFontCharacters)
{
    OpenWindow(32, 16);
    Background(0);
    TestFontSpec spec;
    std::vector<u8> file = MakeTestFont(spec);
    // Solid glyph images, except a clear first column in 'B'.
    std::memset(file.data() + BITMAPFONT_IMAGES, 255, file.size() - BITMAPFONT_IMAGES);
    BITMAPFONT* font = AsFont(file);
    ASSERT_NE(font, nullptr);
    const BITMAPGLYPH& gb = font->glyphs['B' - BITMAPFONT_FIRST_CODE];
    // The glyph's image offset is three bytes, least significant first, counted from the start of
    // the images block.
    u32 offB = gb.imageOffset[0] | (gb.imageOffset[1] << 8) | (gb.imageOffset[2] << 16);
    // Zeroes the first byte of each of the 8 rows, rows lying 4 bytes apart; the edit comes after
    // AsFont and still shows in the draw, so the images are read from this buffer when drawn.
    for (int y = 0; y < 8; y++) file[BITMAPFONT_IMAGES + offB + y * 4] = 0;
    // Each visible character advances 6, the space too; code 31 draws nothing and returns 0.
    EXPECT_EQ(D.DrawBitmapFontText(2, 2, font, 'A', kRed), 6);
    EXPECT_EQ(D.DrawBitmapFontText(8, 2, font, 'B', kRed), 6);
    EXPECT_EQ(D.DrawBitmapFontText(14, 2, font, ' ', kRed), 6);
    EXPECT_EQ(D.DrawBitmapFontText(14, 2, font, 31, kRed), 0);
    auto f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 3, 3), {255, 0, 0, 255})) << "x + offset 1";
    EXPECT_TRUE(Near(Pixel(f, 2, 3), kBlackOpaque));
    EXPECT_TRUE(Near(Pixel(f, 9, 3), kBlackOpaque)) << "clear column of B";
    EXPECT_TRUE(Near(Pixel(f, 10, 9), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 10, 10), kBlackOpaque)) << "8 rows";
    ExpectGolden("bitmap_font");
    // Releasing the texture zeroes all 8 bytes of the font's driver cache.
    Font_ReleaseTexture(font);
    u8 none[8] = {};
    EXPECT_EQ(std::memcmp(font->driverCache, none, 8), 0);
    // A block that never passed the check is not converted.
    std::vector<u8> unchecked = file;
    auto* raw = reinterpret_cast<BITMAPFONT*>(unchecked.data());
    // With reserved zeroed the driver still draws the character and returns 6, but writes nothing
    // into driverCache.
    std::memset(raw->reserved, 0, sizeof raw->reserved);
    EXPECT_EQ(D.DrawBitmapFontText(2, 2, raw, 'A', kRed), 6);
    EXPECT_EQ(std::memcmp(raw->driverCache, none, 8), 0);
}

TEST_F(GoldenTest, HostPolygonsAndScaledCopies)
{
    OpenWindow(64, 32);
    Background(0);
    // A triangle fan from the host, and a textured one in the bitmap's logical units.
    const float square[8] = {0, 0, 16, 0, 16, 16, 0, 16};
    Mac_FillPolygon(&D, 4, square, 0);          // the word 0 fills white
    // Scale shift 1 makes the 8 × 8 pattern 4 × 4 logical, so texture coordinates 0 to 4 span the
    // whole bitmap and the quad at x 16 to 32 shows red at its top left and white at its bottom
    // right.
    BITMAP* b = MakeBitmap(8, 8, Quadrants, 1); // 4 x 4 logical
    const float quad[8] = {16, 0, 32, 0, 32, 16, 16, 16};
    const float texture[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    Mac_FillTexturedPolygon(&D, 4, quad, b, texture, 0);
    // The opaque copy draws nothing until the bitmap has a texture.
    BITMAP* fresh = MakeBitmap(4, 4, [](int, int) { return 0x00FF0000u; });
    // With GFX_NO_UPLOAD and no texture yet, the scaled copy leaves (40, 8) black and creates no
    // texture.
    D.DrawBitmapScaled(32, 0, fresh, 16, 16, 0, GFX_NO_UPLOAD);
    EXPECT_EQ(fresh->texture, nullptr);
    D.UploadBitmap(fresh);
    D.DrawBitmapScaled(48, 0, fresh, 16, 16, 0, GFX_NO_UPLOAD); // alpha 0, yet copied opaque
    auto f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 8, 8), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 18, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 30, 14), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(f, 40, 8), kBlackOpaque));
    // The copy replaces pixels instead of blending, so the bitmap's alpha 0 is written as well:
    // red with alpha 0.
    EXPECT_TRUE(Near(Pixel(f, 56, 8), {255, 0, 0, 0}));
    ExpectGolden("host_polygons_scaled_copy");
    FreeBitmap(b);
    FreeBitmap(fresh);
}

TEST_F(GoldenTest, ScaledClampInsetsHalfATexel)
{
    OpenWindow(64, 16);
    Background(0);
    // 3 columns (red, green, blue) in a 4-wide texture: the inset keeps the
    // padding column out of a linear stretch.
    BITMAP* b = MakeBitmap(3, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : x == 1 ? 0xFF00FF00u : 0xFF0000FFu; });
    // Three columns stretched to 60 pixels with linear filtering and clamping on both axes.
    D.DrawBitmapScaled(0, 0, b, 60, 16, 0, GFX_CLAMP_X | GFX_CLAMP_Y | GFX_SMOOTH);
    auto f = ReadFrame();
    EXPECT_TRUE(Near(Pixel(f, 1, 8), {255, 0, 0, 255}, 12));
    EXPECT_TRUE(Near(Pixel(f, 59, 8), {0, 0, 255, 255}, 12));
    // Column 30 samples 30.5 / 60 x 2.5 = 1.27 texels: between red and green
    // (without the inset it would be 1.53: green and a little blue).
    EXPECT_TRUE(Near(Pixel(f, 30, 8), {59, 196, 0, 255}, 8));
    ExpectGolden("scaled_clamp_inset");
    FreeBitmap(b);
}

} // namespace
