// Colour arithmetic and the drawing state.
#include <gtest/gtest.h>

#include <cmath>

#include "host/oswindow.h"
#include "tests/support/recording_driver.h"
#include "render/gfx.h"

// The cases run through both argument orders, so addition must be symmetric. The top byte holds
// two blend bits (0x40 and 0x80) above a 6-bit alpha. The alpha adds with a limit of 63, and the
// three low bytes add with a limit of 255 each.
TEST(GfxColor, AddColors)
{
    const struct {
        COLOR a, b, sum;
    } cases[] = {
        {0x7F7F7F, 0x7F7F7F, 0xFEFEFE},       {0x28000000, 0x28000000, 0x3F000000}, // alphas 40 + 40 stop at 63
        {0x00F01020, 0x00201020, 0x00FF2040},                                       // channels stop at 255
        {0x40000001, 0x80000002, 0xC0000003},                                       // blend bits are ORed
        {0x05010203, 0x02030201, 0x07040404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gfx_AddColors(c.a, c.b), c.sum) << std::hex << c.a << " + " << c.b;
        EXPECT_EQ(Gfx_AddColors(c.b, c.a), c.sum);
    }
}

TEST(GfxColor, MultiplyColors)
{
    const struct {
        COLOR a, b, product;
    } cases[] = {
        {0x808080, 0x102030, 0x102030}, // 128 is the unit
        {0x808080, 0x7F7F7F, 0x7F7F7F},
        {0x010101, 0x010101, 0x010001}, // red and blue never drop to 0, green does
        {0x000000, 0x7F7F7F, 0x010001},
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF},       // limited to 255
        {0x3F000000, 0x3F000000, 0x3E010001}, // alpha (63 x 63) >> 6
        {0x40808080, 0x00102030, 0x40102030}, // blend bits are ORed
        {0x40000000, 0x80808080, 0xC0010001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gfx_MultiplyColors(c.a, c.b), c.product) << std::hex << c.a << " x " << c.b;
        EXPECT_EQ(Gfx_MultiplyColors(c.b, c.a), c.product);
    }
}

TEST(GfxColor, OffsetAndGrey)
{
    // The signed delta is added to each low channel, and the result is clamped to 1..255. Here
    // 0x10 - 100 lands on 1.
    EXPECT_EQ(Gfx_OffsetColor(0x55102030, -100), 0x55010101u); // top byte kept
    EXPECT_EQ(Gfx_OffsetColor(0xF0F0F0, 50), 0xFFFFFFu);
    EXPECT_EQ(Gfx_OffsetColor(0x102030, 1), 0x112131u);
    // The extreme deltas must clamp rather than wrap, so the sum cannot be done in plain 32-bit
    // int arithmetic.
    EXPECT_EQ(Gfx_OffsetColor(0x102030, INT32_MIN), 0x010101u);
    EXPECT_EQ(Gfx_OffsetColor(0x102030, INT32_MAX), 0xFFFFFFu);

    // The grey level is the weighted sum 0.299 R + 0.587 G + 0.114 B, truncated and written into
    // all three channels.
    EXPECT_EQ(Gfx_GreyColor(0x0000FF), 0x1D1D1Du);     // 0.114 x 255 = 29.07
    EXPECT_EQ(Gfx_GreyColor(0x000000), 0x010101u);     // at least 1
    EXPECT_EQ(Gfx_GreyColor(0xC07F7F7F), 0xC07F7F7Fu); // alpha and blend kept
    EXPECT_EQ(Gfx_GreyColor(0x00FF00), 0x959595u);     // 0.587 x 255 = 149.7 truncates
    EXPECT_EQ(Gfx_GreyColor(0xFF0000), 0x4C4C4Cu);     // 0.299 x 255 = 76.2
}

// The zeroed driver starts with a scale of 0. A refused scale still reads back as 1.0, and the
// offsets given in the same call are stored anyway.
TEST(GfxState, ViewTransformRefusesScalesThatAreNotPositive)
{
    GFX_DRIVER d = {};
    for (float bad : {0.0f, -2.0f, NAN}) {
        Gfx_SetViewTransform(&d, bad, 3, 4);
        EXPECT_EQ(Gfx_GetViewScale(&d), 1.0f);
        EXPECT_EQ(Gfx_GetViewOffsetX(&d), 3.0f);
        EXPECT_EQ(Gfx_GetViewOffsetY(&d), 4.0f);
    }
    Gfx_SetViewTransform(&d, 2.5f, -1, -2);
    EXPECT_EQ(Gfx_GetViewScale(&d), 2.5f);
    Gfx_ResetViewTransform(&d);
    EXPECT_EQ(Gfx_GetViewScale(&d), 1.0f);
    EXPECT_EQ(Gfx_GetViewOffsetX(&d), 0.0f);
}

// The visible logical range on each axis is (device - offset) / scale. For scale 2 and offset -100
// on an 800-pixel surface, that is (0 + 100) / 2 = 50 up to (800 + 100) / 2 = 450. The clip is the
// request intersected with that range. A request that misses the range keeps the nearest edge and
// gets width 0.
TEST(GfxState, ClipIsLimitedToWhatTheViewShows)
{
    const struct {
        float scale, offset;
        GFXRECT request, clip;
    } cases[] = {
        {2, -100, {0, 0, 1000, 1000}, {50, 50, 400, 400}}, // shows logical 50..450 of an 800 surface
        {2, -100, {-500, 60, 100, 10}, {50, 60, 0, 10}},   // entirely left of the range
        {1, 0, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {1, 0, {790, 790, 50, 50}, {790, 790, 10, 10}},
        {0.5f, 10, {-100, -100, 2000, 2000}, {-20, -20, 1600, 1600}},
    };
    for (const auto& c : cases) {
        GFX_DRIVER d = {};
        d.context.surfaceWidth = d.context.surfaceHeight = 800;
        Gfx_SetViewTransform(&d, c.scale, c.offset, c.offset);
        Gfx_SetClipRect(&d, c.request);
        const GFXRECT& k = d.context.clip;
        EXPECT_EQ((std::vector<int>{k.x, k.y, k.width, k.height}),
                  (std::vector<int>{c.clip.x, c.clip.y, c.clip.width, c.clip.height}))
            << c.scale << " " << c.offset;
    }
}

TEST(GfxState, ScissorIsTheClipHandedToTheHostAroundTheOrigin)
{
    GFX_DRIVER d = {};
    d.context.viewScale = 1;
    d.context.surfaceWidth = 400;
    d.context.surfaceHeight = 300;
    Gfx_SetOrigin(&d, 30, 40);
    Gfx_SetClipRect(&d, {20, 50, 500, 100});
    const GFXRECT& s = d.context.scissor;
    // The requested width of 500 is cut so the scissor ends at the 400-pixel surface edge (20 +
    // 380). The height ends at 150, inside 300, so it is kept.
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{20, 50, 380, 100}));
    // A viewport outside the clip becomes empty.
    Mac_SetViewport(&d, {1000, 0, 10, 10});
    EXPECT_EQ(d.context.scissor.width, 0);
    // Reapplying recomputes the scissor from the stored clip, which undoes the empty scissor the
    // viewport left behind.
    Gfx_ApplyClipRect(&d);
    EXPECT_EQ(d.context.scissor.width, 380);
}

// The 64-bit argument carries x as a signed 32-bit value in the low half and y in the high half.
// With no hook installed the call returns 0, and the installed recording driver answers 7.
TEST(GfxState, DrawHookUnpacksThePosition)
{
    GFX_DRIVER d = {};
    EXPECT_EQ(Gfx_CallDrawHook(&d, nullptr, 0), 0); // empty slot: nothing called
    RecordingDriver_Install(&d);
    EXPECT_EQ(Gfx_CallDrawHook(&d, nullptr, u64(u32(-5)) | (u64(9) << 32)), 7);
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{"DrawGlyphRun((nil),-5,9)"}));
}

namespace {
int g_released;
// The call adds the weight instead of incrementing, so a total of exactly 3 proves one call with
// the right argument.
void CountRelease(void* arg) { g_released += *static_cast<int*>(arg); }
} // namespace

// The first release calls the callback and clears both the texture and the callback. The second
// call then finds nothing to release, and a null bitmap is ignored.
TEST(Bitmap, ReleaseTextureCallsTheDriversReleaseOnce)
{
    BITMAP b = {};
    int weight = 3;
    b.release = CountRelease;
    b.releaseArg = &weight;
    b.texture = &weight;
    g_released = 0;
    Bitmap_ReleaseTexture(&b);
    Bitmap_ReleaseTexture(&b);
    Bitmap_ReleaseTexture(nullptr);
    EXPECT_EQ(g_released, 3);
    EXPECT_EQ(b.texture, nullptr);
    EXPECT_EQ(b.release, nullptr);
}
