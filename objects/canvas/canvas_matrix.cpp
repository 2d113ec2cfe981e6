// The canvas transform matrix.
#include <cmath>
#include <limits>

#include "objects/canvas/canvas_matrix.h"

// Writes the six affine entries row by row and always forces the last row to 0, 0, 1.
static void Set(CanvasMatrix* out, float a, float b, float c, float d, float e, float f)
{
    out->m[0] = a;
    out->m[1] = b;
    out->m[2] = c;
    out->m[3] = d;
    out->m[4] = e;
    out->m[5] = f;
    out->m[6] = 0;
    out->m[7] = 0;
    out->m[8] = 1;
}

void CanvasMatrix_Identity(CanvasMatrix* out) { Set(out, 1, 0, 0, 0, 1, 0); }

void CanvasMatrix_Scale(CanvasMatrix* out, float sx, float sy) { Set(out, sx, 0, 0, 0, sy, 0); }

void CanvasMatrix_Translate(CanvasMatrix* out, float tx, float ty) { Set(out, 1, 0, tx, 0, 1, ty); }

void CanvasMatrix_Rotate(CanvasMatrix* out, float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    // For example, radians = pi/2 gives c = 0 and s = 1, so the point (1, 0) maps to (0, 1).
    Set(out, c, -s, 0, s, c, 0);
}

// The product goes into a temporary first, because a is both an input and the output. Writing into
// a->m directly would overwrite entries still needed. Example: a = translate(5, 0) and b =
// scale(2, 2) give (1, 0) -> (2, 0) -> (7, 0).
void CanvasMatrix_Multiply(CanvasMatrix* a, const CanvasMatrix* b)
{
    float r[9];
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            r[row * 3 + col] =
                a->m[row * 3] * b->m[col] + a->m[row * 3 + 1] * b->m[3 + col] + a->m[row * 3 + 2] * b->m[6 + col];
    for (int i = 0; i < 9; i++) a->m[i] = r[i];
}

void CanvasMatrix_Invert(CanvasMatrix* out, const CanvasMatrix* m)
{
    const float* a = m->m;
    // The adjugate (the transposed cofactors) is computed completely before out is written, which
    // is why out may be the same matrix as m.
    float adj[9] = {
        a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
        a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
        a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3],
    };
    // The determinant is expanded along the first row, reusing the cofactors already stored in
    // adj.
    float det = a[0] * adj[0] + a[1] * adj[3] + a[2] * adj[6];
    // Example: scale(0, 1) has determinant 0, so out becomes all NaN.
    if (det == 0 || !std::isfinite(det)) {
        for (float& v : out->m) v = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    for (int i = 0; i < 9; i++) out->m[i] = adj[i] / det;
}

void CanvasMatrix_Copy(CanvasMatrix* out, const CanvasMatrix* m)
{
    for (int i = 0; i < 9; i++) out->m[i] = m->m[i];
}

bool CanvasMatrix_Equals(const CanvasMatrix* a, const CanvasMatrix* b)
{
    // The test uses a negated == so that a NaN entry makes the matrices unequal. A NaN matrix
    // never equals even itself, so the gradient cache never matches such a transform.
    for (int i = 0; i < 9; i++)
        if (!(a->m[i] == b->m[i])) return false;
    return true;
}

void CanvasMatrix_Map(const CanvasMatrix* m, float x, float y, float* outX, float* outY)
{
    // Only the first two rows are used; no perspective divide is done, since every matrix built
    // here is affine.
    float rx = m->m[0] * x + m->m[1] * y + m->m[2];
    float ry = m->m[3] * x + m->m[4] * y + m->m[5];
    *outX = rx;
    *outY = ry;
}
