// The canvas's 3x3 transform: nine floats m0..m8, row-major. A point (x, y)
// maps to (m0*x + m1*y + m2, m3*x + m4*y + m5); every matrix built here has
// the last row 0, 0, 1.
#pragma once

#include "foundation/base.h"

struct CanvasMatrix {
    float m[9];
};

void CanvasMatrix_Identity(CanvasMatrix* out);
void CanvasMatrix_Scale(CanvasMatrix* out, float sx, float sy);
void CanvasMatrix_Translate(CanvasMatrix* out, float tx, float ty);
// A positive angle (radians) turns clockwise on screen, since y points down.
void CanvasMatrix_Rotate(CanvasMatrix* out, float radians);
// a := a * b (b acts first on a point, then a).
void CanvasMatrix_Multiply(CanvasMatrix* a, const CanvasMatrix* b);
// out := the inverse of m (out may be m). A matrix without an inverse (its
// determinant 0 or not finite) gives a matrix of NaNs, which maps every point
// to NaN, so nothing compares inside anything.
void CanvasMatrix_Invert(CanvasMatrix* out, const CanvasMatrix* m);
void CanvasMatrix_Copy(CanvasMatrix* out, const CanvasMatrix* m);
// True when all nine floats are equal (==).
bool CanvasMatrix_Equals(const CanvasMatrix* a, const CanvasMatrix* b);
// Maps (x, y) through m.
void CanvasMatrix_Map(const CanvasMatrix* m, float x, float y, float* outX, float* outY);
