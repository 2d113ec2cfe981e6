/*
 * Converts between the type setter's alignment and wrap codes and the packed bit pairs of the
 * window system's text settings. The constructors pack codes into bits, and the accessors unpack
 * them again. Codes the tables do not list fall back to the first entry, so a raw value may not
 * survive a round trip through codes.
 */
#include "render/bridge/alignment.h"

namespace zvOskelBridge {

namespace {
// Bit pair of code 0, 1, 2; other codes count as 0.
u32 AlignBits(u32 code) { return code == 1 ? 3 : code == 2 ? 2 : 1; }
u32 AlignCode(u32 bits) { return bits == 3 ? 1 : bits == 2 ? 2 : 0; }
} // namespace

// For example, horizontal 1 and vertical 2 give (3 << 4) | (2 << 6) = 0x30 | 0x80 = 0xB0.
Alignment::Alignment(u32 horizontal, u32 vertical) : m_raw((AlignBits(horizontal) << 4) | (AlignBits(vertical) << 6)) {}

Alignment Alignment::fromRaw(u32 raw)
{
    Alignment a;
    a.m_raw = raw;
    return a;
}

u32 Alignment::horizontal() const { return AlignCode((m_raw >> 4) & 3); }

u32 Alignment::vertical() const { return AlignCode((m_raw >> 6) & 3); }

Wrapping::Wrapping(u32 lineBreakMode, u32 truncationMode)
{
    // The line-break codes swap between code and bits (1 is stored as 10, 2 as 01), while the
    // truncation codes are stored as they are.
    u32 lineBreak = lineBreakMode == 1 ? 2 : lineBreakMode == 2 ? 1 : 0;
    u32 truncation = truncationMode == 1 ? 1 : truncationMode == 2 ? 2 : 0;
    m_raw = lineBreak | (truncation << 2);
}

u32 Wrapping::firstMode() const
{
    u32 bits = m_raw & 3;
    return bits == 2 ? 1 : bits == 1 ? 2 : 0;
}

u32 Wrapping::secondMode() const
{
    u32 bits = (m_raw >> 2) & 3;
    return bits == 3 ? 0 : bits;
}

} // namespace zvOskelBridge
