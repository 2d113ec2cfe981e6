// Glyph atlases against raw FreeType, laying out many short labels, and a
// 1920 x 1080 frame of 1000 eight-character labels drawn through slot 0 on
// EGL llvmpipe (LP_NUM_THREADS=2), alone and over the GL benchmark's
// 1000-object scene, each next to its raw GL floor: one glyph program, the
// atlas page as a luminance texture, the same glyph vertices built beforehand,
// one draw per label. Frames end with glFinish, so the figures include the
// rasteriser's work.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <string>
#include <vector>

#include "bench/gl_scene.h"
#include "host/bundle_fonts.h"
#include "render/bridge/label_view.h"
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

// --- Frames on llvmpipe ---

constexpr int kLabels = 1000;

// 1000 labels "Item1000" to "Item1999" at 12 pt in a 20 x 50 grid, laid out
// once (an unchanged label draws without layout).
struct Labels {
    std::vector<zvOskelBridge::LabelView> views;
    std::vector<std::vector<GLYPH_VERTEX>> vertices; // the raw peer's, per label
    std::shared_ptr<zvinternal::FontAtlas> atlas;

    static void Place(int i, int* x, int* y)
    {
        *x = (i % 20) * 96 + 4;
        *y = (i / 20) * 21 + 4;
    }

    Labels()
    {
        setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
        Mac_InstallTextHooks();
        for (int i = 0; i < kLabels; i++) {
            zvOskelBridge::LabelView label(zvOskelBridge::makeFont(12));
            label.setText(("Item" + std::to_string(1000 + i)).c_str());
            label.size(); // lays it out
            views.push_back(label);
        }
        atlas = Text_LoadFontAtlas(views[0].run().font);
        for (int i = 0; i < kLabels; i++) {
            const zv::TextRun& run = views[i].run();
            int x, y;
            Place(i, &x, &y);
            vertices.emplace_back();
            GlyphRun_AppendGlyphQuads(vertices.back(), *atlas, run.glyphs, run.colors, run.tailColors, run.defaultColor,
                                      float(x), float(y));
        }
    }

    void Draw()
    {
        for (int i = 0; i < kLabels; i++) {
            int x, y;
            Place(i, &x, &y);
            views[i].draw(x, y);
        }
    }
};

Labels& SharedLabels()
{
    static Labels labels;
    return labels;
}

// The raw glyph program: plain coverage (kind 0), or the driver's own glyph
// coverage shading with its smoothing curve (kind 1), to tell fill from the
// driver's work.
bench::RawProgram& RawGlyphs(int kind)
{
    static const char* const vertex =
        "#version 120\nattribute vec2 position;\nattribute vec2 texcoord;\nattribute vec4 vcolor;\n"
        "uniform mat4 m;\nvarying vec2 vTexCoord;\nvarying vec4 vColor;\n"
        "void main() { vTexCoord = texcoord; vColor = vcolor; gl_Position = m * vec4(position, 0.0, 1.0); }\n";
    static bench::RawProgram plain = bench::MakeRawProgram(
        vertex, "#version 120\nuniform sampler2D tex;\nvarying vec2 vTexCoord;\nvarying vec4 vColor;\n"
                "void main() { gl_FragColor = vec4(vColor.rgb, vColor.a * texture2D(tex, vTexCoord).r); }\n");
    static std::string driverFragment =
        std::string(Gles_VersionPrefix(1)) + Gles_ShaderSource(GLES_GLYPH_COVERAGE, true);
    static bench::RawProgram same = [] {
        bench::RawProgram r = bench::MakeRawProgram(vertex, driverFragment.c_str());
        Gl.UseProgram(r.program);
        Gl.Uniform1f(Gl.GetUniformLocation(r.program, "uGamma"), 1.0f);
        Gl.Uniform1f(Gl.GetUniformLocation(r.program, "uFontSmoothing"), 0.1f);
        return r;
    }();
    return kind ? same : plain;
}

// The frame through the driver: n objects of the GL scene, then the labels.
void BM_LabelFrame(benchmark::State& state)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    int objects = int(state.range(0));
    GlContext_MakeCurrent(s.surface);
    Labels& labels = SharedLabels();
    for (auto _ : state) {
        Gles_SetCurrentContext(s.context);
        Gles_BeginFrame(s.context, bench::kWidth, bench::kHeight);
        Gfx_Driver.ClearRect(0, 0, bench::kWidth, bench::kHeight, 0x101010);
        bench::DriverObjects(s, objects);
        labels.Draw();
        Gles_EndFrame();
        Gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw floor of the same frame: objects with one program (second argument
// 0) or switching to a textured one for each bitmap (1), then one glyph draw
// per label from vertices built beforehand, with the glyph program of the
// third argument.
void BM_RawLabelFrame(benchmark::State& state)
{
    bench::Scene& s = bench::Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    int objects = int(state.range(0));
    bool two = state.range(1) != 0;
    GlContext_MakeCurrent(s.surface);
    Labels& labels = SharedLabels();
    const zvinternal::FontAtlas::Page& page = labels.atlas->page();
    GLuint textures[2] = {};
    Gl.GenTextures(2, textures);
    Gl.BindTexture(GL_TEXTURE_2D, textures[0]);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, GLsizei(page.width), GLsizei(page.height), 0, GL_LUMINANCE,
                  GL_UNSIGNED_BYTE, page.pixels.data());
    Gl.BindTexture(GL_TEXTURE_2D, textures[1]);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    bench::RawObjects raw;
    bench::RawProgram& g = RawGlyphs(int(state.range(2)));
    for (auto _ : state) {
        Gl.Viewport(0, 0, bench::kWidth, bench::kHeight);
        Gl.ClearColor(0.125f, 0.125f, 0.125f, 1);
        Gl.Clear(GL_COLOR_BUFFER_BIT);
        Gl.BindTexture(GL_TEXTURE_2D, textures[1]);
        raw.Draw(objects, two);
        Gl.UseProgram(g.program);
        Gl.UniformMatrix4fv(g.matrix, 1, GL_FALSE, bench::ScreenMatrix());
        Gl.Uniform1i(g.tex, 0);
        Gl.BindTexture(GL_TEXTURE_2D, textures[0]);
        Gl.Enable(GL_BLEND);
        Gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        for (GLint l : {g.position, g.texcoord, g.colorAttrib}) Gl.EnableVertexAttribArray(GLuint(l));
        for (const std::vector<GLYPH_VERTEX>& v : labels.vertices) {
            const float* p = &v[0].x;
            Gl.VertexAttribPointer(GLuint(g.position), 2, GL_FLOAT, GL_FALSE, sizeof(GLYPH_VERTEX), p);
            Gl.VertexAttribPointer(GLuint(g.texcoord), 2, GL_FLOAT, GL_FALSE, sizeof(GLYPH_VERTEX), p + 2);
            Gl.VertexAttribPointer(GLuint(g.colorAttrib), 4, GL_FLOAT, GL_FALSE, sizeof(GLYPH_VERTEX), p + 4);
            Gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        }
        Gl.Finish();
    }
    Gl.DeleteTextures(2, textures);
    bench::ForgetRawState(s);
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_RawLabelFrame)
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
