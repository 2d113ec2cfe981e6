// The host functions the text engine calls, in the order of the host's text
// hook table: the host fills them at start-up (font loader and file hooks)
// and the drawing driver fills the scale getter and the texture release.
// An empty entry is skipped.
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

struct TEXT_HOST {
    // 0: the atlas of a font; throws std::runtime_error when it cannot be loaded.
    void (*loadFont)(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font);
    float (*backingScale)();                                                       // 1
    void (*releaseTexture)(u64 key);                                               // 2
    void (*glyphLoaded)(u64 key, u32 width, u32 height, const u8* pixels);         // 3 left empty here
    void (*normalizePath)(std::string& out, const std::string& path);              // 4
    void (*appendPathComponent)(std::string& path, const std::string& component);  // 5
    bool (*isRegularFile)(const zvinternal::FilePath& path);                       // 6
    bool (*readFileBytes)(const zvinternal::FilePath& path, std::vector<u8>& out); // 7
};

extern TEXT_HOST Text_Host;

// Entry 0; without a loader the request fails like a missing font.
std::shared_ptr<zvinternal::FontAtlas> Text_LoadFontAtlas(const zv::Font& font);
// Entry 1, or 1.0 without a getter.
float Text_GetBackingScale();
