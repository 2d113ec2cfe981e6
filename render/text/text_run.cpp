/*
 * Gives a run its defaults through Text_InitLayoutSettings, which the constructor uses, so a run
 * reset later matches a new one.
 */
#include "render/text/text_run.h"

namespace zv {

TextRun::TextRun() { Text_InitLayoutSettings(this); }

} // namespace zv

void Text_InitLayoutSettings(zv::TextRun* run)
{
    run->font = {"", 0, 400, 0};
    run->glyphs.clear();
    run->ellipsis.clear();
    // assign drops every earlier span and leaves exactly one default span.
    run->lines.assign(1, zv::TypeSetter::LineSpan{});
    run->bounds = {};
    run->colors.clear();
    run->tailColors.clear();
    const float black[4] = {0, 0, 0, 1}, back[4] = {0.5f, 0.5f, 0.6f, 0.7f}, front[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; i++) {
        run->defaultColor[i] = black[i];
        run->backColor[i] = back[i];
        run->frontColor[i] = front[i];
    }
    run->reserved = 0;
    run->frontRects.clear();
    run->backRects.clear();
    run->rectsInOrder = false;
    run->flag = 0;
}
