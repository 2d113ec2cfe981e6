// The memory source: bitmaps and fonts handed to the manager by name. It does
// not own them, and the first one added under a name stays.
#include <cstring>

#include "render/gfx.h"
#include "render/resources/sources.h"

MemFontFamily::~MemFontFamily()
{
    // Each size node is unlinked before it is deleted, so the list never points at freed memory.
    // The font pointers are left alone, because the source does not own them.
    for (MEMFONTSIZELIST& l : styles)
        while (MemFontSize* e = l.first) {
            List_UnlinkNode(e);
            delete e;
        }
}

ResourceSourceMem::~ResourceSourceMem()
{
    // Deleting the families runs ~MemFontFamily, which frees their size nodes.
    BsTree_DeleteAll(&fonts);
    BsTree_DeleteAll(&bitmaps);
}

bool ResourceSourceMem::open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request)
{
    if (!entry || !request || request->scale < 0 || !ResourceName_IsSafe(name)) return false;
    cstring<256> key;
    // The largest scale is tried first, down to 0. For example, scale 2 tries "name@4x", then
    // "name@2x", then "name", and the first hit wins.
    for (i32 s = request->scale; s >= 0; s--) {
        // A key the lists would cut could find another name.
        if (!ResourceName_MakeKey(&key, name, s) || key.length > MemBitmap::NameLimit) continue;
        if (kind == RESOURCE_BITMAP) {
            MemBitmap* m = BsTree_FindName(&bitmaps, key.text);
            if (!m || !m->bitmap) continue;
            // scaleShift is written on the shared BITMAP itself, so every entry that holds it sees
            // the scale of the latest lookup.
            m->bitmap->scaleShift = u16(s);
            entry->data = m->bitmap;
        } else if (kind == RESOURCE_FONT) {
            MemFontFamily* f = BsTree_FindName(&fonts, key.text);
            // An out-of-range style only skips this scale, so the loop tries the others and ends
            // with false.
            if (!f || request->style < 0 || request->style > 3) continue;
            MemFontSize* e = f->styles[request->style].first;
            while (e && e->size != request->size) e = e->next;
            if (!e) continue;
            entry->data = e->font;
        } else {
            return false;
        }
        entry->kind = kind;
        entry->source = this;
        return true;
    }
    return false;
}

void ResourceSourceMem::close(RESOURCE_ENTRY* entry)
{
    // Only the pointer is cleared, because the font or bitmap stays with whoever added it.
    if (entry) entry->data = nullptr;
}

void ResourceSourceMem::addBitmap(const char* key, BITMAP* bitmap)
{
    // A key longer than NameLimit is refused, never shortened. A name already present keeps its
    // first bitmap.
    if (!key || strlen(key) > MemBitmap::NameLimit || BsTree_FindName(&bitmaps, key)) return;
    MemBitmap* m = new MemBitmap;
    m->Assign(key);
    m->bitmap = bitmap;
    // When the insert fails, only the node is deleted; the caller's bitmap is untouched.
    if (!BsTree_Insert(&bitmaps, m, false)) delete m;
}

void ResourceSourceMem::addFont(const char* key, i32 size, i32 style, void* font)
{
    if (!key || strlen(key) > MemFontFamily::NameLimit || style < 0 || style > 3) return;
    MemFontFamily* f = BsTree_FindName(&fonts, key);
    if (!f) {
        f = new MemFontFamily;
        f->Assign(key);
        if (!BsTree_Insert(&fonts, f, false)) {
            delete f;
            return;
        }
    }
    // The first font added under a style and size stays; a later duplicate is dropped.
    for (MemFontSize* e = f->styles[style].first; e; e = e->next)
        if (e->size == size) return;
    MemFontSize* e = new MemFontSize;
    e->size = size;
    e->font = font;
    List_Prepend(&f->styles[style], e);
}
