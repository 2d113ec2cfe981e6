// File access of the folder and archive sources, and the blocks they hand to
// entries.
#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/mem.h"
#include "render/bitmap_font.h"
#include "render/resources/sources.h"

static RESOURCE_OPENHOOK s_openHook;

// When set, the hook is called with each path just before it is opened; null turns it off.
void ResourceFile_SetOpenHook(RESOURCE_OPENHOOK hook) { s_openHook = hook; }

FILE* ResourceFile_Open(const char* path)
{
    if (s_openHook) s_openHook(path);
    return File_Open(path, FILE_READ);
}

void* ResourceFile_ReadWhole(const char* path, u32* bytes)
{
    FILE* f = ResourceFile_Open(path);
    if (!f) return nullptr;
    i64 size = File_GetSize(f);
    // Sizes are kept in u32 fields (and string lengths in i32); a larger file is
    // refused, not cut.
    if (size < 0 || size > i64(0x7FFFFFF0)) {
        Sys_SetLastError("Resource file too large: %s", path);
        File_Close(f);
        return nullptr;
    }
    // An empty file still gets a one-byte block, so null means only failure. *bytes is written
    // only on success.
    void* block = Sys_Malloc(size ? size_t(size) : 1);
    if (!block || File_Read(f, block, size) != size) {
        Sys_Free(block);
        File_Close(f);
        return nullptr;
    }
    File_Close(f);
    *bytes = u32(size);
    return block;
}

string* ResourceFile_MakeData(const void* bytes, u32 size)
{
    // Example: size 5 gives 8 bytes and size 8 gives 12, so at least one zero always follows the
    // text.
    size_t padded = (size_t(size) & ~size_t(3)) + 4; // the text, its zero and the padding
    void* block = Sys_Malloc(sizeof(mstring) + padded);
    if (!block) return nullptr;
    char* text = static_cast<char*>(block) + sizeof(mstring);
    if (size) std::memcpy(text, bytes, size);
    std::memset(text + size, 0, padded - size);
    // The string header is built in place at the front of the same block, which is why freeing
    // runs the destructor and then Sys_Free on the whole block.
    mstring* s = new (block) mstring;
    s->Attach(text, i32(padded), i32(size));
    return s;
}

void ResourceFile_FreeData(string* data)
{
    if (!data) return;
    data->~string();
    Sys_Free(data);
}

void* ResourceFile_AcceptFont(void* block, u32 size)
{
    // The block is owned from here on: when the check fails it is freed, and null tells the
    // caller.
    if (!Font_Validate(block, size)) {
        Sys_Free(block);
        return nullptr;
    }
    BITMAPFONT* font = static_cast<BITMAPFONT*>(block);
    std::memset(font->reserved, 0, sizeof font->reserved);
    std::memset(font->driverCache, 0, sizeof font->driverCache);
    return block;
}

void ResourceFile_CloseEntry(RESOURCE_ENTRY* entry)
{
    if (!entry) return;
    // Data entries hold a string block from ResourceFile_MakeData and need its destructor; other
    // kinds are a plain block.
    if (entry->kind == RESOURCE_DATA)
        ResourceFile_FreeData(static_cast<string*>(entry->data));
    else
        Sys_Free(entry->data);
    entry->data = nullptr;
}
