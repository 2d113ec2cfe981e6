#include "controls/row_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Half a channel unit (128) between text and ground reads as enabled text.
constexpr i32 kMinContrast = 64;
// A dimmed part keeps this much contrast: above the 4.5:1 of readable text,
// with room for how the channels are rounded when drawn.
constexpr double kDimmedContrast = 5.0;

i32 Luma(COLOR c) { return i32(Gfx_GreyColor(c) & 0xFF); }

// A channel of 0..127 (more is full) as linear light.
double Linear(u32 channel)
{
    double c = double(std::min<u32>(channel & 0xFF, 127)) / 127.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLOR c) { return 0.2126 * Linear(c >> 16) + 0.7152 * Linear(c >> 8) + 0.0722 * Linear(c); }

double Contrast(COLOR a, COLOR b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// a + (b - a) * step / 32 in each channel; a's alpha and blend bits.
COLOR Blend(COLOR a, COLOR b, i32 step)
{
    COLOR out = a & 0xFF000000u;
    for (u32 shift = 0; shift <= 16; shift += 8) {
        i32 ca = std::min<i32>(i32((a >> shift) & 0xFF), 127), cb = std::min<i32>(i32((b >> shift) & 0xFF), 127);
        out |= COLOR(ca + (cb - ca) * step / 32) << shift;
    }
    return out;
}

} // namespace

COLOR RowText_Readable(COLOR text, COLOR ground) { return Luma(ground) - Luma(text) >= kMinContrast ? text : 0; }

COLOR RowText_Dimmed(COLOR text, COLOR ground)
{
    for (i32 step = 16; step > 0; step--) {
        COLOR dimmed = Blend(text, ground, step);
        if (Contrast(dimmed, ground) >= kDimmedContrast) return dimmed;
    }
    return text;
}
