// Stroking canvas sub-paths: each segment P -> Q paints a band of the line
// width w on one side, the quadrilateral P, Q, Q + n, P + n with
// n = (-d.y, d.x) * w / |d| (for a segment drawn left to right the band lies
// below it; a negative width puts it on the other side). Neighbouring bands
// meet at the intersection of their offset lines (an unbounded miter, so a
// hairpin turn draws a long spike). Open sub-paths get caps: line cap 1 a
// half disc of 64 points beyond each end, 0 and 2 nothing.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "objects/canvas/canvas_fill.h"
#include "objects/canvas/canvas_path.h"

enum : i32 {
    CANVAS_LINE_CAP_BUTT = 0,
    CANVAS_LINE_CAP_ROUND = 1,
    CANVAS_LINE_CAP_SQUARE = 2,
};

constexpr i32 CANVAS_CAP_POINTS = 64;

// Strokes one sub-path: nothing for fewer than 2 points; a sub-path that is
// not closed, or has exactly 2 points, is open (bands, joins, caps); a closed
// one of 3 points or more is mitred all round without caps. Every band and
// cap is one polygon of the painter.
void CanvasStroke_SubPath(const CANVAS_PAINTER* painter, const CanvasSubPath* sub, float width, i32 cap, COLOR color);
