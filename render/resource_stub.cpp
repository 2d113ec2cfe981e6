// A small resource manager: fonts and bitmaps read from the added sources,
// shared while referenced and freed with their last reference.
#include <cstring>

#include "foundation/mem.h"
#include "render/resource.h"
#include "render/bitmap_font.h"

RESOURCEMANAGER Resource_Manager;

// Copies at most size - 1 characters and always writes the terminating zero, so a long name is cut
// instead of overrunning dst; a null src gives an empty string. Example: size 8 and "abcdefghij"
// store "abcdefg". size must be at least 1.
static void CopyName(char* dst, size_t size, const char* src)
{
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n) memcpy(dst, src, n);
    dst[n] = 0;
}

void Resource_SetDefaultFontName(RESOURCEMANAGER* manager, const char* name)
{
    if (!manager) return;
    CopyName(manager->defaultFontName, sizeof manager->defaultFontName, name);
}

// Bitmaps match by kind and name only. Fonts must also agree on size and style, so one font name
// at two sizes gives two cached records.
static RESOURCE* Find(RESOURCEMANAGER* manager, u32 kind, const char* name, int size, int style)
{
    for (RESOURCE* r = manager->loaded; r; r = r->next)
        if (r->kind == kind && strcmp(r->name, name) == 0 &&
            (kind != RESOURCE_FONT || (r->size == u32(size) && r->style == u32(style))))
            return r;
    return nullptr;
}

static RESOURCE* Load(RESOURCEMANAGER* manager, u32 kind, const char* name, int size, int style)
{
    // A cached hit only gains a reference; the sources are not asked again.
    if (RESOURCE* r = Find(manager, kind, name, size, style)) {
        r->refs++;
        return r;
    }
    // Sources are tried in list order, and the first whose load succeeds supplies the data; a
    // source without a load function is skipped.
    for (RESOURCESOURCE* s = manager->sources; s; s = s->next) {
        void* data = nullptr;
        u32 bytes = 0;
        if (!s->load || !s->load(s, kind, name, size, style, &data, &bytes)) continue;
        RESOURCE* r = static_cast<RESOURCE*>(Sys_Calloc(1, sizeof(RESOURCE)));
        // The loaded block is already owned here, so it is freed when no record can be made for
        // it.
        if (!r) {
            Sys_Free(data);
            return nullptr;
        }
        r->refs = 1;
        r->kind = kind;
        CopyName(r->name, sizeof r->name, name);
        r->size = u32(size);
        r->style = u32(style);
        r->data = data;
        r->dataSize = bytes;
        // A font file is only read through the window system once it passed the check.
        if (kind == RESOURCE_FONT)
            r->font = Font_Validate(data, bytes);
        else
            r->bitmap = bytes >= sizeof(BITMAP) ? static_cast<BITMAP*>(data) : nullptr;
        r->next = manager->loaded;
        manager->loaded = r;
        return r;
    }
    // No source knew the name, so nothing is cached and a later call asks the sources again.
    return nullptr;
}

RESOURCE* Resource_GetFont(RESOURCEMANAGER* manager, const char* name, int size, int style)
{
    if (!manager) return nullptr;
    // A null name falls back to the name set by Resource_SetDefaultFontName.
    return Load(manager, RESOURCE_FONT, name ? name : manager->defaultFontName, size, style);
}

RESOURCE* Resource_GetBitmap(RESOURCEMANAGER* manager, const char* name)
{
    if (!manager || !name) return nullptr;
    return Load(manager, RESOURCE_BITMAP, name, 0, 0);
}

void Resource_AddRef(RESOURCEMANAGER* manager, RESOURCE* resource)
{
    if (resource) resource->refs++;
}

void Resource_Release(RESOURCEMANAGER* manager, RESOURCE* resource)
{
    // A record whose count is already zero is ignored, so an extra release cannot wrap the count.
    if (!manager || !resource || resource->refs == 0) return;
    if (--resource->refs) return;
    // Walking by link address unlinks the head and inner records the same way; the data block and
    // the record are then freed together.
    for (RESOURCE** p = &manager->loaded; *p; p = &(*p)->next)
        if (*p == resource) {
            *p = resource->next;
            break;
        }
    Sys_Free(resource->data);
    Sys_Free(resource);
}

int Resource_GetOption(RESOURCEMANAGER* manager, int option, i32* value)
{
    // Only indices 0 to 3 are stored; any other index or a null value pointer answers 0 and writes
    // nothing.
    if (!manager || option < 0 || option >= 4 || !value) return 0;
    *value = manager->options[option];
    return 1;
}

void Resource_AddSourceHandler(RESOURCEMANAGER* manager, SourceHandler* handler)
{
    if (!manager || !handler) return;
    handler->next = nullptr;
    SourceHandler** p = &manager->handlers;
    while (*p) p = &(*p)->next;
    *p = handler;
}

void Resource_AddSource(RESOURCEMANAGER* manager, RESOURCESOURCE* source)
{
    if (!manager || !source) return;
    // Sources are appended at the tail, so Load asks the earliest added source first.
    source->next = nullptr;
    RESOURCESOURCE** p = &manager->sources;
    while (*p) p = &(*p)->next;
    *p = source;
}

void Resource_RemoveSource(RESOURCEMANAGER* manager, RESOURCESOURCE* source)
{
    if (!manager || !source) return;
    for (RESOURCESOURCE** p = &manager->sources; *p; p = &(*p)->next)
        if (*p == source) {
            *p = source->next;
            // Clearing next lets the same source be added again without carrying the old chain.
            source->next = nullptr;
            return;
        }
}

// No project bitmap is decoded yet, so nothing cached needs reloading.
void Resource_ReloadAll(RESOURCEMANAGER* manager) { (void)manager; }
