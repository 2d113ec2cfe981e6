// The disc a RingArea is drawn on, computed rather than loaded: one quarter
// image per side, in the ring style of "object/ringarea.xml", shared by every
// RingArea of that side through a counted class-wide list.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct BITMAP;
struct RESOURCE_ENTRY;

struct RING_IMAGE_LIST;
struct RING_IMAGE : element<RING_IMAGE_LIST, RING_IMAGE> {
    u32 key = 0;
    i32 references = 0;
    BITMAP* image = nullptr;
};
struct RING_IMAGE_LIST : list<RING_IMAGE_LIST, RING_IMAGE> {};

// The class-wide ring style (the knob's style numbers; Pixel at start) and list.
extern i32 RingSkin_Style;
extern RING_IMAGE_LIST RingImage_List;

// Listener of "object/ringarea.xml": reads the style and, when it changed,
// renders every entry again in place.
void RingSkin_Reload(u32 event, RESOURCE_ENTRY* resource, void* context);
void RingImage_Render(RING_IMAGE* entry);
RING_IMAGE* RingImage_Acquire(RING_IMAGE_LIST* list, u32 side);
void RingImage_Release(RING_IMAGE_LIST* list, u32 side);
RING_IMAGE* RingImage_Find(RING_IMAGE_LIST* list, u32 side);
// Frees every entry (program end).
void RingImage_Clear();
