// A font as the toolkit names it: size in points, weight and a monospace
// flag; and the text engine's font for such a description.
#pragma once

#include "foundation/base.h"
#include "render/text/font.h"

namespace zvOskelBridge {

enum : u32 { FONTDESC_MONOSPACE = 0x1 };

class FontDescription {
public:
    FontDescription() = default;
    FontDescription(u32 size, u32 weight, u32 flags) : m_size(size), m_weight(weight), m_flags(flags) {}
    FontDescription(u32 size, u32 flags) : m_size(size), m_flags(flags) {}

    FontDescription withSize(u32 size) const { return {size, m_weight, m_flags}; }
    u32 size() const { return m_size; }
    u32 weight() const { return m_weight; }
    u32 flags() const { return m_flags; }
    bool operator==(const FontDescription&) const = default;

private:
    u32 m_size = 17;
    u32 m_weight = 400;
    u32 m_flags = 0;
};

FontDescription makeFont(u32 size);        // {size, 400, 0}
FontDescription makeRegularFont(u32 size); // {size, 400, 1}: the monospaced face
FontDescription makeBoldFont(u32 size);    // {size, 700, 0}
u32 defaultFontSize();                     // 17

// The monospaced face when flags bit 0 is set, else the bold face for weight
// 700 exactly, else the regular face; at the description's size.
zv::Font fontFromDescription(const FontDescription& description);

} // namespace zvOskelBridge
