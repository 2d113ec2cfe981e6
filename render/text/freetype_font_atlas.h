// The glyph atlas rendered with FreeType. Everything of the character set is
// rendered when the atlas is made; afterwards it is read-only apart from the
// kerning cache, the texture key and late glyphs of the glyph-loaded hook.
// FreeType failures print a message beginning "FreeTypeFontAtlas: " and the
// atlas goes on: a glyph that fails becomes the null glyph, a face that
// cannot be opened leaves an atlas without glyphs.
#pragma once

#include <memory>

#include "render/text/font_atlas.h"

namespace zvinternal {

class FreeTypeFontAtlas : public FontAtlas {
public:
    FreeTypeFontAtlas(const FilePath& path, const Source& source, const Options& options);
    FreeTypeFontAtlas(std::shared_ptr<const u8> data, size_t size, const Source& source, const Options& options);
    ~FreeTypeFontAtlas() override;

    const FontKey& fontKey() const override;
    const Page& page() const override;
    const Metrics& metrics() const override;
    Resolution resolution() const override;
    float kerning(u32 left, u32 right) override;
    u32 glyphIndex(u32 codepoint) override;
    Glyph glyph(u32 index) const override;
    Quad quad(float x, float y, u32 index) const override;
    std::vector<Uniform> uniforms(const float color[4]) const override;
    void setTextureKey(u64& key) override;
    u64 textureKey() const override;

    // The glyph of a variant, with the fallbacks of drawing (glyph 0, then the null glyph).
    Glyph glyph(u32 index, u32 variant) const;
    bool hasFace() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zvinternal
