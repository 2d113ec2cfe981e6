// Filling canvas paths: each sub-path of three points or more is painted on
// its own as a triangle fan from its first point, in list order (a concave
// sub-path paints what its fan covers; overlapping sub-paths paint twice).
//
// Polygons go through the painter's polygon fill, which takes at most
// CANVAS_FAN_MAX_POINTS points: a longer sub-path is drawn as several fans
// that share its first point, each starting on the last point of the one
// before, which covers exactly the triangles of the whole fan.
//
// Wiring: the canvas passes {Mac_FillPolygon, the drawing driver} (the host's
// fan fill); tests pass a recorder.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "objects/canvas/canvas_path.h"
#include "render/gfx.h"

constexpr i32 CANVAS_FAN_MAX_POINTS = 2048;

// Fills a triangle fan from points[0] (count pairs of floats) in one colour.
typedef void (*CANVAS_FILL_POLYGON)(GFX_DRIVER* driver, i32 count, const float* points, COLOR color);

struct CANVAS_PAINTER {
    CANVAS_FILL_POLYGON fillPolygon;
    GFX_DRIVER* driver;
};

// The staging buffers into which a sub-path is copied for drawing: points
// and, for the CPU-rendered gradient, texture coordinates. They start at 1024
// points and grow to the largest sub-path drawn so far (at most
// CANVAS_PATH_MAX_POINTS); they are never shrunk, so drawing allocates only
// when a longer sub-path than ever before comes along.
// Makes both hold at least n points; false (buffers unchanged) when they cannot.
bool CanvasStaging_Reserve(i32 n);
i32 CanvasStaging_Capacity();

// One fan of at most CANVAS_FAN_MAX_POINTS points; texCoords is null unless asked for.
typedef void (*CANVAS_FAN_FN)(void* context, const float* points, const float* texCoords, i32 count);

// Copies the sub-path into the staging buffers (texture coordinates too when
// withTexCoords) and hands its fans to draw. Nothing for fewer than 3 points;
// false when the staging buffers cannot hold the sub-path (nothing drawn).
bool CanvasFill_Fans(const CanvasSubPath* sub, bool withTexCoords, CANVAS_FAN_FN draw, void* context);
// Fills every sub-path of three points or more in one colour.
void CanvasFill_Path(const CANVAS_PAINTER* painter, const CanvasPath* path, COLOR color);
