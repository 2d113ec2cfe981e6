// Hit regions and the canvas's lists of them.
#include <new>

#include "objects/canvas/canvas_hit_region.h"

// The largest finite float. The bounding box starts inverted from it, so a path with no points
// leaves min above max and the box test rejects every point.
constexpr float CANVAS_FLOAT_MAX = 3.4028235e38f;

CanvasHitRegion* CanvasHitRegion_New(CanvasSubPathPool* pool)
{
    // The nothrow forms return null instead of throwing. The path is made second, and the record
    // is deleted if that fails, so a half-built record is never returned.
    CanvasHitRegion* region = new (std::nothrow) CanvasHitRegion;
    if (!region) return nullptr;
    region->path = new (std::nothrow) CanvasPath(pool);
    if (!region->path) {
        delete region;
        return nullptr;
    }
    CanvasMatrix_Identity(&region->inverse);
    return region;
}

void CanvasHitRegion_Delete(CanvasHitRegion* region)
{
    if (!region) return;
    delete region->path;
    delete region;
}

void CanvasHitRegion_UpdateBounds(CanvasHitRegion* region)
{
    float minX = CANVAS_FLOAT_MAX, minY = CANVAS_FLOAT_MAX, maxX = -CANVAS_FLOAT_MAX, maxY = -CANVAS_FLOAT_MAX;
    if (region->path)
        for (const CanvasSubPath* sub = region->path->subPaths.first; sub; sub = sub->next)
            for (i32 i = 0; i < sub->count; i++) {
                const CanvasPoint& p = sub->points[i];
                if (p.x < minX) minX = p.x;
                if (p.x > maxX) maxX = p.x;
                if (p.y < minY) minY = p.y;
                if (p.y > maxY) maxY = p.y;
            }
    region->minX = minX;
    region->minY = minY;
    region->maxX = maxX;
    region->maxY = maxY;
}

bool CanvasHitRegion_Contains(const CanvasHitRegion* region, float x, float y)
{
    if (!region->path) return false;
    float px, py;
    CanvasMatrix_Map(&region->inverse, x, y, &px, &py);
    // The test is written as a negated conjunction so that a NaN coordinate fails it and the
    // function returns false. An inverse that could not be computed maps every point to NaN.
    if (!(px >= region->minX && px <= region->maxX && py >= region->minY && py <= region->maxY)) return false;
    // The cheap box test comes first, so the full point-in-path test runs only for points near the
    // path.
    return CanvasPath_ContainsPoint(region->path, px, py);
}

int CanvasHitRegions_Add(CanvasHitRegionList* active, CanvasHitRegionList* freeList, CanvasSubPathPool* pool, i32 id,
                         const CanvasPath* path, const CanvasMatrix* transform)
{
    // Find returns 0 to mean "no region", so a region with id 0 could never be told apart from a
    // miss.
    if (id == 0) return 0;
    CanvasHitRegion* region = active->first;
    while (region && region->id != id) region = region->next;
    if (!region) {
        // The cap is checked only when a new id is added. Updating an id that already exists still
        // works when the canvas is full.
        if (active->count >= CANVAS_MAX_HIT_REGIONS) return 0;
        // A cleared record is reused before a new one is made, so its path object and pool link
        // are kept.
        region = freeList->first;
        if (region)
            List_UnlinkNode<CanvasHitRegionList, CanvasHitRegion>(region);
        else if (!(region = CanvasHitRegion_New(pool)))
            return 0;
        region->id = id;
        List_Append<CanvasHitRegionList, CanvasHitRegion>(active, region);
    }
    // CanvasPath_Copy empties the old path first, so re-adding an id replaces its shape instead of
    // adding to it.
    CanvasPath_Copy(region->path, path);
    // A transform without an inverse gives a NaN inverse, so the region then contains no point at
    // all.
    CanvasMatrix_Invert(&region->inverse, transform);
    // The box is in path coordinates, the same space Contains compares in after mapping through
    // the inverse.
    CanvasHitRegion_UpdateBounds(region);
    return 1;
}

i32 CanvasHitRegions_Find(const CanvasHitRegionList* active, float x, float y)
{
    // The search starts at the head, so the region added earliest wins wherever regions overlap.
    for (const CanvasHitRegion* region = active->first; region; region = region->next)
        if (CanvasHitRegion_Contains(region, x, y)) return region->id;
    return 0;
}

void CanvasHitRegions_Clear(CanvasHitRegionList* active, CanvasHitRegionList* freeList)
{
    while (CanvasHitRegion* region = active->first) {
        List_UnlinkNode<CanvasHitRegionList, CanvasHitRegion>(region);
        // Clearing the path returns its sub-paths to the pool. The path object itself stays with
        // the record for later reuse.
        if (region->path) CanvasPath_Clear(region->path);
        List_Append<CanvasHitRegionList, CanvasHitRegion>(freeList, region);
    }
}

u32 CanvasHitRegions_FillFree(CanvasHitRegionList* freeList, CanvasSubPathPool* pool, u32 n)
{
    u32 made = 0;
    for (; made < n; made++) {
        CanvasHitRegion* region = CanvasHitRegion_New(pool);
        // Stops at the first failed allocation; the caller learns from the return value how many
        // records were made.
        if (!region) break;
        List_Append<CanvasHitRegionList, CanvasHitRegion>(freeList, region);
    }
    return made;
}

void CanvasHitRegions_FreeAll(CanvasHitRegionList* regions)
{
    while (CanvasHitRegion* region = regions->first) {
        List_UnlinkNode<CanvasHitRegionList, CanvasHitRegion>(region);
        CanvasHitRegion_Delete(region);
    }
}
