// What the driver's glyph-run slot draws: the laid-out glyphs of one font,
// their colours, and two layers of rectangles (selection behind the text,
// caret or marks in front). Rectangles are relative to the run's position.
#pragma once

#include <vector>

#include "foundation/base.h"
#include "render/text/font.h"
#include "render/text/type_setter.h"

namespace zv {

struct TextColorEntry {
    float color[4] = {0, 0, 0, 1};
    u32 reserved = 0;
    u8 set = 0; // 0: the run's default colour
};

struct TextRun {
    Font font;
    std::vector<TypeSetter::Glyph> glyphs;
    std::vector<TypeSetter::Glyph> ellipsis;
    std::vector<TypeSetter::LineSpan> lines;
    Rect bounds;
    std::vector<TextColorEntry> colors;     // glyph i takes entry i
    std::vector<TextColorEntry> tailColors; // glyphs after the first list, read from its end
    float defaultColor[4];
    u32 reserved;
    std::vector<Rect> frontRects;
    std::vector<Rect> backRects;
    // Set by a maker whose rectangles, in each list, go down the run in
    // order (neither the top nor the bottom of one above the one before's;
    // empty ones anywhere): the slot then looks only at those meeting the view.
    bool rectsInOrder = false;
    float backColor[4];
    float frontColor[4];
    u8 flag;

    TextRun();
};

} // namespace zv

// The defaults of a run: no font, one empty line, opaque black text, back
// rectangles {0.5, 0.5, 0.6, 0.7}, front rectangles {0, 0, 1, 1}.
void Text_InitLayoutSettings(zv::TextRun* run);
