// A font as the text engine asks for it: family (also the bundle file name),
// size in points, weight and style flags.
#pragma once

#include <string>

#include "foundation/base.h"

namespace zv {

enum : u32 {
    FONT_FLAG_ITALIC = 0x1,    // passed to the atlas as its first flag byte
    FONT_FLAG_MONOSPACE = 0x2, // the monospaced face; the atlas's second flag byte
};

struct Font {
    std::string family;
    u32 size = 0;
    u32 weight = 400;
    u32 flags = 0;

    static Font defaultFont(u32 size);   // "Tahoma", 400
    static Font monospaceFont(u32 size); // "Menlo-Regular", 400, monospace
    static Font boldFont(u32 size);      // "Tahoma-Bold", 700

    bool operator==(const Font&) const = default;
};

} // namespace zv
