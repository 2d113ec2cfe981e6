// The text engine's table of eight host functions. Entries 1 and 2 are filled
// by the GL driver when it is installed; the others by the host.
#pragma once

#include "foundation/base.h"

struct TEXT_HOOKS {
    void* (*loadFontAtlas)(const void* font);                                // 0 font hook (host)
    float (*getScaleFactor)();                                               // 1 backing scale
    void (*releaseTexture)(u64* key);                                        // 2 glyph-page texture release
    void (*glyphLoaded)(u64 key, int width, int height, const void* pixels); // 3 never set
    void (*pathHooks[4])();                                                  // 4-7 host path and file hooks
};

extern TEXT_HOOKS Text_Hooks;
