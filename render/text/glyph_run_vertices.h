// The vertices the glyph-run slot draws, built on the CPU: textured glyph
// quads with a colour each, and coloured rectangles. A quad is two triangles
// (top left, top right, bottom left) and (top right, bottom right, bottom left).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/base.h"
#include "render/text/font_atlas.h"
#include "render/text/text_run.h"

struct GLYPH_VERTEX {
    float x, y, u, v, r, g, b, a;
};

struct COLOR_VERTEX {
    float x, y, r, g, b, a;
};

static_assert(sizeof(GLYPH_VERTEX) == 32);
static_assert(sizeof(COLOR_VERTEX) == 24);

// The colour of glyph i: entry i of the first list, then the second list read
// from its end; an entry whose set flag is 0, or none, means the default.
const float* GlyphRun_GlyphColor(const std::vector<zv::TextColorEntry>& first,
                                 const std::vector<zv::TextColorEntry>& second, const float defaultColor[4], size_t i);

// Six vertices per visible glyph at the atlas's quad for its pen position
// plus the offset; invisible glyphs add nothing but still take their colour
// entry. Only glyphs begin..end (cut to the list) are looked at.
void GlyphRun_AppendGlyphQuads(std::vector<GLYPH_VERTEX>& out, zvinternal::FontAtlas& atlas,
                               const std::vector<zv::TypeSetter::Glyph>& glyphs,
                               const std::vector<zv::TextColorEntry>& first,
                               const std::vector<zv::TextColorEntry>& second, const float defaultColor[4],
                               float offsetX, float offsetY, size_t begin = 0, size_t end = SIZE_MAX);

// The glyphs of the lines that meet top..bottom (run coordinates, bottom
// excluded), as [*begin, *end); every glyph when the run has no lines.
void GlyphRun_GlyphsBetween(const zv::TextRun& run, float top, float bottom, size_t* begin, size_t* end);

// The rectangles that meet top..bottom (bottom excluded), as [*begin, *end),
// of a list going down the run (tops and bottoms in order; empty rectangles
// may stand anywhere).
void GlyphRun_RectsBetween(const std::vector<zv::Rect>& rects, float top, float bottom, size_t* begin, size_t* end);

// Six vertices per rectangle, moved by the offset, in one colour.
void GlyphRun_AppendRects(std::vector<COLOR_VERTEX>& out, const std::vector<zv::Rect>& rects, const float color[4],
                          float offsetX, float offsetY, size_t begin = 0, size_t end = SIZE_MAX);
