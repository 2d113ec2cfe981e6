/*
 * Builds the toolkit's font descriptions and maps them to text-engine fonts by picking one of
 * three shared faces and replacing its size with the description's size.
 */
#include "render/bridge/font_description.h"

namespace zvOskelBridge {

FontDescription makeFont(u32 size) { return {size, 400, 0}; }

FontDescription makeRegularFont(u32 size) { return {size, 400, FONTDESC_MONOSPACE}; }

FontDescription makeBoldFont(u32 size) { return {size, 700, 0}; }

u32 defaultFontSize() { return 17; }

zv::Font fontFromDescription(const FontDescription& description)
{
    // The three faces are made once and kept for the program's run.
    static const zv::Font regular = zv::Font::defaultFont(17);
    // Function-local statics are built on first call, and C++ makes that initialisation safe
    // across threads.
    static const zv::Font mono = zv::Font::monospaceFont(17);
    static const zv::Font bold = zv::Font::boldFont(17);
    // The monospace flag wins over weight, so {size, 700, 1} still gives the monospaced face.
    zv::Font font = (description.flags() & FONTDESC_MONOSPACE) ? mono : description.weight() == 700 ? bold : regular;
    font.size = description.size();
    return font;
}

} // namespace zvOskelBridge
