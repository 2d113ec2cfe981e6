// Procedural sprite bitmaps: one quarter of a round shape (a disc, a Gaussian
// glow ring, a ring, an outlined circle) generated at any size and display
// density, so that round controls stay sharp. The shape's centre is the
// bitmap's bottom-right corner; users draw the quarter four times, mirrored.
// Also two older anti-aliased rasterisers that draw through the driver.
#pragma once

#include "render/gfx.h"

// Every maker returns one tracked block (tag 0, free it with Mem_Free(bitmap, 0)):
// a BITMAP header of format 0x8888 followed by N x N grey pixels, where
// N = (size / 2) << shift, limited to what the 16-bit width and height can
// hold. Null when the allocation fails or the pixels would not fit in one
// block. Flags count by bit 0 only; shape measures are in logical pixels.
BITMAP* Gfx_MakeDiscBitmap(GFXCONTEXT* context, int size, int level, int shaded, int antiAliased, int shift,
                           float radius);
BITMAP* Gfx_MakeGlowBitmap(GFXCONTEXT* context, int size, int insideOpaque, int outsideOpaque, int shift, float radius);
BITMAP* Gfx_MakeRingBitmap(GFXCONTEXT* context, int size, int insideOpaque, int outsideOpaque, int antiAliased,
                           int shift, float radius, float width);
BITMAP* Gfx_MakeCircleBitmap(GFXCONTEXT* context, int size, int outsideOpaque, int antiAliased, int shift, float radius,
                             float width, float level);

// Fills the ellipse inscribed in the rectangle with anti-aliased ends, rows
// and columns limited to the drawing state's scissor rectangle.
void Gfx_FillEllipseAA(GFX_DRIVER* gfx, int x, int y, int width, int height, COLOR color);

// Span buffer of the polygon filler: per row a list of the edge pixels plotted
// so far, from a fixed pool.
enum : i32 {
    RASTER_MAX_ROWS = 1024,
    RASTER_MAX_SPANS = 4096,
};

struct RASTERSPAN {
    i32 x;
    i32 count;
    RASTERSPAN* next;
};

struct RASTERSTATE {
    RASTERSPAN* rows[RASTER_MAX_ROWS]; // first span of each row
    RASTERSPAN* tails[RASTER_MAX_ROWS];
    RASTERSPAN pool[RASTER_MAX_SPANS];
    i32 used;    // spans taken from the pool
    i32 offsetX; // added to every plotted position
    i32 offsetY;
    i32 width;                 // columns 0 .. width - 1
    i32 rowCount;              // rows 0 .. rowCount - 1
    i32 splitRow;              // rows up to it fill downwards, rows below it upwards
    i32 edge[RASTER_MAX_ROWS]; // per column: row of the traced edge
    COLOR ramp[33];            // entry 0 the edge colour .. entry 32 the fill colour
};

// Plots an edge pixel (coverage 0..255) and records it; rows from 1024 up and
// pixels beyond the span pool are dropped.
void Raster_AddSpanPixel(RASTERSTATE* state, i32 x, i32 y, i32 coverage);
// Fills every row between its spans and after the last span to the width.
void Raster_FillSpans(RASTERSTATE* state);
// Traces a polygon (count points as x, y float pairs, relative to the
// offsets) between its edge and the split row halfway down the area.
void Raster_FillPolygon(GFX_DRIVER* gfx, i32 offsetX, i32 offsetY, i32 width, i32 height, const float* points,
                        i32 count, COLOR fill, COLOR edge);
