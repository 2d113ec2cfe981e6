// Checks the bookkeeping of a type-setter result: spans cover the glyph list
// in order without gaps, each glyph knows its span and its place in the
// text, and the ellipsis belongs to the last span. Empty when all hold.
#pragma once

#include <string>

#include "render/text/type_setter.h"

inline std::string TypeSetter_CheckSpans(const zv::TypeSetter::Result& r)
{
    if (r.lines.empty()) return "no line span";
    if (r.lines.front().begin != 0) return "first span does not begin at 0";
    if (r.lines.back().end != r.glyphs.size()) return "last span does not end at the glyph count";
    for (size_t s = 0; s < r.lines.size(); s++) {
        const auto& span = r.lines[s];
        if (span.begin > span.end) return "span " + std::to_string(s) + " ends before it begins";
        if (s && span.begin != r.lines[s - 1].end) return "span " + std::to_string(s) + " leaves a gap";
        for (u64 k = span.begin; k < span.end; k++)
            if (r.glyphs[k].line != s) return "glyph " + std::to_string(k) + " names another span";
    }
    for (size_t k = 0; k < r.glyphs.size(); k++)
        if (r.glyphs[k].index != k)
            return "glyph " + std::to_string(k) + " has text index " + std::to_string(r.glyphs[k].index);
    for (size_t e = 0; e < r.ellipsis.size(); e++) {
        if (r.ellipsis[e].index != e) return "ellipsis glyph out of order";
        if (r.ellipsis[e].line != r.lines.size() - 1) return "ellipsis not on the last span";
    }
    return {};
}
