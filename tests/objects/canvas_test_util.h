// Small builders for canvas path tests: one call per path command.
#pragma once

#include "objects/canvas/canvas_path.h"

namespace canvas_test {

// Takes the command by value and executes a pointer to that copy, so each helper builds its
// command locally and nothing outlives the call.
inline void Run(CanvasPath* p, CanvasPathCmd c) { CanvasPath_Execute(p, &c); }

inline void MoveTo(CanvasPath* p, float x, float y)
{
    CanvasPathCmd c;
    // Only the fields this command kind reads are set.
    c.kind = CANVAS_PATH_MOVE_TO, c.x = x, c.y = y;
    Run(p, c);
}

inline void LineTo(CanvasPath* p, float x, float y)
{
    CanvasPathCmd c;
    c.kind = CANVAS_PATH_LINE_TO, c.x = x, c.y = y;
    Run(p, c);
}

inline void ClosePath(CanvasPath* p)
{
    CanvasPathCmd c;
    c.kind = CANVAS_PATH_CLOSE;
    Run(p, c);
}

inline void Rect(CanvasPath* p, float x, float y, float w, float h)
{
    CanvasPathCmd c;
    c.kind = CANVAS_PATH_RECT, c.x = x, c.y = y, c.width = w, c.height = h;
    Run(p, c);
}

inline void Arc(CanvasPath* p, float x, float y, float r, float start, float end, bool ccw)
{
    CanvasPathCmd c;
    c.kind = CANVAS_PATH_ARC, c.x = x, c.y = y, c.radius = r, c.start = start, c.end = end, c.anticlockwise = ccw;
    Run(p, c);
}

inline void ArcTo(CanvasPath* p, float x1, float y1, float x2, float y2, float r)
{
    CanvasPathCmd c;
    c.kind = CANVAS_PATH_ARC_TO, c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2, c.radius = r;
    Run(p, c);
}

inline void BezierTo(CanvasPath* p, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    CanvasPathCmd c;
    c.kind = CANVAS_PATH_BEZIER_TO, c.cp1x = c1x, c.cp1y = c1y, c.cp2x = c2x, c.cp2y = c2y, c.x = x, c.y = y;
    Run(p, c);
}

// Walks index links from the first sub-path and returns null when index is at or past the count.
inline CanvasSubPath* Sub(const CanvasPath* p, u32 index)
{
    CanvasSubPath* s = p->subPaths.first;
    while (s && index--) s = s->next;
    return s;
}

} // namespace canvas_test
