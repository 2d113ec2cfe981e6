// Linear and radial gradients rendered pixel by pixel.
#include <cmath>
#include <cstring>
#include <limits>

#include "objects/canvas/canvas_gradient_cpu.h"

constexpr float CANVAS_RADIAL_EPSILON = 0.0001f;

void CanvasRadial_Setup(CanvasRadial* r, float x1, float y1, float r1, float x2, float y2, float r2)
{
    // The strict < keeps equal radii in their given order.
    if (r2 < r1) {
        r->p1x = x2, r->p1y = y2, r->r1 = r2;
        r->p2x = x1, r->p2y = y1, r->r2 = r1;
    } else {
        r->p1x = x1, r->p1y = y1, r->r1 = r1;
        r->p2x = x2, r->p2y = y2, r->r2 = r2;
    }
    float dx = r->p2x - r->p1x, dy = r->p2y - r->p1y, dr = r->r2 - r->r1;
    // a, b and c of CanvasRadial_Param are the coefficients of a t^2 + b t + c = 0, whose roots
    // are the t for which the pixel lies on the circle centred at p1 + t(p2 - p1) with radius r1 +
    // t(r2 - r1).
    r->a = dx * dx + dy * dy - dr * dr;
    // minT is where that radius reaches 0: for r1 = 1 and r2 = 3, minT = -0.5.
    r->minT = r->r1 == r->r2 ? -std::numeric_limits<float>::infinity() : r->r1 / (r->r1 - r->r2);
}

bool CanvasRadial_Param(const CanvasRadial* r, float x, float y, float* f)
{
    const float eps = CANVAS_RADIAL_EPSILON;
    float a = r->a, minT = r->minT;
    float b = 2 * ((r->p1x - x) * (r->p2x - r->p1x) + (r->p1y - y) * (r->p2y - r->p1y) - r->r1 * (r->r2 - r->r1));
    float c = x * x + y * y + r->p1x * r->p1x + r->p1y * r->p1y - 2 * (x * r->p1x + y * r->p1y) - r->r1 * r->r1;
    // When a is near 0 the equation is linear; when b is also near 0, only pixels inside the first
    // circle (c < 0) are painted.
    if (std::fabs(a) < eps) {
        if (std::fabs(b) < eps) {
            *f = 0;
            return c < 0;
        }
        float k = -c / b;
        // Written as !(k >= minT) so that a NaN k is rejected too.
        if (!(k >= minT)) return false;
        *f = b > 0 ? 0 : k;
        return true;
    }
    float delta = b * b - 4 * a * c;
    // Near a double root, the single root -b / 2a is used when a is positive.
    if (std::fabs(delta) < eps) {
        float k = a > 0 ? -b / (2 * a) : 0;
        *f = k;
        return k >= minT;
    }
    // With no real root, parameter 0 is used, and a pixel is painted only when a is negative.
    if (delta < 0) {
        *f = 0;
        return a < 0;
    }
    float root = std::sqrt(delta);
    float k1 = (-b - root) / (2 * a), k2 = (-b + root) / (2 * a);
    if (a < 0) {
        float t = k1;
        k1 = k2;
        k2 = t;
        if (k1 >= minT) return *f = 0, true;
        if (k2 >= minT) return *f = k2, true;
        return false;
    }
    if (k1 >= minT) return *f = k1, true;
    if (k2 >= minT) return *f = 0, true;
    return false;
}

static void Put(u8* pixel, const CanvasGradient* g, float t)
{
    CanvasColor c = CanvasGradient_ColorAt(g, t);
    CanvasColor_ToTexel(&c, pixel);
}

static float Length(float x, float y) { return std::sqrt(x * x + y * y); }

void CanvasGradient_RenderCpu(const CanvasGradient* g, const CanvasMatrix* m, i32 shift, i32 width, i32 height,
                              u8* pixels)
{
    // An early return here leaves pixels untouched; past it they start fully transparent, so every
    // pixel skipped below stays transparent.
    if (!pixels || width <= 0 || height <= 0 || shift < 0 || shift > 15) return;
    size_t bytes = size_t(width) * size_t(height) * 4;
    std::memset(pixels, 0, bytes);
    if (g->stopCount <= 0) return;
    // Physical pixel i is logical i * 2^-shift; with shift 1, pixel 5 is logical 2.5.
    float scale = std::ldexp(1.0f, -shift);
    if (g->kind != CANVAS_GRADIENT_RADIAL) {
        float ax, ay, bx, by;
        CanvasMatrix_Map(m, g->x1, g->y1, &ax, &ay);
        CanvasMatrix_Map(m, g->x2, g->y2, &bx, &by);
        float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // A flat gradient keeps t at 0, which gives the first stop's colour, and a zero len2 is
        // never divided by.
        bool flat = g->stopCount == 1 || len2 == 0;
        for (i32 j = 0; j < height; j++)
            for (i32 i = 0; i < width; i++) {
                float t = 0;
                // t is the pixel's projection onto A to B over its squared length; for A (0, 0), B
                // (10, 0) and logical x 2.5, t = 0.25.
                if (!flat) t = ((float(i) * scale - ax) * dx + (float(j) * scale - ay) * dy) / len2;
                Put(pixels + (size_t(j) * size_t(width) + size_t(i)) * 4, g, t);
            }
        return;
    }
    // Identical circles return here with the bitmap still transparent.
    if (g->x1 == g->x2 && g->y1 == g->y2 && g->r1 == g->r2) return;
    float c1x, c1y, c2x, c2y;
    CanvasMatrix_Map(m, g->x1, g->y1, &c1x, &c1y);
    CanvasMatrix_Map(m, g->x2, g->y2, &c2x, &c2y);
    // A radius is a length: only the linear part of the transform applies.
    float r1 = Length(m->m[0] * g->r1, m->m[3] * g->r1);
    float r2 = Length(m->m[0] * g->r2, m->m[3] * g->r2);
    CanvasRadial radial;
    CanvasRadial_Setup(&radial, c1x, c1y, r1, c2x, c2y, r2);
    for (i32 j = 0; j < height; j++)
        for (i32 i = 0; i < width; i++) {
            float f;
            // Radial sampling shifts to whole logical pixels, so with shift 1 pixels 4 and 5 both
            // sample logical 2.
            if (!CanvasRadial_Param(&radial, float(i >> shift), float(j >> shift), &f)) continue;
            Put(pixels + (size_t(j) * size_t(width) + size_t(i)) * 4, g, f);
        }
}
