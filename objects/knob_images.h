// The images a Knob is drawn from, computed rather than loaded: the face band,
// two ring outlines, the gap edge and the bipolar centre line, plus the gap
// triangle and the needle. They depend on the knob's width, the resource
// scale and the knob style ("object/knob.xml"), so every Knob of one width
// shares one counted set from a class-wide list.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct BITMAP;
struct RESOURCE_ENTRY;
struct XML_TAG;

enum : i32 {
    KNOB_STYLE_CLASSIC = 0,
    KNOB_STYLE_PIXEL = 1,
    KNOB_STYLE_FLAT = 2,
    KNOB_STYLE_SHADED = 3,
};

struct KNOB_IMAGES_LIST;
struct KNOB_IMAGES : element<KNOB_IMAGES_LIST, KNOB_IMAGES> {
    u32 key = 0;
    i32 references = 0;
    BITMAP* outerRing = nullptr;
    BITMAP* innerRing = nullptr;
    BITMAP* gapLine = nullptr;
    BITMAP* centreLine = nullptr;
    BITMAP* face = nullptr;
    float gapTriangle[8] = {};
    u32 gapTriangleCount = 0;
    float needle[8] = {};
    u32 needleCount = 0;
};
struct KNOB_IMAGES_LIST : list<KNOB_IMAGES_LIST, KNOB_IMAGES> {};

// The class-wide style (Pixel at start) and list.
extern i32 KnobSkin_Style;
extern KNOB_IMAGES_LIST KnobImages_List;

// Listener of "object/knob.xml": reads the style and, when it changed,
// renders every entry again in place.
void KnobSkin_Reload(u32 event, RESOURCE_ENTRY* resource, void* context);
// The style an XML text names (the last "style" element with a known name),
// Pixel when none.
i32 KnobSkin_ParseStyle(const char* text);
int KnobSkin_ParseStyleTag(XML_TAG* tag, void* style, i32 event);

KNOB_IMAGES* KnobImages_Acquire(KNOB_IMAGES_LIST* list, u32 width);
void KnobImages_Release(u32 width);
KNOB_IMAGES* KnobImages_Find(u32 width);
void KnobImages_Render(KNOB_IMAGES* entry);
void KnobImages_Free(KNOB_IMAGES* entry);
// Frees every entry (program end).
void KnobImages_Clear();
// The face quarter image: side (size / 2) << s, premultiplied grey.
BITMAP* KnobImages_MakeFace(i32 size, i32 outerRadius, i32 innerRadius, int shaded, int smooth, i32 s);
// The gap edge and the centre line, in the glow (0) or sharp (1) form.
BITMAP* KnobImages_MakeGapLine(i32 width, int sharp, i32 s);
BITMAP* KnobImages_MakeCentreLine(i32 width, int sharp, i32 s);
