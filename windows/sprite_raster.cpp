// Two anti-aliased rasterisers that draw straight through the driver: an
// ellipse filler and a span-buffer polygon filler.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/mem.h"
#include "foundation/math_tables.h"
#include "windows/sprite.h"

// Colour at coverage i of 31: with a blend mode the alpha fades, otherwise
// the channels darken toward black.
static COLOR RampEntry(COLOR color, i32 i)
{
    if (color & COLOR_BLEND_MASK) {
        u32 a = (color & COLOR_ALPHA_MASK) >> 24;
        return (color & ~COLOR_ALPHA_MASK) | (((a * u32(i) / 31) << 24) & COLOR_ALPHA_MASK);
    }
    u32 r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    return (color & 0xFF000000u) | ((r * u32(i) / 31) << 16) | ((g * u32(i) / 31) << 8) | (b * u32(i) / 31);
}

void Gfx_FillEllipseAA(GFX_DRIVER* gfx, int x, int y, int width, int height, COLOR color)
{
    if (!gfx || width <= 0 || height <= 0 || !gfx->FillRect || !gfx->PutPixel) return;
    COLOR ramp[32];
    for (i32 i = 0; i < 32; i++) ramp[i] = RampEntry(color, i);
    const GFXRECT& clip = gfx->context.scissor;
    i64 clipLeft = clip.x, clipRight = i64(clip.x) + clip.width; // right edge exclusive
    i64 firstRow = y > clip.y ? 0 : i64(clip.y) - y;
    i64 endRow = std::min<i64>(height, i64(clip.y) + clip.height - y);
    // Centre in 1/32 pixel.
    i64 centre = i64(x) * 32 + i64(width) * 16;
    for (i64 row = firstRow; row < endRow; row++) {
        i64 index = row * 4096 / height;
        i64 half = i64(Math_CircleTable[index]) * width / 256; // 1/32 pixel
        i64 left = centre - half, right = centre + half;
        i64 solidFrom = (left + 31) >> 5, solidTo = right >> 5; // full pixels [from, to)
        i32 py = i32(y + row);
        i64 from = std::max(solidFrom, clipLeft), to = std::min(solidTo, clipRight);
        if (to > from) gfx->FillRect(i32(from), py, i32(to - from), 1, ramp[31]);
        // The partly covered pixel at each end.
        i64 leftPixel = left >> 5, rightPixel = right >> 5;
        i32 leftCover = i32(32 - (left & 31)), rightCover = i32(right & 31);
        if (leftPixel == rightPixel) {
            leftCover = i32(right - left);
            rightCover = 0;
        }
        if ((left & 31) && leftCover > 0 && leftPixel >= clipLeft && leftPixel < clipRight)
            gfx->PutPixel(i32(leftPixel), py, ramp[std::min(leftCover, 31)]);
        if (rightCover > 0 && rightPixel != leftPixel && rightPixel >= clipLeft && rightPixel < clipRight)
            gfx->PutPixel(i32(rightPixel), py, ramp[std::min(rightCover, 31)]);
    }
}

void Raster_AddSpanPixel(RASTERSTATE* state, i32 x, i32 y, i32 coverage)
{
    if (!state || y < 0 || y >= RASTER_MAX_ROWS) return;
    RASTERSPAN* last = state->tails[y];
    if (last && x == last->x + last->count) {
        last->count++;
    } else {
        if (state->used >= RASTER_MAX_SPANS) return;
        RASTERSPAN* span = &state->pool[state->used++];
        *span = {x, 1, nullptr};
        if (last)
            last->next = span;
        else
            state->rows[y] = span;
        state->tails[y] = span;
    }
    i32 entry = coverage < 8 ? 0 : std::min(coverage / 8, 32);
    if (y > state->splitRow) entry = 32 - entry;
    if (Gfx_Driver.PutPixel) Gfx_Driver.PutPixel(x + state->offsetX, y + state->offsetY, state->ramp[entry]);
}

// Whether the fill covers column x of a row: the row lies between the edge
// traced in that column and the split row.
static bool Inside(const RASTERSTATE* s, i32 x, i32 row)
{
    if (x < 0 || x >= RASTER_MAX_ROWS) return false;
    i32 edge = s->edge[x];
    return row <= s->splitRow ? row > edge : row < edge;
}

// Fills columns [from, to) of a row, one rectangle per stretch of equal fill.
static void FillRun(const RASTERSTATE* s, i32 row, i32 from, i32 to)
{
    if (!Gfx_Driver.FillRect) return;
    while (from < to) {
        bool inside = Inside(s, from, row);
        i32 end = from + 1;
        while (end < to && Inside(s, end, row) == inside) end++;
        Gfx_Driver.FillRect(from + s->offsetX, row + s->offsetY, end - from, 1, s->ramp[inside ? 32 : 0]);
        from = end;
    }
}

void Raster_FillSpans(RASTERSTATE* state)
{
    if (!state) return;
    i32 rows = std::min<i32>(state->rowCount, RASTER_MAX_ROWS);
    for (i32 row = 0; row < rows; row++) {
        i32 x = 0;
        for (const RASTERSPAN* span = state->rows[row]; span; span = span->next) {
            if (span->x > x) FillRun(state, row, x, std::min(span->x, state->width));
            x = std::max(x, span->x + span->count);
        }
        if (x < state->width) FillRun(state, row, x, state->width);
    }
}

static COLOR Mix(COLOR a, COLOR b, i32 i)
{
    COLOR out = 0;
    for (i32 shift = 0; shift < 32; shift += 8) {
        i32 ca = i32((a >> shift) & 0xFF), cb = i32((b >> shift) & 0xFF);
        out |= u32(ca + (cb - ca) * i / 32) << shift;
    }
    return out;
}

void Raster_FillPolygon(GFX_DRIVER* gfx, i32 offsetX, i32 offsetY, i32 width, i32 height, const float* points,
                        i32 count, COLOR fill, COLOR edge)
{
    if (!points || count < 2 || width <= 0 || height <= 0) return;
    RASTERSTATE* s = static_cast<RASTERSTATE*>(Sys_Calloc(1, sizeof(RASTERSTATE)));
    if (!s) return;
    s->offsetX = offsetX;
    s->offsetY = offsetY;
    s->width = std::min<i32>(width, RASTER_MAX_ROWS);
    s->rowCount = std::min<i32>(height, RASTER_MAX_ROWS);
    s->splitRow = s->rowCount / 2;
    for (i32 i = 0; i <= 32; i++) s->ramp[i] = Mix(edge, fill, i);
    for (i32 c = 0; c < RASTER_MAX_ROWS; c++) s->edge[c] = s->splitRow;
    // Each segment is sampled at the centre of every column it crosses, in
    // 1/32 pixel; the pixel holding the edge gets the coverage of the part of
    // it on the fill side.
    for (i32 k = 0; k + 1 < count; k++) {
        float x0 = points[2 * k], y0 = points[2 * k + 1], x1 = points[2 * k + 2], y1 = points[2 * k + 3];
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        i32 first = std::max<i32>(0, i32(std::ceil(std::max(x0 - 0.5f, -1.0f))));
        i32 last = std::min<i32>(s->width - 1, i32(std::floor(std::min(x1 - 0.5f, 4096.0f))));
        for (i32 c = first; c <= last; c++) {
            float t = x1 > x0 ? (float(c) + 0.5f - x0) / (x1 - x0) : 0.0f;
            float yy = std::fmin(std::fmax((y0 + (y1 - y0) * t) * 32.0f, 0.0f), float(s->rowCount * 32 - 1));
            i32 fixed = i32(yy), row = fixed >> 5, frac = fixed & 31;
            s->edge[c] = row;
            i32 cover = row <= s->splitRow ? (32 - frac) * 8 : (frac + 1) * 8;
            Raster_AddSpanPixel(s, c, row, std::min(cover, 255));
        }
    }
    Raster_FillSpans(s);
    Sys_Free(s);
}
