// Fan fills of sub-paths through growing staging buffers.
#include "foundation/mem.h"
#include "objects/canvas/canvas_fill.h"

constexpr i32 CANVAS_STAGING_INITIAL = 1024;

namespace {
struct Staging {
    CanvasPoint initialPoints[CANVAS_STAGING_INITIAL];
    CanvasPoint initialTexCoords[CANVAS_STAGING_INITIAL];
    CanvasPoint* points = initialPoints;
    CanvasPoint* texCoords = initialTexCoords;
    i32 capacity = CANVAS_STAGING_INITIAL;
    ~Staging()
    {
        if (points != initialPoints) Sys_Free(points);
        if (texCoords != initialTexCoords) Sys_Free(texCoords);
    }
};
Staging s_staging;
} // namespace

bool CanvasStaging_Reserve(i32 n)
{
    Staging& s = s_staging;
    if (n <= s.capacity) return true;
    if (n > CANVAS_PATH_MAX_POINTS) return false;
    // Grown by half again at least, so a run of slowly longer sub-paths does not reallocate each time.
    i32 target = s.capacity + s.capacity / 2;
    if (target < n || target > CANVAS_PATH_MAX_POINTS) target = n;
    auto* points = static_cast<CanvasPoint*>(Sys_Malloc(sizeof(CanvasPoint) * size_t(target)));
    auto* texCoords = static_cast<CanvasPoint*>(Sys_Malloc(sizeof(CanvasPoint) * size_t(target)));
    if (!points || !texCoords) {
        Sys_Free(points);
        Sys_Free(texCoords);
        return false;
    }
    if (s.points != s.initialPoints) Sys_Free(s.points);
    if (s.texCoords != s.initialTexCoords) Sys_Free(s.texCoords);
    s.points = points;
    s.texCoords = texCoords;
    s.capacity = target;
    return true;
}

i32 CanvasStaging_Capacity() { return s_staging.capacity; }

static const float* Floats(const CanvasPoint* p) { return &p->x; }

bool CanvasFill_Fans(const CanvasSubPath* sub, bool withTexCoords, CANVAS_FAN_FN draw, void* context)
{
    i32 count = sub->count;
    if (count < 3) return true;
    if (!CanvasStaging_Reserve(count)) return false;
    CanvasPoint* pts = s_staging.points;
    CanvasPoint* tex = withTexCoords ? s_staging.texCoords : nullptr;
    Sys_Memcpy(pts, sub->points, sizeof(CanvasPoint) * size_t(count));
    if (tex) Sys_Memcpy(tex, sub->points, sizeof(CanvasPoint) * size_t(count));
    i32 first = count < CANVAS_FAN_MAX_POINTS ? count : CANVAS_FAN_MAX_POINTS;
    draw(context, Floats(pts), tex ? Floats(tex) : nullptr, first);
    // Each further fan: the first point, then the last point of the fan
    // before and up to CANVAS_FAN_MAX_POINTS - 2 new ones. The first point is
    // written over the slot before the fan's start, which was already drawn.
    CanvasPoint p0 = pts[0];
    for (i32 next = first - 1; next < count - 1;) {
        i32 n = count - next;
        if (n > CANVAS_FAN_MAX_POINTS - 1) n = CANVAS_FAN_MAX_POINTS - 1;
        pts[next - 1] = p0;
        if (tex) tex[next - 1] = p0;
        draw(context, Floats(pts + next - 1), tex ? Floats(tex + next - 1) : nullptr, n + 1);
        next += n - 1;
    }
    return true;
}

namespace {
struct FillContext {
    const CANVAS_PAINTER* painter;
    COLOR color;
};
} // namespace

static void FillFan(void* context, const float* points, const float*, i32 count)
{
    auto* f = static_cast<FillContext*>(context);
    f->painter->fillPolygon(f->painter->driver, count, points, f->color);
}

void CanvasFill_Path(const CANVAS_PAINTER* painter, const CanvasPath* path, COLOR color)
{
    if (!painter || !painter->fillPolygon) return;
    FillContext f = {painter, color};
    for (const CanvasSubPath* sub = path->subPaths.first; sub; sub = sub->next)
        CanvasFill_Fans(sub, false, FillFan, &f);
}
