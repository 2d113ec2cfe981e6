// The even-odd point-in-path test: a horizontal ray from the point to the
// right, crossings counted edge by edge with the vertex rules below.
#include "objects/canvas/canvas_path.h"

constexpr float CANVAS_ON_LINE = 0.0001f;

static bool OnRay(float dx, float dy) { return dy < CANVAS_ON_LINE && dy > -CANVAS_ON_LINE && dx >= 0; }

// The crossings one edge P -> N adds for the point Q (dP = P - Q, dN = N - Q).
static int Crossing(float px, float py, float nx, float ny)
{
    if (OnRay(nx, ny)) return 0; // an edge ending on the ray counts nothing
    if (OnRay(px, py)) return 1; // the edge leaving it counts one
    if ((py >= 0) == (ny >= 0)) return 0;
    if (px >= 0 && nx >= 0) return 1;
    if (px < 0 && nx < 0) return 0;
    if (py >= 0) return py * nx - ny * px >= 0 ? 1 : 0;
    return ny * px - py * nx >= 0 ? 1 : 0;
}

bool CanvasSubPath_ContainsPoint(const CanvasSubPath* sub, float x, float y)
{
    if (sub->count < 3) return false;
    const CanvasPoint* pts = sub->points;
    int c = 0;
    CanvasPoint p = pts[sub->count - 1];
    for (i32 i = 0; i < sub->count; i++) {
        CanvasPoint n = pts[i];
        c += Crossing(p.x - x, p.y - y, n.x - x, n.y - y);
        p = n;
    }
    return (c & 1) != 0;
}

bool CanvasPath_ContainsPoint(const CanvasPath* path, float x, float y)
{
    for (const CanvasSubPath* sub = path->subPaths.first; sub; sub = sub->next)
        if (CanvasSubPath_ContainsPoint(sub, x, y)) return true;
    return false;
}
