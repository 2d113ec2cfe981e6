// Registries of file-system drivers and storage media, formatting, mounting
// and unmounting. Both registries are doubly linked, newest first.
#include <cstring>

#include "foundation/mem.h"
#include "foundation/error.h"
#include "foundation/text.h"
#include "foundation/vfs.h"
#include "foundation/vfs_local.h"

namespace {
// Registered driver copies and registered media, each a doubly linked list with the newest at the
// head.
FILESYSTEM* drivers = nullptr;
STORAGEMEDIA* media = nullptr;

// Mounted instances carry the same tag as driver copies, so the tag alone cannot tell them apart;
// only membership in the drivers list marks a registered driver.
bool IsRegisteredDriver(const FILESYSTEM* fs)
{
    if (!Mem_IsTagged(fs, VFS_FILESYSTEM_TAG)) return false;
    for (FILESYSTEM* d = drivers; d; d = d->next)
        if (d == fs) return true;
    return false;
}

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8; values above 0xFFFFFFFC wrap to 0.
u32 Round4(u32 n) { return (n + 3u) & ~3u; }
} // namespace

bool Vfs_IsMedium(const STORAGEMEDIA* medium) { return Mem_IsTagged(medium, VFS_MEDIA_TAG); }

bool Vfs_IsMountedInstance(const FILESYSTEM* fs)
{
    // A driver copy fails the last test: its medium is null, and while it formats a medium that
    // medium's fileSystem is still null.
    return Mem_IsTagged(fs, VFS_FILESYSTEM_TAG) && Vfs_IsMedium(fs->medium) && fs->medium->fileSystem == fs;
}

STORAGEMEDIA* Vfs_FirstMedia() { return media; }

// ---- Drivers ---------------------------------------------------------------------------------

FILESYSTEM* Vfs_RegisterFileSystem(const FILESYSTEM* d)
{
    if (!d || !d->name || d->instanceSize < sizeof(FILESYSTEM) || d->fileHandleSize < sizeof(VFILE) || !d->open ||
        !d->close || !d->mount || !d->read) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    if (Vfs_FindFileSystem(d->name)) {
        Sys_SetLastError("FileSystem '%s' already exist", d->name);
        return nullptr;
    }
    u32 nameBytes = u32(strlen(d->name)) + 1;
    // One block holds the record followed by its name, so freeing the block frees both.
    FILESYSTEM* copy = static_cast<FILESYSTEM*>(Mem_Alloc(i32(sizeof(FILESYSTEM) + nameBytes), VFS_FILESYSTEM_TAG));
    if (!copy) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    memcpy(copy, d, sizeof(FILESYSTEM));
    char* name = reinterpret_cast<char*>(copy + 1);
    memcpy(name, d->name, nameBytes);
    copy->name = name;
    // Instance-only fields are cleared; the copy serves as the template that Vfs_Mount clones for
    // each medium.
    copy->medium = nullptr;
    copy->volumeName = nullptr;
    copy->files = nullptr;
    copy->dirs = nullptr;
    copy->totalBytes = copy->freeBytes = 0;
    copy->prev = nullptr;
    copy->next = drivers;
    if (drivers) drivers->prev = copy;
    drivers = copy;
    return copy;
}

void Vfs_UnregisterFileSystem(FILESYSTEM* driver)
{
    if (!IsRegisteredDriver(driver)) return;
    // Instances are separate blocks, found by driver name rather than pointer; they must go before
    // the driver is freed because an instance's name points into the driver's block. Releasing
    // does not unlink media, so m->next stays valid.
    for (STORAGEMEDIA* m = media; m; m = m->next)
        if (m->fileSystem && strcmp(m->fileSystem->name, driver->name) == 0) Vfs_ReleaseFileSystem(m->fileSystem);
    if (driver->prev)
        driver->prev->next = driver->next;
    else
        drivers = driver->next;
    if (driver->next) driver->next->prev = driver->prev;
    Mem_Free(driver, VFS_FILESYSTEM_TAG);
}

FILESYSTEM* Vfs_FindFileSystem(const char* name)
{
    if (!name) return nullptr;
    for (FILESYSTEM* d = drivers; d; d = d->next)
        if (strcmp(d->name, name) == 0) return d;
    return nullptr;
}

FILESYSTEM* Vfs_NextFileSystem(const FILESYSTEM* driver)
{
    if (!driver) return drivers;
    return IsRegisteredDriver(driver) ? driver->next : nullptr;
}

// ---- Media ------------------------------------------------------------------------------------

STORAGEMEDIA* Vfs_RegisterMedia(const STORAGEMEDIA* d)
{
    // A zero sector size would make every transfer divide by zero.
    if (!d || d->size < sizeof(STORAGEMEDIA) || !d->read || d->sectorSize == 0) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    const char* srcName = d->name ? d->name : "";
    // Block layout: the record rounded up to 8 bytes, the sector cache and the buffer (each
    // rounded up to 4), then the name. With size 120, sectorSize 512, bufferSize 0 and name
    // "NAND": cache at 120, buffer and name at 632, total 637.
    u64 head = (u64(d->size) + 7u) & ~u64(7);
    u64 cacheBytes = Round4(d->sectorSize);
    u64 bufferBytes = Round4(d->bufferSize);
    u64 nameBytes = strlen(srcName) + 1;
    u64 total = head + cacheBytes + bufferBytes + nameBytes;
    // The caps reject sizes whose Round4 result could wrap to 0 before the rounded values are
    // used; the total must fit the i32 Mem_Alloc takes.
    if (d->sectorSize > 0x40000000u || d->bufferSize > 0x40000000u || total > 0x7FFFFFFFu) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    u8* block = static_cast<u8*>(Mem_Alloc(i32(total), VFS_MEDIA_TAG));
    if (!block) {
        Sys_SetLastError("Invalid Parameter");
        return nullptr;
    }
    memset(block, 0, size_t(total));
    // size bytes are copied so a provider's own fields after the standard ones come along; the
    // cache starts zeroed from the memset above.
    memcpy(block, d, d->size);
    STORAGEMEDIA* m = reinterpret_cast<STORAGEMEDIA*>(block);
    m->cache = block + head;
    m->buffer = block + head + cacheBytes;
    char* name = reinterpret_cast<char*>(block + head + cacheBytes + bufferBytes);
    memcpy(name, srcName, size_t(nameBytes));
    m->name = name;
    m->fileSystem = nullptr;
    m->cachedSector = VFS_NO_SECTOR;
    m->prev = nullptr;
    m->next = media;
    if (media) media->prev = m;
    media = m;
    return m;
}

void Vfs_UnregisterMedia(STORAGEMEDIA* medium)
{
    if (!Vfs_IsMedium(medium)) return;
    // A mounted instance is released first so its files and directories close while the medium is
    // still registered.
    if (medium->fileSystem) Vfs_ReleaseFileSystem(medium->fileSystem);
    if (medium->prev)
        medium->prev->next = medium->next;
    else
        media = medium->next;
    if (medium->next) medium->next->prev = medium->prev;
    Mem_Free(medium, VFS_MEDIA_TAG);
}

STORAGEMEDIA* Vfs_FindMedia(const char* name)
{
    if (!name) return nullptr;
    // Medium names compare case-sensitively, unlike volume names in Vfs_ResolvePath.
    for (STORAGEMEDIA* m = media; m; m = m->next)
        if (strcmp(m->name, name) == 0) return m;
    return nullptr;
}

STORAGEMEDIA* Vfs_NextMedia(const STORAGEMEDIA* medium)
{
    if (!medium) return media;
    return Vfs_IsMedium(medium) ? medium->next : nullptr;
}

const char* Vfs_GetMediaName(const STORAGEMEDIA* medium) { return Vfs_IsMedium(medium) ? medium->name : nullptr; }

// ---- Format, mount, unmount ----------------------------------------------------------------

int Vfs_Format(const char* mediaName, const char* label, const char* driverName)
{
    STORAGEMEDIA* m = Vfs_FindMedia(mediaName);
    if (!m) return Sys_SetLastError("Invalid Parameter");
    // Formatting needs the medium unmounted; Sys_SetLastError's result is the failure value.
    if (m->fileSystem) return Sys_SetLastError("Storage Media '%s' is still Mounted.", m->name);
    if (!label) label = "";
    if (driverName) {
        FILESYSTEM* d = Vfs_FindFileSystem(driverName);
        if (!d || !d->format) return Sys_SetLastError("Invalid Parameter");
        // The driver copy lends its medium field for the call and has it cleared afterwards, so
        // the template names no medium.
        d->medium = m;
        int ok = d->format(d, label);
        d->medium = nullptr;
        return ok;
    }
    // Set before the loop so a run where no driver formats still leaves an error; a driver's own
    // error may replace it.
    Sys_SetLastError("Invalid Parameter");
    for (FILESYSTEM* d = drivers; d; d = d->next) {
        if (!d->format) continue;
        d->medium = m;
        int ok = d->format(d, label);
        d->medium = nullptr;
        if (ok) return ok;
    }
    return 0;
}

int Vfs_Mount(const char* mediaName)
{
    STORAGEMEDIA* m = Vfs_FindMedia(mediaName);
    if (!m) return Sys_SetLastError("Invalid Parameter");
    // Already mounted counts as success without trying any driver.
    if (m->fileSystem) return 1;
    for (FILESYSTEM* d = drivers; d; d = d->next) {
        // A failed allocation skips to the next driver rather than ending the mount.
        FILESYSTEM* fs = static_cast<FILESYSTEM*>(Mem_Alloc(i32(d->instanceSize), VFS_FILESYSTEM_TAG));
        if (!fs) continue;
        // Bytes past the record, the driver's own data, start zeroed; the copied name and
        // operations point into the driver copy.
        memset(fs, 0, d->instanceSize);
        memcpy(fs, d, sizeof(FILESYSTEM));
        fs->prev = fs->next = nullptr;
        fs->files = nullptr;
        fs->dirs = nullptr;
        fs->medium = m;
        // Set before mount so the instance already passes Vfs_IsMountedInstance and the medium
        // leads back to it while the driver mounts.
        m->fileSystem = fs;
        if (fs->mount(fs)) return 1;
        // On refusal the medium is detached and the next driver is tried; 0 when none takes it.
        m->fileSystem = nullptr;
        Mem_Free(fs, VFS_FILESYSTEM_TAG);
    }
    return 0;
}

int Vfs_Unmount(const char* mediaName)
{
    STORAGEMEDIA* m = Vfs_FindMedia(mediaName);
    if (!m || !m->fileSystem) return 0;
    Vfs_ReleaseFileSystem(m->fileSystem);
    return 1;
}

void Vfs_ReleaseFileSystem(FILESYSTEM* fs)
{
    if (!Vfs_IsMountedInstance(fs)) return;
    while (VDIR* d = fs->dirs) Vfs_CloseDir(d);
    while (VFILE* f = fs->files) Vfs_Close(f);
    // Every directory and file has been closed through Vfs_CloseDir and Vfs_Close, which unlink
    // each one, so the driver unmounts with no open handles.
    if (fs->unmount) fs->unmount(fs);
    // Cleared after unmount so the driver's unmount still sees the medium leading back to its
    // instance.
    fs->medium->fileSystem = nullptr;
    Mem_Free(fs, VFS_FILESYSTEM_TAG);
}

void Vfs_PollAll()
{
    for (STORAGEMEDIA* m = media; m; m = m->next)
        if (m->fileSystem && m->fileSystem->poll) m->fileSystem->poll(m->fileSystem);
}
