// Colour-word arithmetic. A channel's unit is 128 and alpha's unit 64.
#include "render/gfx.h"

static u32 Ch(COLOR c, int shift) { return (c >> shift) & 0xFF; }

static u32 Alpha(COLOR c) { return (c >> 24) & 0x3F; }

static COLOR Pack(u32 r, u32 g, u32 b, u32 a, u32 blend)
{
    return (r << 16) | (g << 8) | b | (a << 24) | (blend & COLOR_BLEND_MASK);
}

static u32 Min(u32 a, u32 b) { return a < b ? a : b; }

static i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

COLOR Gfx_AddColors(COLOR c1, COLOR c2)
{
    return Pack(Min(Ch(c1, 16) + Ch(c2, 16), 255), Min(Ch(c1, 8) + Ch(c2, 8), 255), Min(Ch(c1, 0) + Ch(c2, 0), 255),
                Min(Alpha(c1) + Alpha(c2), 63), c1 | c2);
}

// Red and blue never drop to 0 (a product below the unit gives 1); green does.
static u32 MulChannel(u32 a, u32 b, u32 floor)
{
    u32 p = a * b;
    return p < 128 ? floor : Min(p >> 7, 255);
}

COLOR Gfx_MultiplyColors(COLOR c1, COLOR c2)
{
    return Pack(MulChannel(Ch(c1, 16), Ch(c2, 16), 1), MulChannel(Ch(c1, 8), Ch(c2, 8), 0),
                MulChannel(Ch(c1, 0), Ch(c2, 0), 1), (Alpha(c1) * Alpha(c2)) >> 6, c1 | c2);
}

COLOR Gfx_OffsetColor(COLOR c, i32 amount)
{
    // Summed in 64 bits so that a huge amount cannot overflow.
    auto offset = [amount](u32 ch) {
        return u32(i64(ch) + amount < 1 ? 1 : (i64(ch) + amount > 255 ? 255 : i64(ch) + amount));
    };
    u32 r = offset(Ch(c, 16)), g = offset(Ch(c, 8)), b = offset(Ch(c, 0));
    return (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

COLOR Gfx_GreyColor(COLOR c)
{
    float y = 0.299f * float(Ch(c, 16)) + 0.587f * float(Ch(c, 8)) + 0.114f * float(Ch(c, 0));
    u32 v = u32(Clamp(i32(y), 1, 255));
    return (c & 0xFF000000u) | (v << 16) | (v << 8) | v;
}
