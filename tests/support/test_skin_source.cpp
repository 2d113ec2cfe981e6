/*
 * Every "api/" bitmap request gets a newly allocated 12×12 grey picture, which close frees after
 * releasing its texture.
 */
#include "tests/support/test_skin_source.h"

#include <cstring>

#include "foundation/mem.h"
#include "render/gfx.h"

bool TestSkinSource::open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST*)
{
    if (kind != RESOURCE_BITMAP || !name || std::strncmp(name, "api/", 4) != 0) return false;
    if (missingName && std::strcmp(name, missingName) == 0) return false;
    const int size = 12;
    // The pixels follow the BITMAP header in the same allocation, so the single free in close
    // releases both; 12×12 at 4 bytes is 576 bytes.
    auto* bitmap = static_cast<BITMAP*>(Sys_Calloc(1, sizeof(BITMAP) + size * size * 4));
    if (!bitmap) return false;
    bitmap->format = 0x8888;
    bitmap->width = bitmap->height = size;
    u32* pixels = reinterpret_cast<u32*>(bitmap + 1);
    for (int i = 0; i < size * size; i++) pixels[i] = 0xFFA0A0A0u;
    entry->kind = kind;
    entry->source = this;
    entry->data = bitmap;
    return true;
}

void TestSkinSource::close(RESOURCE_ENTRY* entry)
{
    auto* bitmap = static_cast<BITMAP*>(entry->data);
    Bitmap_ReleaseTexture(bitmap);
    Sys_Free(bitmap);
    entry->data = nullptr;
}
