// Rectangle helpers shared by the render pass files.
#pragma once

#include <algorithm>
#include <cmath>

#include "render/resources/resource_manager.h"
#include "windows/render_pass.h"
#include "windows/window.h"

namespace render_detail {

inline GFXRECT Intersect(GFXRECT a, GFXRECT b)
{
    i64 left = std::max<i64>(a.x, b.x), top = std::max<i64>(a.y, b.y);
    i64 right = std::min<i64>(i64(a.x) + a.width, i64(b.x) + b.width);
    i64 bottom = std::min<i64>(i64(a.y) + a.height, i64(b.y) + b.height);
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

inline bool IsEmpty(const GFXRECT& r) { return r.width < 1 || r.height < 1; }

// The smallest rectangle holding both; an empty one adds nothing.
inline GFXRECT Union(GFXRECT a, GFXRECT b)
{
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    i64 left = std::min<i64>(a.x, b.x), top = std::min<i64>(a.y, b.y);
    i64 right = std::max<i64>(i64(a.x) + a.width, i64(b.x) + b.width);
    i64 bottom = std::max<i64>(i64(a.y) + a.height, i64(b.y) + b.height);
    return {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

inline float TargetScale(const RENDERTARGET& t) { return t.scale > 0 ? t.scale : 1.0f; }

// Rectangle (x, y, w, h) in a window's unscaled screen units, in target
// coordinates: left and top rounded down, right and bottom rounded up.
inline GFXRECT ToTarget(const WINDOW* w, double x, double y, double width, double height, const RENDERTARGET& t)
{
    double s = w->scale, ts = TargetScale(t);
    double left = std::floor((x * s + w->screenOffsetX - t.originX) / ts);
    double top = std::floor((y * s + w->screenOffsetY - t.originY) / ts);
    double right = std::ceil(((x + width) * s + w->screenOffsetX - t.originX) / ts);
    double bottom = std::ceil(((y + height) * s + w->screenOffsetY - t.originY) / ts);
    return {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

inline GFXRECT WindowTargetRect(const WINDOW* w, const RENDERTARGET& t)
{
    return ToTarget(w, w->screenX, w->screenY, w->rect.width, w->rect.height, t);
}

inline GFXRECT ClientTargetRect(const WINDOW* w, const RENDERTARGET& t)
{
    return ToTarget(w, double(w->screenX) + w->clientRect.x, double(w->screenY) + w->clientRect.y, w->clientRect.width,
                    w->clientRect.height, t);
}

// A target rectangle mapped back through a view transform (logical =
// (target - offset) / scale), rounded outwards.
inline GFXRECT FromTarget(GFXRECT r, double viewScale, double offsetX, double offsetY)
{
    double left = std::floor((r.x - offsetX) / viewScale);
    double top = std::floor((r.y - offsetY) / viewScale);
    double right = std::ceil((double(r.x) + r.width - offsetX) / viewScale);
    double bottom = std::ceil((double(r.y) + r.height - offsetY) / viewScale);
    return {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

inline bool StillChild(const WINDOW* child, const WINDOW* parent)
{
    return Window_IsWindow(parent) && Window_IsWindow(child) && child->owner == parent;
}

// A window whose content is zoomed and shown through an offscreen layer.
inline bool ZoomedLayer(const WINDOW* w) { return w->layerOn && w->zoom > 0 && std::fabs(w->zoom - 1.0f) > 0.0001f; }

// The resource scale level at which layers are rendered (never below 0).
inline int CurrentScaleLevel()
{
    i32 level = 0;
    Resource_GetOption(&Resource_Manager, 0, &level);
    return level < 0 ? 0 : level;
}

} // namespace render_detail
