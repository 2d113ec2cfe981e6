// Slot 0: a laid-out glyph run drawn from its font's atlas page, between its
// back rectangles (selection) and its front rectangles (caret, marks).
#include <exception>
#include <memory>

#include "foundation/log.h"
#include "render/gl/gles_local.h"
#include "render/text/glyph_run_vertices.h"
#include "render/text_hooks.h"

// Vertices are built per call into arrays that keep their room, so that
// drawing many runs allocates nothing once they have grown.
static std::vector<GLYPH_VERTEX> glyphVertices;
static std::vector<COLOR_VERTEX> rectVertices;

// A run that cannot be drawn is skipped every frame; say so once per fault.
enum : int { FAULT_FONT, FAULT_PROGRAM, FAULT_PAGE, FAULT_COUNT };
static bool faultLogged[FAULT_COUNT];

static void LogOnce(int fault, const char* message, const char* detail)
{
    if (faultLogged[fault]) return;
    faultLogged[fault] = true;
    Mac_Log("DrawGlyphRun: %s%s; runs like it are not drawn", message, detail);
}

// The program's arrays were switched on when it became current.
static void Pointer(i32 location, int components, int stride, const float* data)
{
    if (location >= 0) Gl.VertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, stride, data);
}

void Gles_DrawColorRects(const std::vector<zv::Rect>& rects, const float color[4], float offsetX, float offsetY,
                         size_t begin, size_t end)
{
    GLES_CONTEXT* c = Gles_Current();
    GLES_PROGRAM* p = Gles_Programs[GLES_VERTEX_COLOR];
    if (!c || rects.empty() || !p) return;
    rectVertices.clear();
    GlyphRun_AppendRects(rectVertices, rects, color, offsetX, offsetY, begin, end);
    if (rectVertices.empty()) return;
    Gles_BindProgram(c, p);
    Gles_SetBlend(c, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float* v = &rectVertices[0].x;
    Pointer(p->position, 2, sizeof(COLOR_VERTEX), v);
    Pointer(p->colorAttrib, 4, sizeof(COLOR_VERTEX), v + 2);
    Gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(rectVertices.size()));
}

void Gles_ApplyAtlasUniforms(zvinternal::FontAtlas& atlas, GLES_PROGRAM* program, const float color[4])
{
    if (!program) return;
    for (const zvinternal::FontAtlas::Uniform& u : atlas.uniforms(color)) {
        bool isFloat = u.kind == zvinternal::FontAtlas::UNIFORM_FLOAT;
        if (!isFloat && u.kind != zvinternal::FontAtlas::UNIFORM_INT) continue;
        i32 location = Gles_GetUniformLocation(program, u.name.c_str());
        if (location < 0) continue;
        if (isFloat)
            Gl.Uniform1f(location, u.value.f);
        else
            Gl.Uniform1i(location, u.value.i);
    }
}

void Gles_DrawGlyphQuads(GLES_PROGRAM* program, GLES_TEXTURE* page, zvinternal::FontAtlas& atlas,
                         const std::vector<zv::TypeSetter::Glyph>& glyphs, const GLES_GLYPHCOLORS& colors,
                         float offsetX, float offsetY, size_t begin, size_t end)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!program || !page || !c || glyphs.empty()) return;
    static const std::vector<zv::TextColorEntry> none;
    glyphVertices.clear();
    GlyphRun_AppendGlyphQuads(glyphVertices, atlas, glyphs, colors.first ? *colors.first : none,
                              colors.second ? *colors.second : none, colors.defaultColor, offsetX, offsetY, begin, end);
    if (glyphVertices.empty()) return; // every glyph invisible
    Gles_BindProgram(c, program);
    Gles_ApplyAtlasUniforms(atlas, program, colors.defaultColor);
    Gles_SetBlend(c, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gles_BindTexture(c, page->texture);
    const float* v = &glyphVertices[0].x;
    Pointer(program->position, 2, sizeof(GLYPH_VERTEX), v);
    Pointer(program->texcoord, 2, sizeof(GLYPH_VERTEX), v + 2);
    Pointer(program->colorAttrib, 4, sizeof(GLYPH_VERTEX), v + 4);
    Gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(glyphVertices.size()));
}

static long DrawGlyphRun(const void* data, int x, int y)
{
    GLES_CONTEXT* c = Gles_Current();
    if (!c || !data) return 0;
    const zv::TextRun* run = static_cast<const zv::TextRun*>(data);
    zvgl::TextureCache& cache = zvgl::TextureCache::shared();
    cache.flushPendingDeletes();
    // The run's font laid it out, so its atlas normally exists; a loader
    // that fails now must not take the frame down with it.
    std::shared_ptr<zvinternal::FontAtlas> atlas;
    try {
        atlas = Text_LoadFontAtlas(run->font);
    } catch (const std::exception& e) {
        LogOnce(FAULT_FONT, "no atlas: ", e.what());
        return 0;
    } catch (...) {
        LogOnce(FAULT_FONT, "no atlas for ", run->font.family.c_str());
        return 0;
    }
    GLES_PROGRAM* program = Gles_Programs[GLES_GLYPH_COVERAGE];
    if (!program) {
        LogOnce(FAULT_PROGRAM, "the glyph coverage program does not exist", "");
        return 0;
    }
    // An atlas without glyphs (a face that could not be opened) has no page:
    // its glyphs are empty, the rectangles still draw.
    const zvinternal::FontAtlas::Page& page = atlas->page();
    GLES_TEXTURE* texture = nullptr;
    if (page.width && page.height) {
        texture = cache.textureForAtlas(*atlas);
        if (!texture) {
            LogOnce(FAULT_PAGE, "no texture for the atlas page of ", run->font.family.c_str());
            return 0;
        }
    }
    const float ox = float(Gfx_Driver.context.originX) + float(x), oy = float(Gfx_Driver.context.originY) + float(y);
    // Only the lines meeting the viewport: a long text costs what it shows.
    size_t begin = 0, end = run->glyphs.size();
    size_t backBegin = 0, backEnd = run->backRects.size(), frontBegin = 0, frontEnd = run->frontRects.size();
    const GFXRECT& view = Gfx_Driver.context.scissor;
    if (view.width > 0 && view.height > 0) {
        float top = float(view.y) - oy, bottom = float(view.y) + float(view.height) - oy;
        GlyphRun_GlyphsBetween(*run, top, bottom, &begin, &end);
        if (run->rectsInOrder) {
            GlyphRun_RectsBetween(run->backRects, top, bottom, &backBegin, &backEnd);
            GlyphRun_RectsBetween(run->frontRects, top, bottom, &frontBegin, &frontEnd);
        }
    }
    Gles_DrawColorRects(run->backRects, run->backColor, ox, oy, backBegin, backEnd);
    Gles_DrawGlyphQuads(program, texture, *atlas, run->glyphs, {&run->colors, &run->tailColors, run->defaultColor}, ox,
                        oy, begin, end);
    Gles_DrawGlyphQuads(program, texture, *atlas, run->ellipsis, {nullptr, nullptr, run->defaultColor}, ox, oy);
    Gles_DrawColorRects(run->frontRects, run->frontColor, ox, oy, frontBegin, frontEnd);
    return 0;
}

void Gles_InstallGlyphRunSlot(GFX_DRIVER* d) { d->DrawGlyphRun = DrawGlyphRun; }
