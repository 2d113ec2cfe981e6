// Bitmap entries as images, and placing an image in a rectangle.
#include <algorithm>

#include "render/gfx.h"
#include "render/resources/image_resource.h"
#include "render/resources/resource_manager.h"

namespace zvOskelBridge {

AutoManagedBitmap::AutoManagedBitmap(RESOURCE_ENTRY* resource) : m_resource(resource)
{
    // Each holder owns one reference, taken here and given back in the destructor.
    if (m_resource) Resource_AddRef(&Resource_Manager, m_resource);
}

AutoManagedBitmap::AutoManagedBitmap(const AutoManagedBitmap& other) : ImageResource(), m_resource(other.m_resource)
{
    if (m_resource) Resource_AddRef(&Resource_Manager, m_resource);
}

AutoManagedBitmap& AutoManagedBitmap::operator=(const AutoManagedBitmap& other)
{
    // Without this check, releasing the old entry first could free the entry that is about to be
    // kept.
    if (this == &other) return *this;
    if (m_resource) Resource_Release(&Resource_Manager, m_resource);
    m_resource = other.m_resource;
    if (m_resource) Resource_AddRef(&Resource_Manager, m_resource);
    return *this;
}

AutoManagedBitmap::~AutoManagedBitmap()
{
    if (m_resource) Resource_Release(&Resource_Manager, m_resource);
}

Size AutoManagedBitmap::size() const
{
    const BITMAP* b = m_resource ? static_cast<const BITMAP*>(m_resource->data) : nullptr;
    if (!b) return {0, 0};
    // Sizes are in points: a 64 x 32 pixel bitmap with scale shift 1 reports 32 x 16.
    return {b->width >> b->scaleShift, b->height >> b->scaleShift};
}

void AutoManagedBitmap::draw(i32 x, i32 y, i32 width, i32 height, COLOR tint) const
{
    if (!m_resource) return;
    // A bitmap that failed to load is passed as null; the driver draws nothing then.
    BITMAP* b = static_cast<BITMAP*>(m_resource->data);
    Size s = size();
    // An exact size draws unscaled; any other size uses the smooth scaled call. A driver lacking
    // the needed function draws nothing.
    if (width == s.width && height == s.height) {
        if (Gfx_Driver.DrawBitmap) Gfx_Driver.DrawBitmap(x, y, b, tint, 0);
    } else if (Gfx_Driver.DrawBitmapScaled) {
        Gfx_Driver.DrawBitmapScaled(x, y, b, width, height, tint, GFX_SMOOTH);
    }
}

void drawImageFitted(const ImagePlacement& p, i32 dx, i32 dy)
{
    if (p.shown != 1 || !p.image) return;
    Size s = p.image->size();
    // An empty image would divide by zero below.
    if (!s.width || !s.height) return;
    i32 x = p.x + dx, y = p.y + dy, W = p.width, H = p.height;
    if (p.fitMode == IMAGE_FIT_STRETCH) {
        p.image->draw(x, y, W, H, p.tint);
        return;
    }
    if (p.fitMode != IMAGE_FIT_INSIDE && p.fitMode != IMAGE_FIT_FILL) return;
    float sx = float(W) / float(s.width), sy = float(H) / float(s.height);
    // Inside takes the smaller ratio and fill the larger. A 100 x 50 image in 200 x 200 gives sx =
    // 2 and sy = 4, so inside draws 200 x 100 at y + 50, and fill draws 400 x 200 at x - 100,
    // centred and overflowing.
    float k = p.fitMode == IMAGE_FIT_INSIDE ? std::min(sx, sy) : std::max(sx, sy);
    i32 w = i32(float(s.width) * k), h = i32(float(s.height) * k);
    p.image->draw(x + (W - w) / 2, y + (H - h) / 2, w, h, p.tint);
}

} // namespace zvOskelBridge
