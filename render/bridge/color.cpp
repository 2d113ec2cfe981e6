/*
 * Packs float channels into a COLOR word and back. Red, green and blue become 7-bit values in
 * bytes 2, 1 and 0. Alpha becomes a 6-bit field in bits 24-29, and the blend mode goes in bits
 * 30-31.
 */
#include "render/bridge/color.h"

#include <climits>
#include <cmath>

namespace zvOskelBridge {

i32 Bridge_SaturateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return i32(value);
}

namespace {
// Rounds half up on the 0..127 scale: 1.0 gives 127 and 0.5 gives 64.
i32 Channel7(float value) { return Bridge_SaturateToInt(double(value) * 127 + 0.5); }
u32 Clamp127(i32 v) { return v < 0 ? 0 : v > 127 ? 127 : u32(v); }
} // namespace

Color::Color(float red, float green, float blue, float alpha, u32 mode)
{
    u32 r = Clamp127(Channel7(red)), g = Clamp127(Channel7(green)), b = Clamp127(Channel7(blue));
    i32 a7 = Channel7(alpha);
    // This is a7 / 4 rounded to nearest: a7 = 127 gives 0x1FC00000 + 0x800000 = 0x20400000, masked
    // to field 32; a7 = 2 gives field 1; a7 = 1 gives 0.
    u32 field = ((Clamp127(a7) << 22) + 0x800000) & 0x3F000000;
    m_value = b | (g << 8) | (r << 16) | field | ((mode & 3) << 30);
    if (mode == 0 && a7 < 2) m_value |= 0x80000000u;
}

void Color::toFloat(float out[4]) const
{
    u32 r = (m_value >> 16) & 0xFF, g = (m_value >> 8) & 0xFF, b = m_value & 0xFF;
    out[0] = float(r < 127 ? r : 127) / 127;
    out[1] = float(g < 127 ? g : 127) / 127;
    out[2] = float(b < 127 ? b : 127) / 127;
    u32 field = (m_value >> 24) & 0x3F, a = field * 4;
    // The field is scaled by 4, so field 32 reads back as 128, is clamped to 127 and gives 1.0.
    out[3] = (field || (m_value & 0xC0000000u)) ? float(a < 127 ? a : 127) / 127 : 1.0f;
}

} // namespace zvOskelBridge
