// A small anti-aliased painter for the skin images: shapes are inside tests
// in logical units, sampled 4 x 4 times per pixel, so that one drawing gives
// clean images at every scale.
#pragma once

#include <functional>
#include <vector>

struct SKIN_POINT {
    float x;
    float y;
};

// An area in logical units: true for the points inside.
using SKIN_SHAPE = std::function<bool(float x, float y)>;
// A straight colour (grey level and alpha, 0..1) at a point.
struct SKIN_PAINT {
    float grey;
    float alpha;
};
using SKIN_SHADER = std::function<SKIN_PAINT(float x, float y)>;

// Premultiplied grey and alpha per pixel; pixels = logical size * scale.
struct SKIN_CANVAS {
    int width;
    int height;
    float scale;
    std::vector<float> grey;
    std::vector<float> alpha;
};

void Canvas_Init(SKIN_CANVAS* canvas, int logicalWidth, int logicalHeight, int scale);
// Paints the shader over the shape, source over what is there.
void Canvas_Paint(SKIN_CANVAS* canvas, const SKIN_SHAPE& shape, const SKIN_SHADER& shader);
void Canvas_Fill(SKIN_CANVAS* canvas, const SKIN_SHAPE& shape, float grey, float alpha);
// Straight 8-bit RGBA rows (grey in all three channels), for the PNG writer.
std::vector<unsigned char> Canvas_ToRgba(const SKIN_CANVAS* canvas);

// Shapes.
SKIN_SHAPE Shape_Rect(float x0, float y0, float x1, float y1);
SKIN_SHAPE Shape_RoundRect(float x0, float y0, float x1, float y1, float radius);
SKIN_SHAPE Shape_Circle(float cx, float cy, float r);
SKIN_SHAPE Shape_Ring(float cx, float cy, float r, float width);
// A ring between the angles a0 and a1 (radians, y down, a0 < a1).
SKIN_SHAPE Shape_Arc(float cx, float cy, float r, float width, float a0, float a1);
// A stroke along the points with round ends and joins.
SKIN_SHAPE Shape_Stroke(std::vector<SKIN_POINT> points, float width);
// A polygon filled by the even-odd rule.
SKIN_SHAPE Shape_Polygon(std::vector<SKIN_POINT> points);
SKIN_SHAPE Shape_Union(SKIN_SHAPE a, SKIN_SHAPE b);
SKIN_SHAPE Shape_Minus(SKIN_SHAPE a, SKIN_SHAPE b);
// The shape drawn with x -> w - x and/or y -> h - y.
SKIN_SHAPE Shape_Mirror(SKIN_SHAPE a, float w, float h, bool mirrorX, bool mirrorY);
