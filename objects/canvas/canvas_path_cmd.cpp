// Path commands: lines, flattened Bézier curves, arcs, arcTo corners and
// rectangles appended to a path at fixed step counts.
#include <cmath>

#include "objects/canvas/canvas_path_local.h"

// Used by Arc, whose angles are wrapped and stepped in double before each point is rounded to
// float.
constexpr double CANVAS_TWO_PI = 6.283185307179586;
// Past this many turns the end angle is wrapped with fmod instead of
// stepping; below it stepping gives bit-identical results to the plain loop.
constexpr double CANVAS_ARC_STEP_TURNS = 16;
// A Bézier curve appends this many points: 127 interior samples plus its exact end point.
constexpr i32 CANVAS_BEZIER_POINTS = 128;
// An arc yields this many points: its start point and 63 steps on to the end angle.
constexpr i32 CANVAS_ARC_POINTS = 64;

// Requires count of at least 1; a sub-path begun by CanvasPath_NewSubPath holds its start point.
static CanvasPoint Last(const CanvasSubPath* sub) { return sub->points[sub->count - 1]; }

// When the sub-path cannot be begun, the move is dropped and the path is unchanged.
static void MoveTo(CanvasPath* path, CanvasPoint p) { CanvasPath_NewSubPath(path, p); }

static void LineTo(CanvasPath* path, CanvasPoint p)
{
    CanvasSubPath* sub = CanvasPath_Current(path);
    // With no current point, lineTo acts as moveTo.
    if (!sub) return MoveTo(path, p);
    // When a bound refuses room, the point is dropped.
    if (CanvasPath_MakeRoom(path, sub, 1)) CanvasPath_AppendPoint(path, sub, p);
}

static void ClosePath(CanvasPath* path)
{
    CanvasSubPath* sub = CanvasPath_Current(path);
    if (!sub) return;
    // Close may drop a duplicate last point, and the path's and pool's counts must drop with it.
    CanvasPath_Account(path, -CanvasSubPath_Close(sub));
    // The next command starts from the closed sub-path's first point, in a new sub-path, so the
    // closed one is never extended.
    CanvasPath_NewSubPath(path, sub->points[0]);
}

static void BezierTo(CanvasPath* path, const CanvasPathCmd* cmd)
{
    CanvasSubPath* sub = CanvasPath_Current(path);
    // With no current point, the curve starts at its first control point.
    if (!sub && !(sub = CanvasPath_NewSubPath(path, {cmd->cp1x, cmd->cp1y}))) return;
    // Room for all 128 points is made first, so the curve is added whole or not at all.
    if (!CanvasPath_MakeRoom(path, sub, CANVAS_BEZIER_POINTS)) return;
    CanvasPoint p0 = Last(sub);
    for (i32 k = 1; k < CANVAS_BEZIER_POINTS; k++) {
        // t = k / 128, so k = 1..127 gives the interior samples; the end point is appended exactly
        // below.
        float t = float(k) * 0.0078125f;
        float u = 1 - t;
        // Cubic Bernstein weights; for example, at k = 64, t = 0.5 and the weights are 0.125,
        // 0.375, 0.375, 0.125.
        float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
        CanvasPath_AppendPoint(path, sub,
                               {a * p0.x + b * cmd->cp1x + c * cmd->cp2x + d * cmd->x,
                                a * p0.y + b * cmd->cp1y + c * cmd->cp2y + d * cmd->y});
    }
    CanvasPath_AppendPoint(path, sub, {cmd->x, cmd->y});
}

// The end angle raised by whole turns until it is not below start; the same
// result as adding 2 pi while end < start, in bounded time.
static double WrapUp(double start, double end)
{
    // A NaN end also returns here, as the comparison is false.
    if (!(end < start)) return end;
    double d = start - end;
    // For example, start 0 and end -1: one step gives 2 pi - 1. Past 16 turns, fmod gives the same
    // angle without the long loop; a remainder of 0 means end was whole turns below, so start
    // itself.
    if (d / CANVAS_TWO_PI <= CANVAS_ARC_STEP_TURNS) {
        while (end < start) end += CANVAS_TWO_PI;
        return end;
    }
    double r = std::fmod(d, CANVAS_TWO_PI);
    return r == 0 ? start : start + (CANVAS_TWO_PI - r);
}

// The mirror of WrapUp: end lowered by whole turns until it is not above start.
static double WrapDown(double start, double end) { return -WrapUp(-start, -end); }

static void Arc(CanvasPath* path, const CanvasPathCmd* cmd)
{
    // A non-finite radius or angle adds nothing.
    if (!std::isfinite(cmd->radius) || !std::isfinite(cmd->start) || !std::isfinite(cmd->end)) return;
    double start = cmd->start, end = cmd->end, r = cmd->radius;
    // A sweep longer than one turn is cut to exactly one turn. For example, start 0 and end 10
    // clockwise give 2 pi; start 0 and end -1 give 2 pi - 1.
    if (!cmd->anticlockwise)
        end = start + CANVAS_TWO_PI < end ? start + CANVAS_TWO_PI : WrapUp(start, end);
    else
        end = start - CANVAS_TWO_PI > end ? start - CANVAS_TWO_PI : WrapDown(start, end);
    CanvasPoint first = {float(cmd->x + std::cos(start) * r), float(cmd->y + std::sin(start) * r)};
    CanvasSubPath* sub = CanvasPath_Current(path);
    if (sub) {
        // On an existing sub-path, the arc's start point is appended too, joining it to the
        // current point by a line, so 64 points are needed.
        if (!CanvasPath_MakeRoom(path, sub, CANVAS_ARC_POINTS)) return;
        CanvasPath_AppendPoint(path, sub, first);
    } else {
        // A new sub-path already holds the start point, so only 63 more are needed.
        sub = CanvasPath_NewSubPath(path, first);
        if (!sub || !CanvasPath_MakeRoom(path, sub, CANVAS_ARC_POINTS - 1)) return;
    }
    for (i32 k = 1; k < CANVAS_ARC_POINTS; k++) {
        // k = 63 lands exactly on end.
        double angle = start + (end - start) * k / (CANVAS_ARC_POINTS - 1);
        CanvasPath_AppendPoint(path, sub, {float(cmd->x + std::cos(angle) * r), float(cmd->y + std::sin(angle) * r)});
    }
}

static float Length(CanvasPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The angle of v from the x axis by acos, negative below it.
static float AngleOf(CanvasPoint v)
{
    float len = Length(v);
    float c = v.x / len;
    // Rounding can push the ratio just past 1 or -1, where acos gives NaN.
    c = c > 1 ? 1 : c < -1 ? -1 : c;
    float a = std::acos(c);
    return v.y < 0 ? -a : a;
}

static void ArcTo(CanvasPath* path, const CanvasPathCmd* cmd)
{
    CanvasPoint p1 = {cmd->x1, cmd->y1}, p2 = {cmd->x2, cmd->y2};
    float r = cmd->radius;
    CanvasSubPath* sub = CanvasPath_Current(path);
    // With no current point, arcTo only moves to p1.
    if (!sub) return MoveTo(path, p1);
    CanvasPoint p0 = Last(sub);
    // a and b run from the corner p1 towards p0 and p2; the sign of their cross product gives the
    // turn, and 0 means they are collinear.
    CanvasPoint a = {p0.x - p1.x, p0.y - p1.y}, b = {p2.x - p1.x, p2.y - p1.y};
    float cross = a.x * b.y - a.y * b.x;
    bool degenerate = (p1.x == p0.x && p1.y == p0.y) || (p1.x == p2.x && p1.y == p2.y) || r == 0;
    // A repeated point, zero radius or collinear points give a straight line to p1.
    if (degenerate || cross == 0) {
        if (CanvasPath_MakeRoom(path, sub, 1)) CanvasPath_AppendPoint(path, sub, p1);
        return;
    }
    float la = Length(a), lb = Length(b);
    CanvasPoint na, nb;
    // Both unit normals point into the corner, so the centre lies r from each line. For example, a
    // = (1, 0), b = (0, 1) give na = (0, 1), nb = (1, 0).
    if (cross > 0) {
        na = {-a.y / la, a.x / la};
        nb = {b.y / lb, -b.x / lb};
    } else {
        na = {a.y / la, -a.x / la};
        nb = {-b.y / lb, b.x / lb};
    }
    // P1 + r*na + s*a = P1 + r*nb + u*b, solved for s.
    float det = a.x * -b.y - a.y * -b.x;
    if (det == 0) return;
    CanvasPoint d = {r * (nb.x - na.x), r * (nb.y - na.y)};
    // Cramer's rule; in the example with r = 1 and p1 = (0, 0), d = (1, -1), det = -1, s = 1, and
    // the centre is (1, 1).
    float s = (d.x * -b.y - -b.x * d.y) / det;
    CanvasPoint c = {p1.x + r * na.x + s * a.x, p1.y + r * na.y + s * a.y};
    CanvasPoint cp = {c.x - p1.x, c.y - p1.y};
    // Projecting the centre onto each line gives the tangent points; in the example t1 = (1, 0),
    // t2 = (0, 1).
    float ta = (a.x * cp.x + a.y * cp.y) / (la * la);
    float tb = (b.x * cp.x + b.y * cp.y) / (lb * lb);
    CanvasPoint t1 = {p1.x + a.x * ta, p1.y + a.y * ta}, t2 = {p1.x + b.x * tb, p1.y + b.y * tb};
    float a1 = AngleOf({t1.x - c.x, t1.y - c.y});
    float a2 = AngleOf({t2.x - c.x, t2.y - c.y});
    const float pi = 3.1415927f, twoPi = 6.2831855f;
    // Keeps the sweep within half a turn. In the example a1 = -pi/2 and a2 = pi, so a2 becomes
    // -pi: a quarter turn.
    if (a2 < a1 - pi)
        a2 += twoPi;
    else if (a2 > a1 + pi)
        a2 -= twoPi;
    // At most the start point, 63 arc points and p2.
    if (!CanvasPath_MakeRoom(path, sub, 65)) return;
    CanvasPoint start = {c.x + std::cos(a1) * r, c.y + std::sin(a1) * r};
    // The start point is added only when it is at least 0.0001 from the current point in both x
    // and y.
    if (std::fabs(start.x - p0.x) >= 0.0001f && std::fabs(start.y - p0.y) >= 0.0001f)
        CanvasPath_AppendPoint(path, sub, start);
    for (i32 k = 1; k <= 63; k++) {
        float angle = a1 + (a2 - a1) * float(k) / 63.0f;
        CanvasPath_AppendPoint(path, sub, {c.x + std::cos(angle) * r, c.y + std::sin(angle) * r});
    }
    // After the arc, a line runs on to p2 itself.
    CanvasPath_AppendPoint(path, sub, p2);
}

static void Rect(CanvasPath* path, const CanvasPathCmd* cmd)
{
    CanvasSubPath* sub = CanvasPath_NewSubPath(path, {cmd->x, cmd->y});
    if (!sub) return;
    // When room fails, the rectangle is closed holding its first corner alone.
    if (CanvasPath_MakeRoom(path, sub, 3)) {
        CanvasPath_AppendPoint(path, sub, {cmd->x + cmd->width, cmd->y});
        CanvasPath_AppendPoint(path, sub, {cmd->x + cmd->width, cmd->y + cmd->height});
        CanvasPath_AppendPoint(path, sub, {cmd->x, cmd->y + cmd->height});
    }
    // With 4 corners, the last is dropped only when it lies within 0.0001 of the first, as for a
    // height of 0.
    CanvasPath_Account(path, -CanvasSubPath_Close(sub));
    // Later commands start from the rectangle's first corner, in a new sub-path.
    CanvasPath_NewSubPath(path, {cmd->x, cmd->y});
}

void CanvasPath_Execute(CanvasPath* path, CanvasPathCmd* cmd)
{
    switch (cmd->kind) {
    case CANVAS_PATH_CLOSE: return ClosePath(path);
    case CANVAS_PATH_MOVE_TO: return MoveTo(path, {cmd->x, cmd->y});
    case CANVAS_PATH_LINE_TO: return LineTo(path, {cmd->x, cmd->y});
    case CANVAS_PATH_BEZIER_TO: return BezierTo(path, cmd);
    case CANVAS_PATH_ARC_TO: return ArcTo(path, cmd);
    case CANVAS_PATH_ARC: return Arc(path, cmd);
    case CANVAS_PATH_RECT: return Rect(path, cmd);
    // inside is written as 0 or 1; kinds not listed are ignored.
    case CANVAS_PATH_IS_POINT_IN_PATH: cmd->inside = CanvasPath_ContainsPoint(path, cmd->x, cmd->y); return;
    default: return;
    }
}
