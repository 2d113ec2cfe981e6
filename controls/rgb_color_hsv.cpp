// Conversions between colour words (7-bit channels) and HSV triples.
#include <algorithm>
#include <cmath>

#include "controls/rgb_color.h"

namespace {

// NaN becomes 0; any other value is clamped to 0..1.
float Unit(float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }

// Scales 0..1 to a 7-bit channel and truncates; NaN and values at or below 0 give 0.
u32 Channel(float x)
{
    float scaled = x * 127.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 127.0f ? 127u : u32(scaled);
}

} // namespace

COLOR Color_FromHSV(HSVCOLOR hsv)
{
    // Example: hue 90 at saturation 1 and value 1 is sector 1 with f=0.5, so r=q=0.5 gives 63,
    // g=127 and b=0, which is 0x3F7F00.
    i32 h = hsv.hue % 360;
    if (h < 0) h += 360;
    float s = Unit(hsv.saturation), v = Unit(hsv.value);
    i32 sector = h / 60;
    float f = float(h) / 60.0f - float(sector);
    float p = (1 - s) * v, q = (1 - f * s) * v, t = (1 - (1 - f) * s) * v;
    float r, g, b;
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

HSVCOLOR Color_ToHSV(COLOR color)
{
    // Channels are read over 127, so bytes above 127 give components above 1. The hue is
    // truncated: 0x7F3F00 gives 60*63/127 = 29.76, stored as 29.
    float r = float((color >> 16) & 0xFF) / 127.0f, g = float((color >> 8) & 0xFF) / 127.0f,
          b = float(color & 0xFF) / 127.0f;
    float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    HSVCOLOR out{0, 0.0f, hi};
    out.saturation = hi == 0.0f ? 0.0f : 1.0f - lo / hi;
    if (hi == lo) return out;
    float d = hi - lo, hue;
    if (hi == r)
        hue = 60.0f * (g - b) / d + (g < b ? 360.0f : 0.0f);
    else if (hi == g)
        hue = 60.0f * (b - r) / d + 120.0f;
    else
        hue = 60.0f * (r - g) / d + 240.0f;
    out.hue = i32(hue);
    return out;
}
