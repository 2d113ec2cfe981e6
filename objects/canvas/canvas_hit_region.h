// Hit regions: scripted areas of a canvas, each a copy of a path with the
// inverse of the transform it was added under, so that a touch in canvas
// pixels can be tested in the path's own coordinates. A canvas keeps the
// regions in the order they were added (the first one containing a point
// wins) and a list of cleared records for reuse.
//
// A canvas holds at most CANVAS_MAX_HIT_REGIONS regions: each one keeps a copy
// of a path, and a script adding regions under new ids in a loop would
// otherwise take all memory.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "objects/canvas/canvas_matrix.h"
#include "objects/canvas/canvas_path.h"

constexpr u32 CANVAS_MAX_HIT_REGIONS = 256;

struct CanvasHitRegion;
struct CanvasHitRegionList : list<CanvasHitRegionList, CanvasHitRegion> {};

struct CanvasHitRegion : element<CanvasHitRegionList, CanvasHitRegion> {
    i32 id = 0;
    CanvasPath* path = nullptr; // owned; on the canvas's sub-path pool
    CanvasMatrix inverse;       // canvas pixels -> path coordinates
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// A record with its own empty path on pool, identity inverse and a zero box;
// null when memory is exhausted.
CanvasHitRegion* CanvasHitRegion_New(CanvasSubPathPool* pool);
// Frees the record and its path (the record must be in no list). The path's
// sub-paths go back to its pool, which must still exist.
void CanvasHitRegion_Delete(CanvasHitRegion* region);
// The box over every point of the path; an empty path gives an inverted box
// (3.4028235e38 .. -3.4028235e38) that nothing hits.
void CanvasHitRegion_UpdateBounds(CanvasHitRegion* region);
// Whether the canvas point (x, y) lies in the region: mapped through the
// inverse transform, inside the box, then the point-in-path test.
bool CanvasHitRegion_Contains(const CanvasHitRegion* region, float x, float y);

// canvas_addHitRegion: id 0 does nothing. The region with this id is updated
// in place, else a free record (or a new one) is appended with the id; its
// path becomes a copy of path and its inverse transform the inverse of
// transform. Returns 0 when nothing was added: id 0, no record could be made,
// or the canvas already holds CANVAS_MAX_HIT_REGIONS regions.
int CanvasHitRegions_Add(CanvasHitRegionList* active, CanvasHitRegionList* freeList, CanvasSubPathPool* pool, i32 id,
                         const CanvasPath* path, const CanvasMatrix* transform);
// The id of the first region from the head containing (x, y); 0 for none.
i32 CanvasHitRegions_Find(const CanvasHitRegionList* active, float x, float y);
// canvas_clear: every region's path emptied, the record moved to the free list.
void CanvasHitRegions_Clear(CanvasHitRegionList* active, CanvasHitRegionList* freeList);
// Puts n new records on pool into the free list; returns how many it made.
u32 CanvasHitRegions_FillFree(CanvasHitRegionList* freeList, CanvasSubPathPool* pool, u32 n);
// Frees every record of the list with its path, unlinking each before it
// goes, so that a record is freed exactly once and the list ends empty.
void CanvasHitRegions_FreeAll(CanvasHitRegionList* regions);
