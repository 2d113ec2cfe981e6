// Pictures shown by views: an abstract image that knows its size in points and
// draws itself into a rectangle with a tint; the one kind wraps a bitmap entry
// of the resource manager and holds a reference on it while it lives.
#pragma once

#include <memory>

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "render/bridge/font_metrics.h"

struct RESOURCE_ENTRY;

namespace zvOskelBridge {

class ImageResource {
public:
    virtual ~ImageResource() = default;
    virtual Size size() const = 0;
    virtual void draw(i32 x, i32 y, i32 width, i32 height, COLOR tint) const = 0;
};

// Keeps the bitmap loaded (and reloaded on skin or scale changes) while it lives.
class AutoManagedBitmap : public ImageResource {
public:
    explicit AutoManagedBitmap(RESOURCE_ENTRY* resource = nullptr);
    AutoManagedBitmap(const AutoManagedBitmap& other);
    AutoManagedBitmap& operator=(const AutoManagedBitmap& other);
    ~AutoManagedBitmap() override;
    // (0, 0) without a resource or a loaded bitmap; else the pixel size >> scale shift.
    Size size() const override;
    // Unscaled when the rectangle has the image's size, else scaled with smoothing.
    void draw(i32 x, i32 y, i32 width, i32 height, COLOR tint) const override;
    RESOURCE_ENTRY* resource() const { return m_resource; }

private:
    RESOURCE_ENTRY* m_resource;
};

enum : u32 {
    IMAGE_FIT_STRETCH = 0, // to the rectangle
    IMAGE_FIT_INSIDE = 1,  // keeping proportions, inside the rectangle
    IMAGE_FIT_FILL = 2,    // keeping proportions, covering the rectangle
};

struct ImagePlacement {
    u32 fitMode;
    u32 tint; // COLOR word
    i32 x, y, width, height;
    std::shared_ptr<ImageResource> image;
    u8 shown; // drawn only when 1
};

// Draws the placement's image at its rectangle moved by (dx, dy), by its fit mode.
void drawImageFitted(const ImagePlacement& placement, i32 dx, i32 dy);

} // namespace zvOskelBridge
