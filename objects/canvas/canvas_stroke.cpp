// Stroke bands with miter joins and round caps.
#include <cmath>

#include "objects/canvas/canvas_stroke.h"

constexpr float CANVAS_PARALLEL = 0.0001f;
constexpr float CANVAS_CAP_PI = 3.1415927f;

namespace {

CanvasPoint Add(CanvasPoint a, CanvasPoint b) { return {a.x + b.x, a.y + b.y}; }
CanvasPoint Sub(CanvasPoint a, CanvasPoint b) { return {a.x - b.x, a.y - b.y}; }

// The running state of one stroke.
struct Walker {
    const CANVAS_PAINTER* painter;
    float width;
    i32 cap;
    COLOR color;
    CanvasPoint p, q, a, b; // previous segment, its near and far offset corners
    bool first;
    i32 bands;
};

CanvasPoint Offset(CanvasPoint p, CanvasPoint q, float w)
{
    CanvasPoint d = Sub(q, p);
    if (d.x == 0 && d.y == 0) return {0, w};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    return {-d.y * w / len, d.x * w / len};
}

// Where the offset lines a -> b and a2 -> b2 meet; false when they are parallel.
bool Intersect(CanvasPoint a, CanvasPoint b, CanvasPoint a2, CanvasPoint b2, CanvasPoint* out)
{
    CanvasPoint e = Sub(b, a), f = Sub(b2, a2), g = Sub(a2, a);
    float den = e.x * f.y - e.y * f.x;
    if (!(std::fabs(den) >= CANVAS_PARALLEL)) return false;
    float t = (g.x * f.y - g.y * f.x) / den;
    *out = {a.x + t * e.x, a.y + t * e.y};
    return true;
}

void Fill(const Walker& w, const CanvasPoint* pts, i32 count)
{
    w.painter->fillPolygon(w.painter->driver, count, &pts->x, w.color);
}

void Band(const Walker& w, CanvasPoint p, CanvasPoint q, CanvasPoint far, CanvasPoint near)
{
    CanvasPoint quad[4] = {p, q, far, near};
    Fill(w, quad, 4);
}

// A half disc with the edge a -> b as diameter, on the side away from the band.
void Cap(const Walker& w, CanvasPoint a, CanvasPoint b)
{
    if (w.cap != CANVAS_LINE_CAP_ROUND) return;
    CanvasPoint c = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    CanvasPoint r = Sub(a, c);
    CanvasPoint pts[CANVAS_CAP_POINTS];
    pts[0] = a;
    for (i32 k = 1; k < CANVAS_CAP_POINTS - 1; k++) {
        float t = float(k) * CANVAS_CAP_PI / 63;
        float cs = std::cos(t), sn = std::sin(t);
        pts[k] = {c.x + r.x * cs + r.y * sn, c.y - r.x * sn + r.y * cs};
    }
    pts[CANVAS_CAP_POINTS - 1] = b;
    Fill(w, pts, CANVAS_CAP_POINTS);
}

void Join(Walker& w, CanvasPoint p2, CanvasPoint q2, bool open)
{
    CanvasPoint n = Offset(p2, q2, w.width);
    CanvasPoint a2 = Add(p2, n), b2 = Add(q2, n);
    if (w.first) {
        w.first = false;
    } else {
        CanvasPoint i;
        if (Intersect(w.a, w.b, a2, b2, &i)) w.b = a2 = i;
        Band(w, w.p, w.q, w.b, w.a);
        if (open && w.bands == 0) Cap(w, w.p, w.a);
        w.bands++;
    }
    w.p = p2, w.q = q2, w.a = a2, w.b = b2;
}

} // namespace

void CanvasStroke_SubPath(const CANVAS_PAINTER* painter, const CanvasSubPath* sub, float width, i32 cap, COLOR color)
{
    if (!painter || !painter->fillPolygon || sub->count < 2) return;
    Walker w = {painter, width, cap, color, {}, {}, {}, {}, true, 0};
    const CanvasPoint* pts = sub->points;
    i32 n = sub->count;
    if (!sub->closed || n == 2) {
        for (i32 i = 0; i + 1 < n; i++) Join(w, pts[i], pts[i + 1], true);
        Band(w, w.p, w.q, w.b, w.a);
        if (w.bands == 0) Cap(w, w.p, w.a);
        Cap(w, w.b, w.q);
        return;
    }
    // Closed: start on P1 -> P2 with the miter at P1 already known, go round,
    // and finish with the band P0 -> P1 between the two miters.
    CanvasPoint n0 = Offset(pts[0], pts[1], width), m = Offset(pts[1], pts[2], width);
    CanvasPoint m1;
    if (!Intersect(Add(pts[0], n0), Add(pts[1], n0), Add(pts[1], m), Add(pts[2], m), &m1)) m1 = Add(pts[1], m);
    w.first = false;
    w.bands = 1;
    w.p = pts[1], w.q = pts[2], w.a = m1, w.b = Add(pts[2], m);
    for (i32 i = 2; i < n; i++) Join(w, pts[i], pts[(i + 1) % n], false);
    Join(w, pts[0], pts[1], false);
    Band(w, pts[0], pts[1], m1, w.a);
}
