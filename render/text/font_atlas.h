// A glyph atlas: every glyph one font at one size and resolution needs,
// rendered once into a single greyscale page, with each glyph's place,
// size, bearing and advance, the font's line metrics and its kerning.
// FreeTypeFontAtlas is the one implementation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/base.h"
#include "render/text/charset.h"
#include "render/text/file_path.h"

namespace zvinternal {

class FontAtlas {
public:
    struct FontKey {
        std::string family;
        float size = 0;
        u32 weight = 400;
        u8 flag0 = 0; // font flags bit 0
        u8 flag1 = 0; // font flags bit 1
    };

    // One byte per pixel, rows of width bytes.
    struct Page {
        u32 width = 0;
        u32 height = 0;
        std::vector<u8> pixels;
    };

    // In points.
    struct Metrics {
        float lineHeight = 0;
        float ascender = 0;
        float descender = 0;
        float underlineThickness = 0;
        float underlinePosition = 0;
        float maxAdvance = 0;
    };

    // Their ratio is the scale.
    struct Resolution {
        float base = 72;
        float rendering = 144;
    };

    // The null glyph has every field 0.
    struct Glyph {
        u32 index = 0;
        u32 x = 0, y = 0; // cell on the page, pixels
        u32 pixelWidth = 0, pixelHeight = 0;
        float width = 0, height = 0; // points
        float advance = 0;
        float bearingX = 0, bearingY = 0; // left offset, top above the baseline
    };

    struct Quad {
        float x, y, width, height;
        float left, top, right, bottom; // texture rectangle
    };

    enum : u32 { UNIFORM_INT = 0, UNIFORM_FLOAT = 1 };
    struct Uniform {
        std::string name;
        u32 kind;
        union {
            i32 i;
            float f;
        } value;
    };

    // What an atlas is made from; the host passes 72 and 72 x backing scale.
    struct Source {
        std::string family;
        float size = 0;
        u32 weight = 400;
        u8 flag0 = 0;
        u8 flag1 = 0;
        zv::CharSet charSet;
        float baseResolution = 72;
        float resolution = 144;
    };

    enum : u32 { HINTING_FULL = 0, HINTING_LIGHT = 1, HINTING_NONE = 2 };
    struct Options {
        float emboldenX = 0; // pixels
        float emboldenY = 0;
        u32 hinting = HINTING_NONE;
        u8 variants = 4; // subpixel positions per pixel
    };

    virtual ~FontAtlas();
    virtual const FontKey& fontKey() const = 0;
    virtual const Page& page() const = 0;
    virtual const Metrics& metrics() const = 0;
    virtual Resolution resolution() const = 0;
    virtual float kerning(u32 left, u32 right) = 0;
    // 0 when the atlas has no glyph for the code point.
    virtual u32 glyphIndex(u32 codepoint) = 0;
    // Subpixel variant 0.
    virtual Glyph glyph(u32 index) const = 0;
    // Pen (x, line top y) in points.
    virtual Quad quad(float x, float y, u32 index) const = 0;
    virtual std::vector<Uniform> uniforms(const float color[4]) const = 0;
    // Takes the key (the caller's copy becomes 0), releasing an earlier one.
    virtual void setTextureKey(u64& key) = 0;
    virtual u64 textureKey() const = 0;

    // Default options: embolden (0.1, 0.05) at scale <= 1, else (0.01, 0.01);
    // unhinted; 4 subpixel variants.
    static Options defaultOptions(const Source& source);
    static std::shared_ptr<FontAtlas> create(const FilePath& path, const Source& source);
    static std::shared_ptr<FontAtlas> create(const FilePath& path, const Source& source, const Options& options);
    // From font bytes in memory, which the atlas keeps alive.
    static std::shared_ptr<FontAtlas> create(std::shared_ptr<const u8> data, size_t size, const Source& source);
    static std::shared_ptr<FontAtlas> create(std::shared_ptr<const u8> data, size_t size, const Source& source,
                                             const Options& options);
};

} // namespace zvinternal

// The largest page side in pixels; the drawing driver sets it from the
// largest texture GL allows. Pages never grow beyond it (default 4096).
void FontAtlas_SetMaxPageSize(u32 pixels);
u32 FontAtlas_GetMaxPageSize();
// Glyphs are rendered at most this many pixels high; larger requests keep
// their size in points and are drawn from the smaller rendering.
constexpr u32 FONTATLAS_MAX_PIXEL_SIZE = 128;
