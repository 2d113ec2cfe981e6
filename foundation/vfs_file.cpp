// "VOLUME:path" resolution and the stdio-like file and directory calls, which
// hand the path part to the volume's driver.
#include <cstring>

#include "foundation/mem.h"
#include "foundation/error.h"
#include "foundation/text.h"
#include "foundation/vfs.h"
#include "foundation/vfs_local.h"

namespace {
// True when a equals the first bLength characters of b, ignoring ASCII case, and ends right there;
// b need not be terminated, since it points at the volume prefix before the colon. "flash" matches
// "FLASH:/x" with bLength 5, "flash2" does not, and a null a (an instance without a volume name)
// never matches.
bool SameNameNoCase(const char* a, const char* b, u32 bLength)
{
    if (!a) return false;
    for (u32 i = 0; i < bLength; i++)
        if (!a[i] || Str_ToUpper(u8(a[i])) != Str_ToUpper(u8(b[i]))) return false;
    return a[bLength] == 0;
}

// The volume of text with its path part, or null with the last error set.
FILESYSTEM* Resolve(const char* text, char* pathOut)
{
    if (!text) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    FILESYSTEM* fs = Vfs_ResolvePath(text, pathOut);
    if (!fs) {
        Sys_SetLastError("Path Not Found");
        return nullptr;
    }
    // A cut path would name another file.
    const char* colon = strchr(text, ':');
    // pathOut holds at most VFS_MAX_PATH characters, so a 300-character path part arrives cut to
    // 256 and is refused here.
    if (strlen(colon ? colon + 1 : text) > VFS_MAX_PATH) {
        Sys_SetLastError("Invalid Path");
        return nullptr;
    }
    return fs;
}

// Inserts at the head, which keeps the list newest first.
void LinkFile(FILESYSTEM* fs, VFILE* f)
{
    f->prev = nullptr;
    f->next = fs->files;
    if (fs->files) fs->files->prev = f;
    fs->files = f;
}

// Finds the list head through f->fileSystem, so the handle must still name the instance it was
// linked into.
void UnlinkFile(VFILE* f)
{
    FILESYSTEM* fs = f->fileSystem;
    if (f->prev)
        f->prev->next = f->next;
    else
        fs->files = f->next;
    if (f->next) f->next->prev = f->prev;
}

void LinkDir(FILESYSTEM* fs, VDIR* d)
{
    d->prev = nullptr;
    d->next = fs->dirs;
    if (fs->dirs) fs->dirs->prev = d;
    fs->dirs = d;
}

void UnlinkDir(VDIR* d)
{
    FILESYSTEM* fs = d->fileSystem;
    if (d->prev)
        d->prev->next = d->next;
    else
        fs->dirs = d->next;
    if (d->next) d->next->prev = d->prev;
}

// size * count as a byte count, or false when it does not fit.
bool ByteCount(u32 size, u32 count, u32* bytes)
{
    // The product is taken in 64 bits: size 65536 with count 65536 gives 2^32, which does not fit
    // and is refused.
    u64 n = u64(size) * count;
    if (n > 0xFFFFFFFFu) return false;
    *bytes = u32(n);
    return true;
}
} // namespace

FILESYSTEM* Vfs_ResolvePath(const char* text, char* pathOut)
{
    if (pathOut) pathOut[0] = 0;
    if (!text) return nullptr;
    // Only the first colon splits; later colons stay in the path part.
    const char* colon = strchr(text, ':');
    const char* path = colon ? colon + 1 : text;
    if (pathOut) {
        size_t n = strlen(path);
        if (n > VFS_MAX_PATH) n = VFS_MAX_PATH;
        memcpy(pathOut, path, n);
        pathOut[n] = 0;
    }
    FILESYSTEM* first = nullptr;
    // Media run newest first, so without a match the fallback is the mounted volume of the most
    // recently registered medium.
    for (STORAGEMEDIA* m = Vfs_FirstMedia(); m; m = m->next) {
        FILESYSTEM* fs = m->fileSystem;
        if (!fs) continue;
        if (!first) first = fs;
        // colon > text makes ":path", an empty volume name, fall back to the first volume.
        if (colon && colon > text && SameNameNoCase(fs->volumeName, text, u32(colon - text))) return fs;
    }
    return first;
}

int Vfs_GetVolumeInfo(const char* text, const char** mediaName, const char** driverName, u32* totalBytes,
                      u32* freeBytes)
{
    FILESYSTEM* fs = Vfs_ResolvePath(text, nullptr);
    if (!fs) return 0;
    if (mediaName) *mediaName = fs->medium->name;
    if (driverName) *driverName = fs->name;
    if (totalBytes) *totalBytes = fs->totalBytes;
    if (freeBytes) *freeBytes = fs->freeBytes;
    return 1;
}

// ---- Files ------------------------------------------------------------------------------

VFILE* Vfs_Open(const char* text, const char* mode)
{
    char path[VFS_MAX_PATH + 1];
    FILESYSTEM* fs = Resolve(text, path);
    if (!fs) return nullptr;
    // The handle block carries the whole text, volume prefix included, while the driver's open
    // gets only the path part; the total must fit the i32 size Mem_Alloc takes.
    u64 total = u64(fs->fileHandleSize) + strlen(text) + 1;
    if (total > 0x7FFFFFFFu) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    u8* block = static_cast<u8*>(Mem_Alloc(i32(total), VFS_FILE_TAG));
    if (!block) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    memset(block, 0, fs->fileHandleSize);
    char* copy = reinterpret_cast<char*>(block + fs->fileHandleSize);
    strcpy(copy, text);
    VFILE* f = reinterpret_cast<VFILE*>(block);
    f->path = copy;
    f->fileSystem = fs;
    // Only the first character counts: "w+" writes, while "r+" and "a" read.
    bool write = mode && mode[0] == 'w';
    if (!fs->open(f, path, write ? 1 : 0)) {
        Mem_Free(f, VFS_FILE_TAG);
        return nullptr;
    }
    // Linked only after the driver accepted the open, so a failed open never shows up in
    // fs->files.
    LinkFile(fs, f);
    return f;
}

int Vfs_Close(VFILE* f)
{
    if (!Mem_IsTagged(f, VFS_FILE_TAG)) return 0;
    // The driver closes while the handle is still linked; the handle is unlinked and freed
    // whatever it returns, and its result is passed on.
    int ok = f->fileSystem->close(f);
    UnlinkFile(f);
    Mem_Free(f, VFS_FILE_TAG);
    return ok;
}

u32 Vfs_Read(void* buffer, u32 size, u32 count, VFILE* f)
{
    u32 bytes = 0;
    if (!Mem_IsTagged(f, VFS_FILE_TAG) || size == 0 || !buffer) return 0;
    if (!ByteCount(size, count, &bytes)) {
        Sys_SetLastError("Invalid Parameter");
        return 0;
    }
    // The driver's byte count is divided down to whole items: size 4, count 3 and 10 bytes read
    // give 2.
    return f->fileSystem->read(f, buffer, bytes) / size;
}

u32 Vfs_Write(const void* buffer, u32 size, u32 count, VFILE* f)
{
    u32 bytes = 0;
    // write is optional for a driver (registration only demands read), so a driver without it
    // reports 0 items.
    if (!Mem_IsTagged(f, VFS_FILE_TAG) || size == 0 || !buffer || !f->fileSystem->write) return 0;
    if (!ByteCount(size, count, &bytes)) {
        Sys_SetLastError("Invalid Parameter");
        return 0;
    }
    return f->fileSystem->write(f, buffer, bytes) / size;
}

u32 Vfs_Seek(VFILE* f, i32 offset, int whence)
{
    if (!Mem_IsTagged(f, VFS_FILE_TAG)) return 0;
    // Computed in 64 bits so position + offset cannot wrap; any whence other than 1 or 2 is
    // absolute. With size 100, whence 2 and offset 10 give 90, and offset -200 with whence 1
    // clamps to 0.
    i64 target = offset;
    if (whence == 1)
        target = i64(f->position) + offset;
    else if (whence == 2)
        target = i64(f->size) - offset;
    if (target < 0) target = 0;
    if (target > i64(f->size)) target = f->size;
    // Without a seek operation the position stays where it is and is returned.
    if (!f->fileSystem->seek) return f->position;
    return f->fileSystem->seek(f, u32(target));
}

u32 Vfs_Tell(const VFILE* f) { return Mem_IsTagged(f, VFS_FILE_TAG) ? f->position : 0; }

u32 Vfs_GetSize(const VFILE* f) { return Mem_IsTagged(f, VFS_FILE_TAG) ? f->size : 0; }

// ---- Path operations ------------------------------------------------------------------

int Vfs_Delete(const char* text)
{
    char path[VFS_MAX_PATH + 1];
    FILESYSTEM* fs = Resolve(text, path);
    if (!fs) return 0;
    // remove, rename, makeDir and removeDir are optional; a missing one fails with the last error
    // set, and Sys_SetLastError's result is returned.
    if (!fs->remove) return Sys_SetLastError("Invalid Parameter");
    return fs->remove(fs, path);
}

int Vfs_Rename(const char* text, const char* newText)
{
    char path[VFS_MAX_PATH + 1];
    char newPath[VFS_MAX_PATH + 1];
    FILESYSTEM* fs = Resolve(text, path);
    if (!fs) return 0;
    // newPath is filled even when the new text has no volume prefix; such a text names a path on
    // fs whatever volume it would resolve to.
    if (!newText) return Sys_SetLastError("Invalid Parameter");
    // Renaming never moves a file to another volume.
    if (Vfs_ResolvePath(newText, newPath) != fs && strchr(newText, ':')) return Sys_SetLastError("Invalid Parameter");
    if (!fs->rename) return Sys_SetLastError("Invalid Parameter");
    return fs->rename(fs, path, newPath);
}

int Vfs_MakeDir(const char* text)
{
    char path[VFS_MAX_PATH + 1];
    FILESYSTEM* fs = Resolve(text, path);
    if (!fs) return 0;
    if (!fs->makeDir) return Sys_SetLastError("Invalid Parameter");
    return fs->makeDir(fs, path);
}

int Vfs_RemoveDir(const char* text)
{
    char path[VFS_MAX_PATH + 1];
    FILESYSTEM* fs = Resolve(text, path);
    if (!fs) return 0;
    if (!fs->removeDir) return Sys_SetLastError("Invalid Parameter");
    return fs->removeDir(fs, path);
}

// ---- Directories ---------------------------------------------------------------------

VDIR* Vfs_OpenDir(const char* text)
{
    char path[VFS_MAX_PATH + 1];
    FILESYSTEM* fs = Resolve(text, path);
    if (!fs) return nullptr;
    if (!fs->openDir) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    // Registration does not check dirHandleSize, so at least a VDIR is allocated; the block is
    // zeroed so the entry fields start empty.
    u32 size = fs->dirHandleSize < sizeof(VDIR) ? u32(sizeof(VDIR)) : fs->dirHandleSize;
    VDIR* d = static_cast<VDIR*>(Mem_Alloc(i32(size), VFS_DIR_TAG));
    if (!d) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    memset(d, 0, size);
    d->fileSystem = fs;
    if (!fs->openDir(d, path)) {
        Mem_Free(d, VFS_DIR_TAG);
        return nullptr;
    }
    LinkDir(fs, d);
    return d;
}

VDIR* Vfs_ReadDir(VDIR* d)
{
    // A driver without readDir yields no entries.
    if (!Mem_IsTagged(d, VFS_DIR_TAG) || !d->fileSystem->readDir) return nullptr;
    return d->fileSystem->readDir(d);
}

int Vfs_CloseDir(VDIR* d)
{
    if (!Mem_IsTagged(d, VFS_DIR_TAG)) return 0;
    // closeDir is optional and its result ignored; the handle is always unlinked and freed, and 1
    // returned.
    if (d->fileSystem->closeDir) d->fileSystem->closeDir(d);
    UnlinkDir(d);
    Mem_Free(d, VFS_DIR_TAG);
    return 1;
}
