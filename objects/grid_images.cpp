// The grid classes' style images and header height.
#include "objects/grid_images.h"

#include "foundation/geometry.h"
#include "objects/object_class.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "runtime/engine.h"

// Treats a null name as empty. It returns early when the loaded name already matches and either an
// entry is held or the name is empty. A non-empty name whose load gave no entry is therefore
// requested again on every call.
static void GridImages_Load(const string* wanted, string* loaded, RESOURCE_ENTRY** image)
{
    const char* name = wanted->text ? wanted->text : "";
    if (loaded->Compare(name) == 0 && (*image || !*name)) return;
    loaded->Assign(name);
    // The old entry is released before the new request, so at most one entry per slot is held.
    if (*image) Resource_Release(&Resource_Manager, *image);
    *image = *name ? Resource_GetBitmap(&Resource_Manager, name) : nullptr;
}

void GridImages_Update(GRID_IMAGES* images, i32 style, const string* wantedOff, const string* wantedOn)
{
    if (style == 0) {
        // Style 0 also empties both loaded names, so a later style 1 or 2 loads both images
        // afresh.
        GridImages_Release(images);
        return;
    }
    GridImages_Load(wantedOff, &images->loadedOff, &images->off);
    GridImages_Load(wantedOn, &images->loadedOn, &images->on);
}

void GridImages_Release(GRID_IMAGES* images)
{
    if (images->off) Resource_Release(&Resource_Manager, images->off);
    if (images->on) Resource_Release(&Resource_Manager, images->on);
    images->off = images->on = nullptr;
    images->loadedOff.Assign("");
    images->loadedOn.Assign("");
}

BITMAP* GridImages_Bitmap(RESOURCE_ENTRY* entry)
{
    OBJECT_SKIN skin = {entry, 0, 0};
    BITMAP* bitmap = ObjectSkin_Bitmap(&skin);
    if (Bitmap_LogicalWidth(bitmap) <= 0 || Bitmap_LogicalHeight(bitmap) <= 0) return nullptr;
    return bitmap;
}

i32 Grid_SmallFontSize(ENGINE* engine)
{
    RESOURCE_ENTRY* font = engine ? engine->smallFont : nullptr;
    return font ? i32(font->request.size) : 0;
}

i32 Grid_HeaderHeight(ENGINE* engine, i32 label)
{
    // Only label bit 0 adds a header. For example, label 2 gives 0 and label 3 gives the full
    // height.
    if (!(label & 1)) return 0;
    zvOskelBridge::FontMetrics metrics(u32(Grid_SmallFontSize(engine)));
    return metrics.lineMetrics() + 4;
}

// Moves linearly from base toward on by b / 256. For example, base 0, on 255 and b 128 give 255 *
// 128 >> 8 = 127.
static i32 Grid_Channel(i32 base, i32 on, i32 b) { return base + ((on - base) * b >> 8); }

COLOR Grid_Mix(COLOR base, COLOR on, i32 b)
{
    i32 r = Grid_Channel(i32((base >> 16) & 0xFF), i32((on >> 16) & 0xFF), b);
    i32 g = Grid_Channel(i32((base >> 8) & 0xFF), i32((on >> 8) & 0xFF), b);
    i32 bl = Grid_Channel(i32(base & 0xFF), i32(on & 0xFF), b);
    // Each channel is masked to 8 bits. Only the top byte of base is kept, so the top byte of on
    // never shows.
    return (base & 0xFF000000u) | (u32(r & 0xFF) << 16) | (u32(g & 0xFF) << 8) | u32(bl & 0xFF);
}
