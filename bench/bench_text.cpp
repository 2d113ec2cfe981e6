// Glyph atlases against raw FreeType, and laying out many short labels.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <string>
#include <vector>

#include "render/text/freetype_font_atlas.h"
#include "render/text/glyph_run_vertices.h"
#include "render/text_hooks.h"
#include "render/text/type_setter.h"

namespace {

const char* const kSans = TAVIK_DEJAVU_DIR "/DejaVuSans.ttf";

zvinternal::FontAtlas::Source Source()
{
    zvinternal::FontAtlas::Source s;
    s.family = "Tahoma";
    s.size = 12;
    s.charSet = zv::CharSet::latin1();
    s.baseResolution = 72;
    s.resolution = 144;
    return s;
}

// The whole atlas: DejaVu Sans, 12 pt at scale 2 (24 px), Latin-1, 4 variants.
void BM_AtlasBuild(benchmark::State& state)
{
    zvinternal::FontAtlas::Source source = Source();
    for (auto _ : state) {
        auto atlas = zvinternal::FontAtlas::create(zvinternal::FilePath(kSans), source);
        benchmark::DoNotOptimize(atlas->page().pixels.data());
    }
}
BENCHMARK(BM_AtlasBuild)->Unit(benchmark::kMillisecond);

// The peer: the same face opened and the same glyphs loaded, emboldened,
// shifted and rendered with FreeType alone, nothing kept.
void BM_RawFreeType(benchmark::State& state)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    std::vector<u32> codepoints(zv::CharSet::latin1().begin(), zv::CharSet::latin1().end());
    for (auto _ : state) {
        FT_Face face;
        FT_New_Face(library, kSans, 0, &face);
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        FT_Set_Pixel_Sizes(face, 0, 24);
        auto render = [&](u32 g) {
            for (int v = 0; v < 4; v++) {
                if (FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING)) continue;
                FT_Outline_EmboldenXY(&face->glyph->outline, 1, 1);
                FT_Outline_Translate(&face->glyph->outline, v * 16, 0);
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            }
        };
        for (u32 c : codepoints) render(FT_Get_Char_Index(face, c));
        render(0);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}
BENCHMARK(BM_RawFreeType)->Unit(benchmark::kMillisecond);

std::shared_ptr<zvinternal::FontAtlas> g_atlas;

void Loader(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font&) { out = g_atlas; }

// The CPU side of a frame of 1000 eight-character labels: one layout each.
void BM_LayoutLabels(benchmark::State& state)
{
    g_atlas = zvinternal::FontAtlas::create(zvinternal::FilePath(kSans), Source());
    Text_Hooks.loadFont = Loader;
    std::vector<zv::TypeSetter> setters(1000);
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; i++) {
        texts.push_back("Label" + std::to_string(100 + i));
        setters[i].setFont({"Tahoma", 12, 400, 0});
        setters[i].setMaxSize({0, 0, 80, 20});
        setters[i].setTruncationMode(2);
    }
    for (auto _ : state)
        for (int i = 0; i < 1000; i++) benchmark::DoNotOptimize(setters[i].layout(texts[i]).glyphs.data());
    Text_Hooks.loadFont = nullptr;
    g_atlas.reset();
}
BENCHMARK(BM_LayoutLabels)->Unit(benchmark::kMicrosecond);

// The CPU side of drawing those labels: the glyph vertices of 1000 laid-out runs.
void BM_GlyphRunVertices(benchmark::State& state)
{
    g_atlas = zvinternal::FontAtlas::create(zvinternal::FilePath(kSans), Source());
    Text_Hooks.loadFont = Loader;
    std::vector<zv::TextRun> runs(1000);
    for (int i = 0; i < 1000; i++) {
        zv::TypeSetter setter;
        setter.setFont({"Tahoma", 12, 400, 0});
        runs[i].glyphs = setter.layout("Label" + std::to_string(100 + i)).glyphs;
    }
    std::vector<GLYPH_VERTEX> vertices;
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++) {
            vertices.clear();
            GlyphRun_AppendGlyphQuads(vertices, *g_atlas, runs[i].glyphs, runs[i].colors, runs[i].tailColors,
                                      runs[i].defaultColor, float(i % 20) * 96, float(i / 20) * 21);
            benchmark::DoNotOptimize(vertices.data());
        }
    }
    Text_Hooks.loadFont = nullptr;
    g_atlas.reset();
}
BENCHMARK(BM_GlyphRunVertices)->Unit(benchmark::kMicrosecond);

} // namespace
