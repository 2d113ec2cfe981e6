// The text engine's table of eight host functions, in this order: the host
// fills the font loader (0) and the path and file hooks (4-7) at start-up, the
// GL driver fills the scale getter (1) and the glyph-page texture release (2)
// when it is installed; the glyph-loaded hook (3) stays empty here. An empty
// entry is skipped by its callers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/base.h"
#include "render/text/file_path.h"
#include "render/text/font.h"

namespace zvinternal {
class FontAtlas;
}

struct TEXT_HOOKS {
    // 0: the atlas of a font; throws std::runtime_error when it cannot be loaded.
    void (*loadFont)(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font);
    float (*getScaleFactor)(); // 1
    // 2: gives up a page texture; the caller's key becomes 0.
    void (*releaseTexture)(u64* key);
    void (*glyphLoaded)(u64 key, u32 width, u32 height, const u8* pixels);         // 3
    void (*normalizePath)(std::string& out, const std::string& path);              // 4
    void (*appendPathComponent)(std::string& path, const std::string& component);  // 5
    bool (*isRegularFile)(const zvinternal::FilePath& path);                       // 6
    bool (*readFileBytes)(const zvinternal::FilePath& path, std::vector<u8>& out); // 7
};

extern TEXT_HOOKS Text_Hooks;

// Entry 0; without a loader the request fails like a missing font.
std::shared_ptr<zvinternal::FontAtlas> Text_LoadFontAtlas(const zv::Font& font);
// Entry 1, or 1.0 without a getter.
float Text_GetBackingScale();
