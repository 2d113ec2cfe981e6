/*
 * Holds the host's hook table, with every entry null at start. A missing loader, or one that gives
 * no atlas, throws std::runtime_error naming the family; a missing scale getter gives 1.
 */
#include "render/text/text_host.h"

#include <stdexcept>

TEXT_HOST Text_Host = {};

std::shared_ptr<zvinternal::FontAtlas> Text_LoadFontAtlas(const zv::Font& font)
{
    std::shared_ptr<zvinternal::FontAtlas> atlas;
    if (!Text_Host.loadFont) throw std::runtime_error("No font loader for the font " + font.family);
    Text_Host.loadFont(atlas, font);
    if (!atlas) throw std::runtime_error("The font loader gave no atlas for the font " + font.family);
    return atlas;
}

float Text_GetBackingScale() { return Text_Host.backingScale ? Text_Host.backingScale() : 1.0f; }
