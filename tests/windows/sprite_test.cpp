#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

#include "foundation/mem.h"
#include "foundation/math_tables.h"
#include "foundation/crc32.h"
#include "tests/support/recording_driver.h"
#include "windows/sprite.h"

namespace {

struct FreeBitmap {
    void operator()(BITMAP* b) const { Mem_Free(b, 0); }
};
typedef std::unique_ptr<BITMAP, FreeBitmap> Sprite;

const u32* Pixels(const Sprite& b) { return reinterpret_cast<const u32*>(b.get() + 1); }

u32 At(const Sprite& b, int i, int j) { return Pixels(b)[j * b->width + i]; }

u32 Grey(u32 value, u32 alpha) { return (alpha << 24) | (value << 16) | (value << 8) | value; }

typedef std::function<BITMAP*(int shift)> Maker;

struct GoldenCase {
    const char* name;
    Maker make;
    u32 crc[2]; // pixel bytes at scale shift 0 and 1
};

TEST(SpriteTest, GoldenChecksumsAtSize40)
{
    // Expected values come from a separate model of the formulas, computed
    // with every step rounded to single precision.
    const GoldenCase cases[] = {
        {"flat disc",
         [](int s) { return Gfx_MakeDiscBitmap(nullptr, 40, 255, 0, 1, s, 18.0f); },
         {0x05DE8643, 0xB5C64AF3}},
        {"shaded disc",
         [](int s) { return Gfx_MakeDiscBitmap(nullptr, 40, 255, 1, 1, s, 18.0f); },
         {0xC0890F1B, 0xB5070DE4}},
        {"hard disc",
         [](int s) { return Gfx_MakeDiscBitmap(nullptr, 40, 200, 0, 0, s, 18.0f); },
         {0x62451FD4, 0x24DC6DB2}},
        {"ring",
         [](int s) { return Gfx_MakeRingBitmap(nullptr, 40, 0, 0, 1, s, 14.0f, 4.0f); },
         {0x1A901E9B, 0x58D8E59C}},
        {"hard ring, opaque inside",
         [](int s) { return Gfx_MakeRingBitmap(nullptr, 40, 1, 0, 0, s, 10.0f, 4.0f); },
         {0xFA5675B8, 0x53149AA0}},
        {"ring, opaque both sides",
         [](int s) { return Gfx_MakeRingBitmap(nullptr, 40, 1, 1, 1, s, 14.0f, 4.0f); },
         {0xCDE337BD, 0xA0A62DF3}},
        {"outlined circle",
         [](int s) { return Gfx_MakeCircleBitmap(nullptr, 40, 0, 1, s, 18.0f, 2.0f, 0.5f); },
         {0xF680DBAA, 0xA04D8218}},
        {"circle, opaque outside",
         [](int s) { return Gfx_MakeCircleBitmap(nullptr, 40, 1, 1, s, 18.0f, 2.0f, 0.5f); },
         {0x91E569CA, 0xE367431E}},
        {"glow", [](int s) { return Gfx_MakeGlowBitmap(nullptr, 40, 1, 0, s, 18.0f); }, {0x2AFF96D1, 0xC8346E89}},
    };
    for (const GoldenCase& c : cases) {
        for (int shift = 0; shift < 2; shift++) {
            SCOPED_TRACE(std::string(c.name) + " shift " + std::to_string(shift));
            Sprite b(c.make(shift));
            ASSERT_NE(b, nullptr);
            int n = 20 << shift;
            EXPECT_EQ(b->format, 0x8888);
            EXPECT_EQ(b->width, n);
            EXPECT_EQ(b->height, n);
            EXPECT_EQ(b->scaleShift, shift);
            EXPECT_EQ(b->pixels, nullptr);
            EXPECT_EQ(Mem_GetSize(b.get(), 0), sizeof(BITMAP) + u32(n * n * 4));
            u32 crc = Crc32_Compute(Pixels(b), n * n * 4);
            EXPECT_EQ(crc, c.crc[shift]) << std::hex << "0x" << crc;
        }
    }
}

TEST(SpriteTest, SpotValues)
{
    // Shift 0: 20 x 20, the corner pixel (19, 19) lies sqrt(2) from the centre.
    Sprite shaded(Gfx_MakeDiscBitmap(nullptr, 40, 255, 1, 1, 0, 18.0f));
    EXPECT_EQ(At(shaded, 19, 19), Grey(0, 255)); // inside 0.3 R: black but opaque
    // (19, 8) lies sqrt(145) away: brightening toward the rim.
    EXPECT_EQ(At(shaded, 19, 8), Grey(u32((1.0f - (18.0f - std::sqrt(145.0f)) / (0.7f * 18.0f)) * 255.0f), 255));
    EXPECT_EQ(At(shaded, 19, 8), Grey(134, 255));

    // Shift 1: distances halve; (5, 28) lies 37 half-pixels = 18.5 away.
    Sprite flat(Gfx_MakeDiscBitmap(nullptr, 40, 255, 0, 1, 1, 18.0f));
    EXPECT_EQ(At(flat, 5, 28), Grey(127, 127));
    EXPECT_EQ(At(flat, 39, 39), Grey(255, 255));
    Sprite flat0(Gfx_MakeDiscBitmap(nullptr, 40, 255, 0, 0, 0, 18.0f));
    EXPECT_EQ(At(flat0, 0, 0), 0u); // hard edge: nothing outside

    // Glow with both flags off: alpha follows the value everywhere.
    Sprite glow(Gfx_MakeGlowBitmap(nullptr, 40, 0, 0, 1, 15.0f));
    for (int k = 0; k < 40 * 40; k++) EXPECT_EQ(Pixels(glow)[k] >> 24, Pixels(glow)[k] & 0xFF) << k;
    Sprite glowOut(Gfx_MakeGlowBitmap(nullptr, 40, 0, 1, 0, 10.0f));
    EXPECT_EQ(At(glowOut, 0, 0) >> 24, 255u); // outside kept opaque
    EXPECT_EQ(At(glowOut, 19, 19) >> 24, At(glowOut, 19, 19) & 0xFF);

    // Hard ring (radius 10, width 4) with an opaque inside, along row 19
    // outward from the centre: opaque black, a transparent gap, white.
    Sprite ring(Gfx_MakeRingBitmap(nullptr, 40, 1, 0, 0, 0, 10.0f, 4.0f));
    EXPECT_EQ(At(ring, 20 - 6, 19), Grey(0, 255));   // d = 6.08
    EXPECT_EQ(At(ring, 20 - 7, 19), 0u);             // d = 7.07: the inner band
    EXPECT_EQ(At(ring, 20 - 8, 19), Grey(255, 255)); // d = 8.06: the ring
    EXPECT_EQ(At(ring, 20 - 13, 19), 0u);            // d = 13.04: the outer band
    EXPECT_EQ(At(ring, 0, 0), 0u);                   // outside, transparent

    Sprite circle(Gfx_MakeCircleBitmap(nullptr, 40, 0, 1, 0, 18.0f, 2.0f, 0.5f));
    EXPECT_EQ(At(circle, 19, 19), Grey(127, 255));
}

TEST(SpriteTest, SizesAreBounded)
{
    struct Case {
        int size, shift;
        int n; // -1: refused
    };
    const Case cases[] = {
        {1, 0, 0},     {0, 3, 0},         {-40, 1, 0},
        {3, 0, 1},     {40, -2, 20},      {INT_MAX, 0, -1}, // 65535 x 65535 pixels do not fit one block
        {40, 40, -1},                                       // the shift is not allowed to wrap the size
        {200, 2, 400}, {INT_MAX, 30, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " << " + std::to_string(c.shift));
        Sprite b(Gfx_MakeDiscBitmap(nullptr, c.size, 255, 0, 1, c.shift, 1.0f));
        if (c.n < 0) {
            EXPECT_EQ(b, nullptr);
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, c.n);
        EXPECT_EQ(Mem_GetSize(b.get(), 0), sizeof(BITMAP) + u64(c.n) * u64(c.n) * 4);
    }
}

TEST(SpriteTest, EllipseFillsRowsInsideTheScissor)
{
    Math_BuildCircleTable();
    RecordingDriver_Install(&Gfx_Driver);
    Gfx_Driver.context = GFXCONTEXT();
    Gfx_Driver.context.scissor = {0, 0, 100, 100};
    Gfx_FillEllipseAA(&Gfx_Driver, 10, 10, 20, 10, 0x7F7F7F);
    std::vector<std::string> log = RecordingDriver_Log();
    // The top row has no width at all; the middle row is filled edge to edge.
    int fills = 0;
    for (const std::string& line : log) fills += line.rfind("FillRect(", 0) == 0;
    EXPECT_EQ(fills, 9);
    EXPECT_NE(std::find(log.begin(), log.end(), "FillRect(10,15,20,1,0x7F7F7F)"), log.end());

    // Clipped to rows 12..13 and columns from 20.
    RecordingDriver_Clear();
    Gfx_Driver.context.scissor = {20, 12, 100, 2};
    Gfx_FillEllipseAA(&Gfx_Driver, 10, 10, 20, 10, 0x40000000 | (32u << 24) | 0x7F0000);
    for (const std::string& line : RecordingDriver_Log()) {
        int x = 0, y = 0;
        ASSERT_EQ(sscanf(line.c_str(), "%*[A-Za-z](%d,%d", &x, &y), 2) << line;
        EXPECT_GE(x, 20) << line;
        EXPECT_TRUE(y == 12 || y == 13) << line;
    }
    EXPECT_FALSE(RecordingDriver_Log().empty());
}

TEST(SpriteTest, SpanBufferKeepsWithinItsPool)
{
    RecordingDriver_Install(&Gfx_Driver);
    auto* s = static_cast<RASTERSTATE*>(calloc(1, sizeof(RASTERSTATE)));
    s->width = 10;
    s->rowCount = 4;
    s->splitRow = 10;
    for (int i = 0; i <= 32; i++) s->ramp[i] = u32(i);
    Raster_AddSpanPixel(s, 2, 1, 255);
    Raster_AddSpanPixel(s, 3, 1, 4);                 // continues the span
    Raster_AddSpanPixel(s, 7, 1, 64);                // a new span
    Raster_AddSpanPixel(s, 0, RASTER_MAX_ROWS, 255); // dropped
    EXPECT_EQ(s->used, 2);
    EXPECT_EQ(s->rows[1]->count, 2);
    EXPECT_EQ(RecordingDriver_Log(),
              (std::vector<std::string>{"PutPixel(2,1,0x00001F)", "PutPixel(3,1,0x000000)", "PutPixel(7,1,0x000008)"}));
    s->used = RASTER_MAX_SPANS;
    Raster_AddSpanPixel(s, 9, 2, 255); // pool exhausted: ignored
    EXPECT_EQ(s->rows[2], nullptr);
    free(s);

    // A flat line across the middle of a 10 x 8 area: the rows between it
    // and the split row are filled, the others get the edge colour.
    RecordingDriver_Clear();
    const float points[] = {0.0f, 2.0f, 10.0f, 2.0f};
    Raster_FillPolygon(&Gfx_Driver, 100, 200, 10, 8, points, 2, 0x7F7F7F, 0x000000);
    std::vector<std::string> log = RecordingDriver_Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "FillRect(100,203,10,1,0x7F7F7F)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "FillRect(100,200,10,1,0x000000)"), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "PutPixel(100,202,0x7B7B7B)"), 1);
}

} // namespace
