// The even-odd point-in-path test: a horizontal ray from the point to the
// right, crossings counted edge by edge with these rules, in this order, for
// an edge P -> N with dP = P - Q and dN = N - Q:
//   a. N on the ray (|dN.y| < 0.0001, dN.x >= 0): nothing (an edge ending on it);
//   b. else P on the ray: one (the edge leaving it);
//   c. else P and N on the same side (dP.y >= 0 alike): nothing;
//   d. else both to the right: one;  e. else both to the left: nothing;
//   f. else the edge straddles Q's column: one when Q lies left of it.
// Most edges lie wholly above or below the ray, at least 0.0001 away from it
// (rule c without a and b): they are passed over on their y alone.
#include "objects/canvas/canvas_path.h"

constexpr float CANVAS_ON_LINE = 0.0001f;

static inline bool OnRay(float dx, float dy) { return dy < CANVAS_ON_LINE && dy > -CANVAS_ON_LINE && dx >= 0; }

// The crossings the edge P -> N adds for the point (x, y).
static inline int Crossing(CanvasPoint p, CanvasPoint n, float x, float y)
{
    float py = p.y - y, ny = n.y - y;
    if ((py >= CANVAS_ON_LINE && ny >= CANVAS_ON_LINE) || (py <= -CANVAS_ON_LINE && ny <= -CANVAS_ON_LINE)) return 0;
    float px = p.x - x, nx = n.x - x;
    if (OnRay(nx, ny)) return 0;
    if (OnRay(px, py)) return 1;
    if ((py >= 0) == (ny >= 0)) return 0;
    if (px >= 0 && nx >= 0) return 1;
    if (px < 0 && nx < 0) return 0;
    if (py >= 0) return py * nx - ny * px >= 0 ? 1 : 0;
    return ny * px - py * nx >= 0 ? 1 : 0;
}

bool CanvasSubPath_ContainsPoint(const CanvasSubPath* sub, float x, float y)
{
    i32 n = sub->count;
    if (n < 3) return false;
    const CanvasPoint* pts = sub->points;
    int c = Crossing(pts[n - 1], pts[0], x, y);
    for (i32 i = 1; i < n; i++) c += Crossing(pts[i - 1], pts[i], x, y);
    return (c & 1) != 0;
}

bool CanvasPath_ContainsPoint(const CanvasPath* path, float x, float y)
{
    for (const CanvasSubPath* sub = path->subPaths.first; sub; sub = sub->next)
        if (CanvasSubPath_ContainsPoint(sub, x, y)) return true;
    return false;
}
