// The painter of the skin images.
#include <cmath>

#include "tools/mkskin/skin_canvas.h"

namespace {
// 4 x 4 subsamples per pixel, so coverage comes in steps of 1/16.
constexpr int SAMPLES = 4;

float DistanceToSegment(float px, float py, SKIN_POINT a, SKIN_POINT b)
{
    // Projects p onto line ab and clamps t to [0, 1], which gives the distance to the nearest end
    // beyond the segment. A zero-length segment (len2 of 0) gives the distance to a, which
    // single-point strokes rely on.
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}
} // namespace

void Canvas_Init(SKIN_CANVAS* canvas, int logicalWidth, int logicalHeight, int scale)
{
    // Pixel size is logical size × scale; both planes start at 0, fully transparent.
    canvas->width = logicalWidth * scale;
    canvas->height = logicalHeight * scale;
    canvas->scale = float(scale);
    canvas->grey.assign(size_t(canvas->width) * canvas->height, 0.0f);
    canvas->alpha.assign(size_t(canvas->width) * canvas->height, 0.0f);
}

void Canvas_Paint(SKIN_CANVAS* canvas, const SKIN_SHAPE& shape, const SKIN_SHADER& shader)
{
    for (int py = 0; py < canvas->height; py++) {
        for (int px = 0; px < canvas->width; px++) {
            float g = 0.0f, a = 0.0f;
            for (int sy = 0; sy < SAMPLES; sy++) {
                for (int sx = 0; sx < SAMPLES; sx++) {
                    // Subsamples sit at cell centres and are divided by scale into logical units,
                    // so a shape is written once for every scale. For example, at scale 2, pixel 3
                    // with sx 0 samples x = 3.125 / 2 = 1.5625.
                    float x = (px + (sx + 0.5f) / SAMPLES) / canvas->scale;
                    float y = (py + (sy + 0.5f) / SAMPLES) / canvas->scale;
                    if (!shape(x, y)) continue;
                    SKIN_PAINT p = shader(x, y);
                    // Grey is premultiplied per sample, so the pixel average weights each sample
                    // by its coverage and alpha.
                    g += p.grey * p.alpha;
                    a += p.alpha;
                }
            }
            g /= SAMPLES * SAMPLES;
            a /= SAMPLES * SAMPLES;
            size_t i = size_t(py) * canvas->width + px;
            // Source over, on premultiplied values: result = source + destination × (1 - source
            // alpha). An opaque fill covering the whole pixel replaces it; half coverage keeps
            // half of what was there.
            canvas->grey[i] = g + canvas->grey[i] * (1.0f - a);
            canvas->alpha[i] = a + canvas->alpha[i] * (1.0f - a);
        }
    }
}

void Canvas_Fill(SKIN_CANVAS* canvas, const SKIN_SHAPE& shape, float grey, float alpha)
{
    // A fill is Paint with a shader that returns the same grey and alpha everywhere.
    Canvas_Paint(canvas, shape, [grey, alpha](float, float) { return SKIN_PAINT{grey, alpha}; });
}

std::vector<unsigned char> Canvas_ToRgba(const SKIN_CANVAS* canvas)
{
    std::vector<unsigned char> out(size_t(canvas->width) * canvas->height * 4);
    for (size_t i = 0; i < canvas->grey.size(); i++) {
        float a = canvas->alpha[i];
        // Converts back to straight grey for RGBA; a pixel with zero alpha gets grey 0.
        float g = a > 0.0f ? canvas->grey[i] / a : 0.0f;
        auto byte = [](float v) {
            // Clamps to 0..1 and rounds to the nearest of 0..255.
            return (unsigned char)std::lround((v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)) * 255.0f);
        };
        out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = byte(g);
        out[i * 4 + 3] = byte(a);
    }
    return out;
}

SKIN_SHAPE Shape_Rect(float x0, float y0, float x1, float y1)
{
    // Half-open bounds: the left and top edges are inside, the right and bottom edges outside.
    return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

SKIN_SHAPE Shape_RoundRect(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // Clamps the point to the rectangle shrunk by radius; the point is inside if it lies
        // within radius of that clamped point. Away from the corners the clamp returns the point
        // itself. For a corner of radius 6 at the origin, (0.5, 0.5) clamps to (6, 6), about 7.8
        // away, so it is outside.
        float cx = x < x0 + radius ? x0 + radius : (x > x1 - radius ? x1 - radius : x);
        float cy = y < y0 + radius ? y0 + radius : (y > y1 - radius ? y1 - radius : y);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

SKIN_SHAPE Shape_Circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

SKIN_SHAPE Shape_Ring(float cx, float cy, float r, float width)
{
    // Inside when the distance from the centre is within width/2 of r.
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) <= width * 0.5f; };
}

SKIN_SHAPE Shape_Arc(float cx, float cy, float r, float width, float a0, float a1)
{
    SKIN_SHAPE ring = Shape_Ring(cx, cy, r, width);
    return [=](float x, float y) {
        if (!ring(x, y)) return false;
        // atan2 gives -π..π; adding 2π until the angle is at least a0 brings it into a0's turn
        // before it is compared with a1.
        float a = std::atan2(y - cy, x - cx);
        while (a < a0) a += 2.0f * float(M_PI);
        return a <= a1;
    };
}

SKIN_SHAPE Shape_Stroke(std::vector<SKIN_POINT> points, float width)
{
    return [points = std::move(points), width](float x, float y) {
        // Inside when the point is within half the width of any segment; the distance to segments
        // also gives the round ends and joins.
        for (size_t i = 0; i + 1 < points.size(); i++)
            if (DistanceToSegment(x, y, points[i], points[i + 1]) <= width * 0.5f) return true;
        // A single point draws a dot of the stroke's width.
        return points.size() == 1 && DistanceToSegment(x, y, points[0], points[0]) <= width * 0.5f;
    };
}

SKIN_SHAPE Shape_Polygon(std::vector<SKIN_POINT> points)
{
    return [points = std::move(points)](float x, float y) {
        bool inside = false;
        // Ray crossing: j trails i, so every edge, including the closing one from the last point
        // to the first, is tested once. An empty list leaves the loop at once and nothing is
        // inside.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const SKIN_POINT& a = points[i];
            const SKIN_POINT& b = points[j];
            // The edge counts when it straddles the point's y and its crossing lies right of x;
            // the first test ensures a.y ≠ b.y before the division.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    };
}

SKIN_SHAPE Shape_Union(SKIN_SHAPE a, SKIN_SHAPE b)
{
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) || b(x, y); };
}

SKIN_SHAPE Shape_Minus(SKIN_SHAPE a, SKIN_SHAPE b)
{
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && !b(x, y); };
}

SKIN_SHAPE Shape_Mirror(SKIN_SHAPE a, float w, float h, bool mirrorX, bool mirrorY)
{
    // Maps the sample point, not the result; for example, with w = 12 and mirrorX set, x = 1 tests
    // a at x = 11.
    return [=](float x, float y) { return a(mirrorX ? w - x : x, mirrorY ? h - y : y); };
}
