// A glyph atlas with fixed advances and kerning for type-setter tests: glyph
// index = code point, advance 10 unless set (space 5), line height 20,
// ascender 15. Its loader counts its calls.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "render/text/font_atlas.h"
#include "render/text_hooks.h"

class FakeFontAtlas : public zvinternal::FontAtlas {
public:
    FontKey key;
    Page pageData;
    Metrics metricsData{20, 15, -5, 1, -2, 10};
    std::map<u32, float> advances{{' ', 5}};
    std::map<std::pair<u32, u32>, float> kernings;
    bool hasEllipsis = true;
    float defaultAdvance = 10;
    u64 texture = 0;
    mutable int metricsCalls = 0; // one per layout or metrics request

    explicit FakeFontAtlas(const zv::Font& font = {"Fake", 10, 400, 0})
    {
        key = {font.family, float(font.size), font.weight, u8(font.flags & 1), u8((font.flags >> 1) & 1)};
    }
    const FontKey& fontKey() const override { return key; }
    const Page& page() const override { return pageData; }
    const Metrics& metrics() const override
    {
        metricsCalls++;
        return metricsData;
    }
    Resolution resolution() const override { return {72, 72}; }
    float kerning(u32 left, u32 right) override
    {
        auto it = kernings.find({left, right});
        return it == kernings.end() ? 0 : it->second;
    }
    u32 glyphIndex(u32 codepoint) override { return codepoint == 0x2026 && !hasEllipsis ? 0 : codepoint; }
    Glyph glyph(u32 index) const override
    {
        Glyph g;
        g.index = index;
        auto it = advances.find(index);
        g.advance = it == advances.end() ? defaultAdvance : it->second;
        return g;
    }
    // A 4 x 6 quad at the pen, the whole page as its texture.
    Quad quad(float x, float y, u32 index) const override { return {x, y, 4, 6, 0, 0, 1, 1}; }
    std::vector<Uniform> uniforms(const float color[4]) const override { return {}; }
    void setTextureKey(u64& k) override
    {
        texture = k;
        k = 0;
    }
    u64 textureKey() const override { return texture; }
};

// Installs a font loader that hands out fake atlases made by the maker (one
// per call) and counts the calls.
struct FakeFontLoader {
    static inline int calls = 0;
    static inline std::shared_ptr<FakeFontAtlas> (*maker)(const zv::Font&) = nullptr;

    static void Load(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font)
    {
        calls++;
        out = maker ? maker(font) : std::make_shared<FakeFontAtlas>(font);
    }
    static void Install(std::shared_ptr<FakeFontAtlas> (*make)(const zv::Font&) = nullptr)
    {
        calls = 0;
        maker = make;
        Text_Hooks.loadFont = Load;
    }
};
