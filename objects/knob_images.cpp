// The knob image cache and the pixel rules of its images.
#include "objects/knob_images.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/mem.h"
#include "foundation/xml.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "windows/sprite.h"

// KnobImages_Render reads this style for every entry it renders. Only KnobSkin_Reload changes it,
// and it then renders every listed entry again, so all entries always share one style.
i32 KnobSkin_Style = KNOB_STYLE_PIXEL;
KNOB_IMAGES_LIST KnobImages_List;

namespace {
// A premultiplied grey bitmap of w x h device pixels at scale shift s; null
// when it does not fit or memory runs out.
BITMAP* Knob_NewBitmap(i32 w, i32 h, i32 s)
{
    // Sizes must fit the u16 width and height fields. A zero size comes from a knob narrower than
    // 2: the face at size 1 gives (1 / 2) << s = 0, which returns null.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return nullptr;
    // The byte count is computed in 64 bits because 0xFFFF x 0xFFFF x 4 overflows i32. The pixels
    // sit right after the header in the same block, 4 bytes each.
    i64 bytes = i64(sizeof(BITMAP)) + i64(w) * h * 4;
    if (bytes > 0x7FFFFFFF) return nullptr;
    void* block = Mem_Alloc(i32(bytes), 0);
    if (!block) return nullptr;
    // Zeroing the block leaves every pixel transparent black and every header field not set below
    // at zero.
    std::memset(block, 0, size_t(bytes));
    BITMAP* b = static_cast<BITMAP*>(block);
    b->format = 0x8888;
    b->width = u16(w);
    b->height = u16(h);
    b->scaleShift = u16(s);
    return b;
}

// Pixel data begins directly after the BITMAP header that Knob_NewBitmap placed at the start of
// the block.
u8* Knob_Pixels(BITMAP* b) { return reinterpret_cast<u8*>(b + 1); }

u8 Knob_Byte(float g)
{
    // The negated test sends NaN, as well as zero and negatives, to 0. Inside the range the value
    // truncates: g = 0.5 gives u8(127.5) = 127.
    if (!(g > 0.0f)) return 0;
    if (g >= 1.0f) return 255;
    return u8(g * 255.0f);
}

void Knob_Put(u8* p, u8 colour, u8 alpha)
{
    p[0] = p[1] = p[2] = colour;
    p[3] = alpha;
}

// The fringe of the sharp lines between one and two pixels from the line:
// white at an alpha falling linearly from full to none.
u8 Knob_SharpAlpha(float dist)
{
    // Example: dist 1.5 gives 2 - 1.5 = 0.5, so alpha 127.
    if (dist < 1.0f) return 255;
    if (dist >= 2.0f) return 0;
    return Knob_Byte(2.0f - dist);
}

void Knob_FreeBitmap(BITMAP** bitmap)
{
    // The null check lets KnobImages_Free run over images a style never made. The pointer is reset
    // so a second free of the same slot does nothing.
    if (!*bitmap) return;
    Bitmap_ReleaseTexture(*bitmap);
    Mem_Free(*bitmap, 0);
    *bitmap = nullptr;
}

i32 Knob_ScaleShift()
{
    i32 s = 0;
    Resource_GetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, &s);
    // The shift is clamped to 0..4, which keeps 1 << s, and so every image side, at most 16 times
    // the logical size.
    return s < 0 ? 0 : s > 4 ? 4 : s;
}
} // namespace

BITMAP* KnobImages_MakeFace(i32 size, i32 R1, i32 R2, int shaded, int smooth, i32 s)
{
    // Pixel (i, j) is measured from the corner (S, S), which is the knob centre, so the image
    // holds the top-left quarter of the ring. Multiplying by unit turns device distances back into
    // logical ones. Example: size 100 and s 1 give S = 100 and unit 0.5.
    i32 S = (size / 2) << s;
    BITMAP* b = Knob_NewBitmap(S, S, s);
    if (!b) return nullptr;
    u8* px = Knob_Pixels(b);
    float unit = 1.0f / float(1 << s);
    float r1 = float(R1), r2 = float(R2);
    // m is half the soft band's width. For R1 48 and R2 34, m = (49 - 33) / 2 = 8. Shading then
    // falls from full brightness at d = 49 to 0.3 at d = 41 and stays at 0.3 further in.
    float m = ((r1 + 1.0f) - (r2 - 1.0f)) / 2.0f;
    for (i32 i = 0; i < S; i++) {
        for (i32 j = 0; j < S; j++) {
            float dx = float(j - S), dy = float(i - S);
            float d = std::sqrt(dx * dx + dy * dy) * unit;
            float k;
            // With smooth off the edge is hard: a pixel is in only when R2 <= d < R1. With smooth
            // on, each radius gets a one-pixel linear ramp; for example d = R2 - 0.25 gives k =
            // 0.75.
            if (!smooth) {
                k = (d >= r2 && d < r1) ? 1.0f : 0.0f;
            } else if (d < r2 - 1.0f || d > r1 + 1.0f) {
                k = 0.0f;
            } else if (d < r2) {
                k = d - r2 + 1.0f;
            } else if (d < r1) {
                k = 1.0f;
            } else {
                k = r1 - d + 1.0f;
            }
            if (k < 0.0f) k = 0.0f;
            float bright = 1.0f;
            if (shaded) {
                float t = m > 0.0f ? (r1 + 1.0f - d) / m : 1.0f;
                if (t > 1.0f) t = 1.0f;
                bright = 1.0f - 0.7f * t;
            }
            u8* p = px + (size_t(i) * S + j) * 4;
            // The colour byte is bright * k and the alpha byte is k, which keeps the grey
            // premultiplied.
            Knob_Put(p, Knob_Byte(bright * k), Knob_Byte(k));
        }
    }
    return b;
}

BITMAP* KnobImages_MakeGapLine(i32 width, int sharp, i32 s)
{
    // The edge runs from the corner toward (W, H). asin(j / r) is a pixel's angle from the
    // vertical, so |sin(theta0 - angle)| * r is its perpendicular distance to that edge. Example:
    // width 64 at s 0 gives W 16, H 32.
    i32 W = (width / 4) << s, H = (width / 2) << s;
    BITMAP* b = Knob_NewBitmap(W, H, s);
    if (!b) return nullptr;
    u8* px = Knob_Pixels(b);
    float unit = 1.0f / float(1 << s);
    float theta0 = std::asin(float(W) / std::sqrt(float(W) * W + float(H) * H));
    for (i32 i = 0; i < H; i++) {
        for (i32 j = 0; j < W; j++) {
            // At the corner r is 0, and j / r would be 0 / 0.
            if (i == 0 && j == 0) continue; // the corner itself stays clear
            float r = std::sqrt(float(j) * j + float(i) * i);
            float dist = std::fabs(std::sin(theta0 - std::asin(float(j) / r))) * r * unit;
            u8* p = px + (size_t(i) * W + j) * 4;
            // In the sharp form, pixels from distance 2 on have alpha 0, so their black colour
            // never shows. In the glow form both bytes follow exp(-d^2 / 2); for example d = 1
            // gives about 0.61, so 155.
            if (sharp)
                Knob_Put(p, dist < 2.0f ? 255 : 0, Knob_SharpAlpha(dist));
            else {
                u8 g = Knob_Byte(std::exp(-0.5f * dist * dist));
                Knob_Put(p, g, g);
            }
        }
    }
    return b;
}

BITMAP* KnobImages_MakeCentreLine(i32 width, int sharp, i32 s)
{
    i32 W = width << s, H = (width / 2) << s;
    BITMAP* b = Knob_NewBitmap(W, H, s);
    if (!b) return nullptr;
    u8* px = Knob_Pixels(b);
    float unit = 1.0f / float(1 << s);
    for (i32 j = 0; j < W; j++) {
        // The distance is measured from the image's vertical middle. It depends only on the
        // column, so one colour and alpha pair fills the whole column.
        float devicePixels = std::fabs(float(j) - float(W) * 0.5f);
        u8 colour, alpha;
        if (sharp) {
            alpha = Knob_SharpAlpha(devicePixels);
            colour = devicePixels < 2.0f ? 255 : 0;
        } else {
            float dist = devicePixels * unit;
            colour = alpha = Knob_Byte(std::exp(-0.5f * dist * dist));
        }
        for (i32 i = 0; i < H; i++) Knob_Put(px + (size_t(i) * W + j) * 4, colour, alpha);
    }
    return b;
}

void KnobImages_Render(KNOB_IMAGES* e)
{
    i32 w = i32(e->key), s = Knob_ScaleShift();
    // Example: w 128 gives c 64, R1 62 and R2 = 64 - 8 - 16 = 40. For w 64, R1 is 30 and R2 is 32
    // - 0 - 16 = 16.
    i32 c = w / 2, R1 = c - 2, R2 = c - ((w - 64) >> 3) - 16;
    GFXCONTEXT* context = &Gfx_Driver.context;
    // Flat gets a hard-edged face with sharp rings and lines. Pixel and Shaded get a smooth face
    // and a needle quad, and their line and ring pointers stay null. Any other style gets glowing
    // rings and lines.
    switch (KnobSkin_Style) {
    case KNOB_STYLE_FLAT:
        e->face = KnobImages_MakeFace(w, R1, R2, 0, 0, s);
        e->outerRing = Gfx_MakeRingBitmap(context, w, 0, 0, 1, s, float(R1), 2.0f);
        e->innerRing = Gfx_MakeRingBitmap(context, w, 0, 0, 1, s, float(R2), 2.0f);
        e->gapLine = KnobImages_MakeGapLine(w, 1, s);
        e->centreLine = KnobImages_MakeCentreLine(w, 1, s);
        break;
    case KNOB_STYLE_PIXEL:
    case KNOB_STYLE_SHADED: {
        int shaded = KnobSkin_Style == KNOB_STYLE_SHADED;
        e->face = KnobImages_MakeFace(w, R1, R2, shaded, 1, s);
        // The needle is an (x, y) quad 4 wide, from c - 2 to c + 2, running from the top edge down
        // to the centre.
        const float needle[8] = {float(c - 2), 0, float(c + 2), 0, float(c + 2), float(c), float(c - 2), float(c)};
        std::memcpy(e->needle, needle, sizeof needle);
        e->needleCount = 4;
        break;
    }
    default:
        e->face = KnobImages_MakeFace(w, R1, R2, 0, 0, s);
        e->outerRing = Gfx_MakeGlowBitmap(context, w, 0, 0, s, float(R1));
        e->innerRing = Gfx_MakeGlowBitmap(context, w, 0, 0, s, float(R2));
        e->gapLine = KnobImages_MakeGapLine(w, 0, s);
        e->centreLine = KnobImages_MakeCentreLine(w, 0, s);
        break;
    }
    // The wedge runs from the centre (c, c) down to (w, c + w) and (0, c + w), opening toward the
    // bottom gap. It is set for every style.
    const float triangle[6] = {float(c), float(c), float(w), float(c + w), 0.0f, float(c + w)};
    std::memcpy(e->gapTriangle, triangle, sizeof triangle);
    e->gapTriangleCount = 3;
}

void KnobImages_Free(KNOB_IMAGES* e)
{
    Knob_FreeBitmap(&e->outerRing);
    Knob_FreeBitmap(&e->innerRing);
    Knob_FreeBitmap(&e->gapLine);
    Knob_FreeBitmap(&e->centreLine);
    Knob_FreeBitmap(&e->face);
    // Resetting the counts matters when KnobSkin_Reload switches to Flat or Classic, because those
    // styles never set needleCount.
    e->gapTriangleCount = 0;
    e->needleCount = 0;
}

KNOB_IMAGES* KnobImages_Find(u32 width)
{
    // Find searches only the global list, while Acquire searches the list it is given. Release
    // relies on Find, so its entries must live in KnobImages_List.
    for (KNOB_IMAGES* e = KnobImages_List.first; e; e = e->next)
        if (e->key == width) return e;
    return nullptr;
}

KNOB_IMAGES* KnobImages_Acquire(KNOB_IMAGES_LIST* list, u32 width)
{
    for (KNOB_IMAGES* e = list->first; e; e = e->next) {
        // Knobs of one width share this entry. Each Acquire must be paired with one Release of the
        // same width.
        if (e->key == width) {
            e->references++;
            return e;
        }
    }
    // The entry is rendered, listed and counted even when some bitmaps could not be made; those
    // pointers stay null.
    KNOB_IMAGES* e = new (std::nothrow) KNOB_IMAGES();
    if (!e) return nullptr;
    e->key = width;
    KnobImages_Render(e);
    List_Append<KNOB_IMAGES_LIST, KNOB_IMAGES>(list, e);
    e->references = 1;
    return e;
}

void KnobImages_Release(u32 width)
{
    KNOB_IMAGES* e = KnobImages_Find(width);
    if (!e) return;
    // The last reference frees the bitmaps, unlinks the entry and deletes it. A width with no
    // entry is ignored.
    if (e->references > 1) {
        e->references--;
        return;
    }
    KnobImages_Free(e);
    List_UnlinkNode<KNOB_IMAGES_LIST, KNOB_IMAGES>(e);
    delete e;
}

void KnobImages_Clear()
{
    // The first entry is unlinked on each pass, so the loop empties the list whatever the
    // reference counts are.
    while (KNOB_IMAGES* e = KnobImages_List.first) {
        KnobImages_Free(e);
        List_UnlinkNode<KNOB_IMAGES_LIST, KNOB_IMAGES>(e);
        delete e;
    }
}

int KnobSkin_ParseStyleTag(XML_TAG* tag, void* style, i32 event)
{
    // Only open events of "style" tags are examined.
    if (event == XML_EVENT_CLOSE || !tag || tag->Compare("style") != 0) return 0;
    for (XML_ATTRIBUTE* a = tag->attributes.first; a; a = a->next) {
        if (a->Compare("name") != 0) continue;
        static const char* const names[] = {"Classic", "Pixel", "Flat", "Shaded"};
        // A name matching a later attribute overrides an earlier one, and unknown names leave the
        // style unchanged. The array's order matches the KNOB_STYLE values 0..3.
        for (i32 i = 0; i < 4; i++)
            if (a->value.Compare(names[i]) == 0) *static_cast<i32*>(style) = i;
    }
    return 0;
}

i32 KnobSkin_ParseStyle(const char* text)
{
    i32 style = KNOB_STYLE_PIXEL;
    if (!text) return style;
    XML_DOCUMENT document;
    Xml_Parse(&document, text, KnobSkin_ParseStyleTag, &style);
    return style;
}

void KnobSkin_Reload(u32, RESOURCE_ENTRY* resource, void*)
{
    if (!resource) return;
    const string* data = static_cast<const string*>(resource->data);
    i32 style = KnobSkin_ParseStyle(data ? data->text : nullptr);
    // Entries are redone in place, keeping their key and references, so knobs holding an entry
    // pointer keep it valid.
    if (style == KnobSkin_Style) return;
    KnobSkin_Style = style;
    for (KNOB_IMAGES* e = KnobImages_List.first; e; e = e->next) {
        KnobImages_Free(e);
        KnobImages_Render(e);
    }
}
