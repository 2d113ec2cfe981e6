// The folder source: files under a folder, read whole at each open, and the
// folder's change watch.
#include "foundation/file.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"
#include "render/resources/sources.h"

ResourceSourceDir::ResourceSourceDir(const char* path) { name.Assign(path); }

ResourceSourceDir::~ResourceSourceDir() { StopWatching(); }

static bool OpenData(ResourceSourceDir* source, RESOURCE_ENTRY* entry, const char* name)
{
    cstring<512> path;
    path.Format("%s/%s", source->name.text, name);
    // A path that fills the buffer may have been cut, so it is refused rather than read.
    if (path.length + 1 >= path.capacity) return false;
    u32 size = 0;
    void* bytes = ResourceFile_ReadWhole(path.text, &size);
    if (!bytes) return false;
    // The raw bytes are freed whether or not the data string was made.
    string* data = ResourceFile_MakeData(bytes, size);
    Sys_Free(bytes);
    if (!data) return false;
    entry->data = data;
    return true;
}

static bool OpenFont(ResourceSourceDir* source, RESOURCE_ENTRY* entry, const char* name, const RESOURCE_REQUEST* r)
{
    cstring<256> key;
    cstring<512> path;
    // Scales are tried from the requested one down to 1x: for name ui, size 12, style 0 and scale
    // 2 the files tried are ui@4x_12_0, ui@2x_12_0, then ui_12_0 under the folder.
    for (i32 s = r->scale; s >= 0; s--) {
        if (!ResourceName_MakeKey(&key, name, s)) continue;
        path.Format("%s/%s_%d_%d", source->name.text, key.text, r->size, r->style);
        if (path.length + 1 >= path.capacity) continue;
        u32 size = 0;
        void* block = ResourceFile_ReadWhole(path.text, &size);
        if (!block) continue;
        // The first file that opens decides: a block that fails the check fails the open.
        entry->data = ResourceFile_AcceptFont(block, size);
        return entry->data != nullptr;
    }
    return false;
}

static bool OpenBitmap(ResourceSourceDir* source, RESOURCE_ENTRY* entry, const char* name, const RESOURCE_REQUEST* r)
{
    cstring<256> key;
    cstring<512> path;
    for (i32 s = r->scale; s >= 0; s--) {
        if (!ResourceName_MakeKey(&key, name, s)) continue;
        // Every image type is tried at one scale before the next lower scale is tried.
        for (u32 type = 0; type < IMAGE_TYPE_COUNT; type++) {
            path.Format("%s/%s.%s", source->name.text, key.text, Png_GetExtension(nullptr, type));
            if (path.length + 1 >= path.capacity) continue;
            u32 size = 0;
            void* bytes = ResourceFile_ReadWhole(path.text, &size);
            if (!bytes) continue;
            // The first file found decides, even one that never decodes ("jpg", "tga").
            BITMAP* bitmap = Png_DecodeImage(nullptr, bytes, size, type);
            Sys_Free(bytes);
            if (!bitmap) return false;
            // The shift actually found is recorded, so a 2x request met by a 1x file gives a
            // bitmap with shift 0.
            bitmap->scaleShift = u16(s);
            entry->data = bitmap;
            return true;
        }
    }
    return false;
}

bool ResourceSourceDir::open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request)
{
    // Data ignores the request's scale; a negative scale fails fonts and bitmaps, and any other
    // kind leaves ok false.
    if (!entry || !request || !ResourceName_IsSafe(name)) return false;
    bool ok = false;
    if (kind == RESOURCE_DATA)
        ok = OpenData(this, entry, name);
    else if (request->scale < 0)
        ok = false;
    else if (kind == RESOURCE_FONT)
        ok = OpenFont(this, entry, name, request);
    else if (kind == RESOURCE_BITMAP)
        ok = OpenBitmap(this, entry, name, request);
    if (!ok) return false;
    // Kind and source are set only on success, as the source contract asks.
    entry->kind = kind;
    entry->source = this;
    return true;
}

void ResourceSourceDir::close(RESOURCE_ENTRY* entry) { ResourceFile_CloseEntry(entry); }

static void OnWatchEvent(u32, void* context)
{
    ResourceSourceDir* source = static_cast<ResourceSourceDir*>(context);
    // Root and sub-folder watches share this handler; the event is ignored, and a cleared callback
    // makes it do nothing.
    if (source->callback) source->callback(source, source->callbackContext);
}

void ResourceSourceDir::StopWatching()
{
    File_Unwatch(watch);
    watch = nullptr;
    // Each sub-watch is unlinked before its watch is stopped and its node freed.
    while (SOURCEWATCH* w = subWatches.first) {
        List_UnlinkNode(w);
        File_Unwatch(w->watch);
        delete w;
    }
}

void ResourceSourceDir::setChangeCallback(RESOURCE_CHANGECALLBACK cb, void* context)
{
    callback = cb;
    callbackContext = context;
    if (!cb) {
        StopWatching();
        return;
    }
    // When already watching, only the callback and context change; the folders watched stay those
    // found when watching began.
    if (watch) return;
    watch = File_Watch(name.text, OnWatchEvent, nullptr, this);
    // Without a root watch no sub-folder is watched, though the callback stays stored.
    if (!watch) return;
    // One level of sub-folders (object/, fonts/...) is watched too.
    HOSTDIR* dir = File_OpenDir(name.text);
    cstring<256> entryName;
    cstring<512> path;
    int type = 0;
    while (dir && File_ReadDir(dir, &entryName, &type)) {
        if (type != FILE_TYPE_FOLDER) continue;
        path.Format("%s/%s", name.text, entryName.text);
        // A sub-folder whose watch fails is skipped; the others are still watched.
        if (FILEWATCH* w = File_Watch(path.text, OnWatchEvent, nullptr, this)) {
            SOURCEWATCH* sw = new SOURCEWATCH;
            sw->watch = w;
            List_Append(&subWatches, sw);
        }
    }
    File_CloseDir(dir);
}
