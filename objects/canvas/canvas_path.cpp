// Path and sub-path records, the sub-path pool and bounded buffer growth.
#include <new>

#include "foundation/mem.h"
#include "objects/canvas/canvas_path_local.h"

// Every call returns the same static record, so a caller must be done with it before the next call
// hands it out again.
CanvasPathCmd* Canvas_Parser_AllocPathCmd()
{
    static CanvasPathCmd GlobalCanvasPathCmd;
    return &GlobalCanvasPathCmd;
}

CanvasSubPath* CanvasSubPath_New(i32 capacity)
{
    // Capacities outside 1..CANVAS_PATH_MAX_POINTS give null, just like running out of memory.
    if (capacity < 1 || capacity > CANVAS_PATH_MAX_POINTS) return nullptr;
    CanvasSubPath* sub = new (std::nothrow) CanvasSubPath;
    if (!sub) return nullptr;
    sub->points = static_cast<CanvasPoint*>(Sys_Malloc(sizeof(CanvasPoint) * size_t(capacity)));
    if (!sub->points) {
        delete sub;
        return nullptr;
    }
    sub->capacity = capacity;
    return sub;
}

void CanvasSubPath_Delete(CanvasSubPath* sub)
{
    if (!sub) return;
    Sys_Free(sub->points);
    delete sub;
}

static bool Near(float a, float b)
{
    // The tolerance is 0.0001 on each axis, exclusive at both ends.
    float d = a - b;
    return d < 0.0001f && d > -0.0001f;
}

i32 CanvasSubPath_Close(CanvasSubPath* sub)
{
    // The sub-path is marked closed even when no point is dropped.
    sub->closed = 1;
    // Only four or more points are trimmed. Example: (0,0), (10,0), (10,10), (0,0.00005) ends up
    // with count 3 and the call returns 1. A three-point sub-path is never shortened.
    if (sub->count < 4) return 0;
    const CanvasPoint& first = sub->points[0];
    const CanvasPoint& last = sub->points[sub->count - 1];
    if (!Near(last.x, first.x) || !Near(last.y, first.y)) return 0;
    sub->count--;
    return 1;
}

int CanvasSubPath_Reserve(CanvasSubPath* sub, i32 n)
{
    // The buffer never shrinks here; a larger buffer receives only the count live points.
    if (n <= sub->capacity) return 1;
    if (n > CANVAS_PATH_MAX_POINTS) return 0;
    auto* points = static_cast<CanvasPoint*>(Sys_Malloc(sizeof(CanvasPoint) * size_t(n)));
    if (!points) return 0;
    if (sub->count > 0) Sys_Memcpy(points, sub->points, sizeof(CanvasPoint) * size_t(sub->count));
    Sys_Free(sub->points);
    sub->points = points;
    sub->capacity = n;
    return 1;
}

// Whether delta more points of buffer fit the pool's budget; when they do
// not, free records first give their grown buffers back (down to 128 points).
static bool PoolAllows(CanvasSubPathPool* pool, i64 delta)
{
    if (!pool) return true;
    // The loop ends once the budget fits or the free list runs out. Only records grown past the
    // initial capacity are shrunk.
    for (CanvasSubPath* s = pool->first; s && pool->reserved + delta > CANVAS_POOL_MAX_RESERVED; s = s->next) {
        if (s->capacity <= CANVAS_SUBPATH_INITIAL_CAPACITY) continue;
        auto* small = static_cast<CanvasPoint*>(Sys_Malloc(sizeof(CanvasPoint) * CANVAS_SUBPATH_INITIAL_CAPACITY));
        if (!small) break;
        // The first point is kept and count set to 1, the same state Fill gives pooled records.
        small[0] = s->count > 0 ? s->points[0] : CanvasPoint{0, 0};
        Sys_Free(s->points);
        s->points = small;
        s->count = 1;
        // reserved counts capacity in points. Example: a record of capacity 1024 gives back 1024 -
        // 128 = 896.
        pool->reserved -= s->capacity - CANVAS_SUBPATH_INITIAL_CAPACITY;
        s->capacity = CANVAS_SUBPATH_INITIAL_CAPACITY;
    }
    // This is still false when every free record is already at 128 and the budget would be
    // exceeded anyway.
    return pool->reserved + delta <= CANVAS_POOL_MAX_RESERVED;
}

// A new record of capacity 128, counted in the pool's buffers when there is one.
static CanvasSubPath* NewRecord(CanvasSubPathPool* pool)
{
    if (!PoolAllows(pool, CANVAS_SUBPATH_INITIAL_CAPACITY)) return nullptr;
    CanvasSubPath* sub = CanvasSubPath_New(CANVAS_SUBPATH_INITIAL_CAPACITY);
    // Added to reserved only after the allocation succeeded.
    if (sub && pool) pool->reserved += sub->capacity;
    return sub;
}

i32 CanvasSubPathPool_Fill(CanvasSubPathPool* pool, i32 n)
{
    i32 made = 0;
    for (; made < n; made++) {
        CanvasSubPath* sub = NewRecord(pool);
        if (!sub) break;
        sub->count = 1;
        sub->points[0] = {0, 0};
        List_Append<CanvasSubPathList, CanvasSubPath>(pool, sub);
    }
    return made;
}

void CanvasSubPathPool_Free(CanvasSubPathPool* pool)
{
    while (CanvasSubPath* sub = pool->first) {
        List_UnlinkNode<CanvasSubPathList, CanvasSubPath>(sub);
        pool->reserved -= sub->capacity;
        CanvasSubPath_Delete(sub);
    }
}

CanvasSubPath* CanvasSubPathPool_Take(CanvasSubPathPool* pool)
{
    // A taken record's capacity stays counted in reserved, because reserved covers records lent to
    // paths too. Only Free and shrinking subtract from it.
    if (CanvasSubPath* sub = pool->first) {
        List_UnlinkNode<CanvasSubPathList, CanvasSubPath>(sub);
        return sub;
    }
    return NewRecord(pool);
}

// Grows sub (of path) to n points within the pool's buffer budget.
static bool Grow(CanvasPath* path, CanvasSubPath* sub, i32 n)
{
    if (n <= sub->capacity) return true;
    // Only the growth is charged to the budget, computed in i64.
    if (!PoolAllows(path->pool, i64(n) - sub->capacity)) return false;
    i32 before = sub->capacity;
    if (!CanvasSubPath_Reserve(sub, n)) return false;
    // The budget is charged with the capacity actually reached.
    if (path->pool) path->pool->reserved += sub->capacity - before;
    return true;
}

// With a pool, the sub-paths go back to it here, so the pool must outlive the path.
CanvasPath::~CanvasPath() { CanvasPath_Clear(this); }

CanvasPath* CanvasPath_Create() { return new (std::nothrow) CanvasPath(nullptr); }

// Keeps the path's pointCount and the pool's shared pointsInUse moving together; clearing passes a
// negative delta.
void CanvasPath_Account(CanvasPath* path, i32 delta)
{
    path->pointCount += delta;
    if (path->pool) path->pool->pointsInUse += delta;
}

void CanvasPath_Clear(CanvasPath* path)
{
    // With a pool, records keep their buffers and return to its free list; without one, they are
    // freed.
    while (CanvasSubPath* sub = path->subPaths.first) {
        List_UnlinkNode<CanvasSubPathList, CanvasSubPath>(sub);
        if (path->pool)
            List_Append<CanvasSubPathList, CanvasSubPath>(path->pool, sub);
        else
            CanvasSubPath_Delete(sub);
    }
    // Removes exactly this path's points from the pool's in-use total.
    CanvasPath_Account(path, -path->pointCount);
}

// Whether n more points fit within the path's and its pool's bounds.
static bool WithinBounds(const CanvasPath* path, i32 n)
{
    // Written as a subtraction so that pointCount + n cannot overflow.
    if (n > CANVAS_PATH_MAX_POINTS - path->pointCount) return false;
    return !path->pool || n <= CANVAS_POOL_MAX_POINTS - path->pool->pointsInUse;
}

CanvasSubPath* CanvasPath_Current(const CanvasPath* path) { return path->subPaths.last; }

CanvasSubPath* CanvasPath_NewSubPath(CanvasPath* path, CanvasPoint point)
{
    // The starting point of each sub-path counts against the point bounds.
    if (path->subPaths.count >= u32(CANVAS_PATH_MAX_SUBPATHS) || !WithinBounds(path, 1)) return nullptr;
    CanvasSubPath* sub = path->pool ? CanvasSubPathPool_Take(path->pool) : NewRecord(nullptr);
    if (!sub) return nullptr;
    sub->points[0] = point;
    sub->count = 1;
    // Cleared because a pooled record keeps the closed flag from its last use.
    sub->closed = 0;
    List_Append<CanvasSubPathList, CanvasSubPath>(&path->subPaths, sub);
    CanvasPath_Account(path, 1);
    return sub;
}

bool CanvasPath_MakeRoom(CanvasPath* path, CanvasSubPath* sub, i32 n)
{
    if (!WithinBounds(path, n)) return false;
    // Example: capacity 128, count 128 and n = 1 give needed = 129 and doubled = 256. If 256 does
    // not fit the budget, the buffer grows to exactly 129.
    i32 needed = sub->count + n;
    if (needed <= sub->capacity) return true;
    // Above half the maximum, the capacity goes straight to the maximum instead of doubling past
    // it.
    i32 doubled = sub->capacity > CANVAS_PATH_MAX_POINTS / 2 ? CANVAS_PATH_MAX_POINTS : sub->capacity * 2;
    if (doubled > needed && Grow(path, sub, doubled)) return true;
    return Grow(path, sub, needed);
}

void CanvasPath_AppendPoint(CanvasPath* path, CanvasSubPath* sub, CanvasPoint p)
{
    // No check is made here; the caller must have had true from CanvasPath_MakeRoom for this
    // point.
    sub->points[sub->count++] = p;
    CanvasPath_Account(path, 1);
}

void CanvasPath_Copy(CanvasPath* dst, const CanvasPath* src)
{
    // Copying a path onto itself would clear the source before reading it.
    if (dst == src) return;
    CanvasPath_Clear(dst);
    for (const CanvasSubPath* s = src->subPaths.first; s; s = s->next) {
        if (s->count < 1) continue;
        CanvasSubPath* d = CanvasPath_NewSubPath(dst, s->points[0]);
        // Stops at the first sub-path that cannot be started; dst keeps what was already copied.
        if (!d) return;
        if (s->count > 1) {
            // When the remaining points do not fit, this sub-path keeps only its first point and
            // stays open, and copying goes on with the next sub-path.
            if (!WithinBounds(dst, s->count - 1) || !Grow(dst, d, s->count)) continue;
            // All count points are copied, including the first one already placed, so only count -
            // 1 are newly accounted.
            Sys_Memcpy(d->points, s->points, sizeof(CanvasPoint) * size_t(s->count));
            CanvasPath_Account(dst, s->count - 1);
            d->count = s->count;
        }
        d->closed = s->closed;
    }
}
