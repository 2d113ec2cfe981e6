// The RingArea's disc images and their class-wide cache.
#include "objects/ring_images.h"

#include <new>

#include "foundation/mem.h"
#include "objects/knob_images.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "windows/sprite.h"

i32 RingSkin_Style = KNOB_STYLE_PIXEL;
RING_IMAGE_LIST RingImage_List;

namespace {
// Releases the texture and then the bitmap memory; the null lets a second call pass and lets
// Render fill the entry again.
void RingImage_Free(RING_IMAGE* e)
{
    if (!e->image) return;
    Bitmap_ReleaseTexture(e->image);
    Mem_Free(e->image, 0);
    e->image = nullptr;
}

// The resource scale option clamped to 0..4 and passed to the bitmap makers.
i32 ScaleShift()
{
    i32 s = 0;
    Resource_GetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, &s);
    return s < 0 ? 0 : s > 4 ? 4 : s;
}
} // namespace

void RingSkin_Reload(u32, RESOURCE_ENTRY* resource, void*)
{
    if (!resource) return;
    const string* data = static_cast<const string*>(resource->data);
    // The same style file format as the knob's.
    i32 style = KnobSkin_ParseStyle(data ? data->text : nullptr);
    // Re-renders only when the style changed. Entries are freed and rendered in place, so holders
    // keep their pointers and keys.
    if (style == RingSkin_Style) return;
    RingSkin_Style = style;
    for (RING_IMAGE* e = RingImage_List.first; e; e = e->next) {
        RingImage_Free(e);
        RingImage_Render(e);
    }
}

void RingImage_Render(RING_IMAGE* e)
{
    // key is the image side in pixels; the radius leaves 2 pixels at the edge, so a side of 128
    // gives 62. Style numbers outside the three named ones take the default disc.
    i32 S = i32(e->key), s = ScaleShift();
    float r = float(S) * 0.5f - 2.0f;
    GFXCONTEXT* context = &Gfx_Driver.context;
    switch (RingSkin_Style) {
    case KNOB_STYLE_PIXEL: e->image = Gfx_MakeGlowBitmap(context, S, 1, 0, s, r); break;
    case KNOB_STYLE_FLAT: e->image = Gfx_MakeCircleBitmap(context, S, 0, 1, s, r, 2.0f, 0.5f); break;
    case KNOB_STYLE_SHADED: e->image = Gfx_MakeDiscBitmap(context, S, 255, 1, 1, s, r); break;
    default: e->image = Gfx_MakeDiscBitmap(context, S, 255, 0, 1, s, r); break;
    }
}

RING_IMAGE* RingImage_Find(RING_IMAGE_LIST* list, u32 side)
{
    for (RING_IMAGE* e = list->first; e; e = e->next)
        if (e->key == side) return e;
    return nullptr;
}

// Shares one entry per side and counts its holders. Answers null when allocation fails; the entry
// is listed even if its bitmap could not be made, which Redraw checks.
RING_IMAGE* RingImage_Acquire(RING_IMAGE_LIST* list, u32 side)
{
    if (RING_IMAGE* e = RingImage_Find(list, side)) {
        e->references++;
        return e;
    }
    RING_IMAGE* e = new (std::nothrow) RING_IMAGE();
    if (!e) return nullptr;
    e->key = side;
    RingImage_Render(e);
    List_Append<RING_IMAGE_LIST, RING_IMAGE>(list, e);
    e->references = 1;
    return e;
}

void RingImage_Release(RING_IMAGE_LIST* list, u32 side)
{
    RING_IMAGE* e = RingImage_Find(list, side);
    if (!e) return;
    // The entry is freed only when its last holder lets go; a side not in the list is ignored.
    if (--e->references > 0) return;
    RingImage_Free(e);
    List_UnlinkNode<RING_IMAGE_LIST, RING_IMAGE>(e);
    delete e;
}

// Frees all entries whatever their reference counts.
void RingImage_Clear()
{
    while (RING_IMAGE* e = RingImage_List.first) {
        RingImage_Free(e);
        List_UnlinkNode<RING_IMAGE_LIST, RING_IMAGE>(e);
        delete e;
    }
}
