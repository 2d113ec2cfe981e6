// The one table of text-engine host functions, empty until installers fill it.
#include "render/text_hooks.h"

#include <stdexcept>

TEXT_HOOKS Text_Hooks = {};

std::shared_ptr<zvinternal::FontAtlas> Text_LoadFontAtlas(const zv::Font& font)
{
    std::shared_ptr<zvinternal::FontAtlas> atlas;
    if (!Text_Hooks.loadFont) throw std::runtime_error("No font loader for the font " + font.family);
    Text_Hooks.loadFont(atlas, font);
    if (!atlas) throw std::runtime_error("The font loader gave no atlas for the font " + font.family);
    return atlas;
}

float Text_GetBackingScale() { return Text_Hooks.getScaleFactor ? Text_Hooks.getScaleFactor() : 1.0f; }
