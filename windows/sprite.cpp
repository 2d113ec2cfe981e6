// Procedural sprite bitmaps: disc, glow, ring and outlined circle quarters.
#include <climits>
#include <cmath>

#include "foundation/mem.h"
#include "windows/sprite.h"

// Float to byte: truncated toward zero, low 8 bits kept; NaN gives 0.
static u8 ToByte(float v)
{
    if (!(v == v)) return 0;
    if (v >= 9.2e18f || v <= -9.2e18f) return 0;
    return u8(i64(v));
}

static u32 Pixel(u8 value, u8 alpha)
{
    return (u32(alpha) << 24) | (u32(value) << 16) | (u32(value) << 8) | u32(value);
}

// The quarter bitmap with its header filled, or null. N is limited so that it
// fits the 16-bit width and height, and the byte size is worked out in 64 bits
// so that a huge size is refused rather than wrapped into a small block.
static BITMAP* NewQuarter(int size, int shift, i32* n, float* unit)
{
    if (shift < 0) shift = 0;
    i64 half = size / 2;
    u64 quarter = half > 0 ? u64(half) << (shift > 31 ? 31 : shift) : 0;
    if (quarter > 0xFFFF) quarter = 0xFFFF;
    u64 bytes = sizeof(BITMAP) + quarter * quarter * 4;
    if (bytes > u64(INT_MAX)) return nullptr;
    auto* b = static_cast<BITMAP*>(Mem_Alloc(i32(bytes), 0));
    if (!b) return nullptr;
    Mem_Set(b, 0, u32(sizeof(BITMAP)));
    b->format = 0x8888;
    b->width = b->height = u16(quarter);
    b->scaleShift = u16(shift > 0xFFFF ? 0xFFFF : shift);
    *n = i32(quarter);
    *unit = std::ldexp(1.0f, -shift);
    return b;
}

static u32* Pixels(BITMAP* b) { return reinterpret_cast<u32*>(b + 1); }

// Distance of pixel (i, j) from the centre at (N, N), in logical pixels.
static float Distance(i32 i, i32 j, i32 n, float unit)
{
    i32 dx = i - n, dy = j - n;
    u32 sum = u32(dx) * u32(dx) + u32(dy) * u32(dy);
    return std::sqrt(float(sum)) * unit;
}

// Runs shade(d) for every pixel, row by row.
template <class SHADE>
static BITMAP* Generate(int size, int shift, SHADE shade)
{
    i32 n = 0;
    float unit = 1.0f;
    BITMAP* b = NewQuarter(size, shift, &n, &unit);
    if (!b) return nullptr;
    u32* out = Pixels(b);
    for (i32 j = 0; j < n; j++)
        for (i32 i = 0; i < n; i++) *out++ = shade(Distance(i, j, n, unit));
    return b;
}

BITMAP* Gfx_MakeDiscBitmap(GFXCONTEXT* context, int size, int level, int shaded, int antiAliased, int shift,
                           float radius)
{
    const float L = float(level), R = radius;
    const bool shade = shaded & 1, smooth = antiAliased & 1;
    return Generate(size, shift, [=](float d) -> u32 {
        if (d <= R) {
            if (!shade) return Pixel(u8(level), 255);
            float t = (R - d) / (0.7f * R);
            return Pixel(ToByte((1.0f - std::fmin(t, 1.0f)) * L), 255);
        }
        if (!smooth) return 0;
        float c = R - d + 1.0f;
        if (c < 0.0f) return 0;
        u8 v = ToByte(c * L);
        return Pixel(v, v);
    });
}

BITMAP* Gfx_MakeGlowBitmap(GFXCONTEXT* context, int size, int insideOpaque, int outsideOpaque, int shift, float radius)
{
    const float R = radius;
    const bool inside = insideOpaque & 1, outside = outsideOpaque & 1;
    return Generate(size, shift, [=](float d) -> u32 {
        float e = d - R;
        u8 v = ToByte(std::exp(-0.5f * e * e) * 255.0f);
        u8 a;
        if (inside && outside)
            a = 255;
        else if (inside)
            a = d <= R ? 255 : v;
        else if (outside)
            a = d >= R ? 255 : v;
        else
            a = d == R ? 255 : v;
        return Pixel(v, a);
    });
}

BITMAP* Gfx_MakeRingBitmap(GFXCONTEXT* context, int size, int insideOpaque, int outsideOpaque, int antiAliased,
                           int shift, float radius, float width)
{
    const float outer = radius + width / 2.0f, inner = radius - width / 2.0f;
    const bool inside = insideOpaque & 1, outside = outsideOpaque & 1, smooth = antiAliased & 1;
    // A band next to an opaque region darkens toward it; next to a
    // transparent one it fades out.
    auto band = [](float c, bool opaque) -> u32 {
        u8 k = ToByte(c * 255.0f);
        return opaque ? Pixel(k, 255) : Pixel(255, k);
    };
    return Generate(size, shift, [=](float d) -> u32 {
        if (d < inner - 1.0f) return Pixel(0, inside ? 255 : 0);
        if (d < inner) return smooth ? band(std::fmax(d - inner + 1.0f, 0.0f), inside) : 0;
        if (d < outer) return Pixel(255, 255);
        if (d <= outer + 1.0f) return smooth ? band(std::fmax(outer - d + 1.0f, 0.0f), outside) : 0;
        return Pixel(0, outside ? 255 : 0);
    });
}

BITMAP* Gfx_MakeCircleBitmap(GFXCONTEXT* context, int size, int outsideOpaque, int antiAliased, int shift, float radius,
                             float width, float level)
{
    const float outer = radius + width / 2.0f, inner = radius - width / 2.0f, f = level;
    const bool outside = outsideOpaque & 1, smooth = antiAliased & 1;
    const u8 interior = ToByte(f * 255.0f);
    return Generate(size, shift, [=](float d) -> u32 {
        if (d < inner - 1.0f) return Pixel(interior, 255);
        if (d < inner) {
            if (!smooth) return 0;
            float c = std::fmax(d - inner + 1.0f, 0.0f);
            return Pixel(ToByte((c + f * (1.0f - c)) * 255.0f), 255);
        }
        if (d < outer) return Pixel(255, 255);
        if (d <= outer + 1.0f) {
            if (!smooth) return 0;
            u8 k = ToByte(std::fmax(outer - d + 1.0f, 0.0f) * 255.0f);
            return outside ? Pixel(k, 255) : Pixel(255, k);
        }
        return Pixel(0, outside ? 255 : 0);
    });
}
