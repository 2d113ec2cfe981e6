// Gradients computed on the processor, for drivers that cannot build the
// gradient programs: the whole canvas-sized bitmap is rendered for one
// gradient under one transform, and fills then draw it as a texture.
//
// The radial rule is the one the radial program evaluates per fragment, with
// two changes so that both paths agree and stay finite: circles of equal radii
// have no lower limit for the parameter (the limit of r1 / (r1 - r2) as the
// radii meet), and the processor maps radii by the transform's linear part as
// vectors (the translation does not change a length). A circle stays a
// circle here: under a scale that differs between x and y the programs draw
// ellipses, which this rendering cannot.
#pragma once

#include "foundation/base.h"
#include "objects/canvas/canvas_gradient.h"
#include "objects/canvas/canvas_matrix.h"

// Two circles ordered as the radial program takes them: the smaller radius
// first (equal radii keep their order), and the rule's constants.
struct CanvasRadial {
    float p1x, p1y, r1;
    float p2x, p2y, r2;
    float a;    // |p2 - p1|^2 - (r2 - r1)^2
    float minT; // lowest parameter drawn; -infinity for equal radii
};

void CanvasRadial_Setup(CanvasRadial* radial, float x1, float y1, float r1, float x2, float y2, float r2);
// The gradient parameter at (x, y); false where the pixel is left unpainted.
bool CanvasRadial_Param(const CanvasRadial* radial, float x, float y, float* f);

// Renders the gradient for the canvas's pixels: width x height physical
// pixels at scale shift shift, four bytes (red, green, blue, alpha) each,
// under transform (user space to logical canvas pixels). Linear: without
// stops transparent; one stop, or equal points, the first stop's colour.
// Radial: equal centres and radii give a transparent bitmap. A shift outside
// 0..15 renders nothing.
void CanvasGradient_RenderCpu(const CanvasGradient* gradient, const CanvasMatrix* transform, i32 shift, i32 width,
                              i32 height, u8* pixels);
