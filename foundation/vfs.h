// Virtual file system for raw storage media (flash and the like): media and
// file-system drivers are registered by name, a medium is mounted by trying
// each driver in turn, and files are reached through "VOLUME:path" texts with
// stdio-like calls. Host files do not go through here (see file.h).
//
// Records are plain C records handed around by pointer. Every handle is a
// tracked block (mem.h) with its own tag, so a stale or foreign pointer is
// refused without being touched:
//   STORAGEMEDIA '__SM', FILESYSTEM '__FS' (registered drivers and mounted
//   instances), VFILE 'FILE', VDIR '_DIR'.
// Every failure sets the last error (sys.h) and returns 0 or null.
// Main thread only.
#pragma once

#include "foundation/base.h"

class string;
struct FILESYSTEM;
struct VFILE;
struct VDIR;

constexpr u32 VFS_MEDIA_TAG = FOURCC("__SM");
constexpr u32 VFS_FILESYSTEM_TAG = FOURCC("__FS");
constexpr u32 VFS_FILE_TAG = FOURCC("FILE");
constexpr u32 VFS_DIR_TAG = FOURCC("_DIR");

// Longest path part that Vfs_ResolvePath copies out (characters).
constexpr u32 VFS_MAX_PATH = 256;
// The cached-sector value that means "nothing cached".
constexpr u32 VFS_NO_SECTOR = 0xFFFFFFFFu;

// ---- Storage media -----------------------------------------------------------------

// A block device. The provider fills a descriptor (it may extend it with its
// own fields after these: `size` bytes are copied) and registers it; the
// operations then receive the registered copy. Offsets and sizes are bytes.
// The operations return non-zero on success.
struct STORAGEMEDIA {
    STORAGEMEDIA* prev;
    STORAGEMEDIA* next;
    FILESYSTEM* fileSystem; // the mounted instance, null when not mounted
    u32 size;               // bytes of the descriptor, at least sizeof(STORAGEMEDIA)
    const char* name;
    u32 mediaSize;
    u32 sectorSize;
    u32 bufferSize;
    int (*read)(STORAGEMEDIA* medium, void* buffer, u32 offset, u32 size);
    int (*write)(STORAGEMEDIA* medium, const void* buffer, u32 offset, u32 size);
    int (*erase)(STORAGEMEDIA* medium, u32 offset, u32 size);
    int (*isIdle)(STORAGEMEDIA* medium);
    int (*control)(STORAGEMEDIA* medium, u32 code, void* data);
    u32 cachedSector; // offset of the sector held in cache, VFS_NO_SECTOR for none
    u8* cache;        // one sector
    u8* buffer;       // bufferSize bytes for the driver's use
};
static_assert(sizeof(void*) != 8 || sizeof(STORAGEMEDIA) == 120, "medium record layout");

// ---- File-system drivers -----------------------------------------------------------

// A driver descriptor and, at mount, the mounted instance: the first
// sizeof(FILESYSTEM) bytes of the descriptor are copied into a block of
// `instanceSize` bytes (the rest zeroed) that the driver uses for its own
// data. `open` receives the path part (without the volume prefix); every
// other path operation does too.
struct FILESYSTEM {
    FILESYSTEM* prev;
    FILESYSTEM* next;
    STORAGEMEDIA* medium;   // the medium it is mounted on (during format: the medium to format)
    u32 instanceSize;       // at least sizeof(FILESYSTEM)
    const char* name;       // driver name ("FFS")
    const char* volumeName; // set by the driver at mount
    u32 totalBytes;
    u32 freeBytes;
    VFILE* files;       // open files, newest first
    u32 fileHandleSize; // at least sizeof(VFILE)
    VDIR* dirs;         // open directories, newest first
    u32 dirHandleSize;  // at least sizeof(VDIR) is allocated

    int (*mount)(FILESYSTEM* fs);
    int (*unmount)(FILESYSTEM* fs);
    int (*poll)(FILESYSTEM* fs);
    int (*format)(FILESYSTEM* fs, const char* label);
    int (*open)(VFILE* file, const char* path, int write);
    int (*close)(VFILE* file);
    u32 (*read)(VFILE* file, void* buffer, u32 bytes);
    u32 (*write)(VFILE* file, const void* buffer, u32 bytes);
    u32 (*seek)(VFILE* file, u32 position);
    int (*remove)(FILESYSTEM* fs, const char* path);
    int (*rename)(FILESYSTEM* fs, const char* path, const char* newPath);
    int (*makeDir)(FILESYSTEM* fs, const char* path);
    int (*removeDir)(FILESYSTEM* fs, const char* path);
    int (*openDir)(VDIR* dir, const char* path);
    VDIR* (*readDir)(VDIR* dir);
    int (*closeDir)(VDIR* dir);
};
static_assert(sizeof(void*) != 8 || sizeof(FILESYSTEM) == 216, "file-system record layout");

// An open file: a block of the driver's file handle size (driver data after
// these fields) followed by a copy of the caller's path.
struct VFILE {
    const char* path;
    u32 size;
    VFILE* prev;
    VFILE* next;
    FILESYSTEM* fileSystem;
    u32 position;
};
static_assert(sizeof(void*) != 8 || sizeof(VFILE) == 48, "file record layout");

// An open directory; readdir fills the entry fields.
struct VDIR {
    const char* entryName;
    u32 entrySize;
    u8 entryFlags; // FFS: bit 0 file, bit 1 directory
    VDIR* prev;
    VDIR* next;
    FILESYSTEM* fileSystem;
};

// ---- Registries ------------------------------------------------------------------------

// Copies and registers a driver; the copy, or null ("Invalid Parameter" for a
// too-small instance or file handle size or a missing open, close, mount or
// read; "FileSystem '%s' already exist" for a name in use).
FILESYSTEM* Vfs_RegisterFileSystem(const FILESYSTEM* descriptor);
// Unmounts every medium mounted with a driver of that name, then frees it.
void Vfs_UnregisterFileSystem(FILESYSTEM* driver);
FILESYSTEM* Vfs_FindFileSystem(const char* name);
// The driver after `driver`, the first one for null.
FILESYSTEM* Vfs_NextFileSystem(const FILESYSTEM* driver);

// Copies and registers a medium with its sector cache and buffer; the copy or
// null ("Invalid Parameter").
STORAGEMEDIA* Vfs_RegisterMedia(const STORAGEMEDIA* descriptor);
// Unmounts, unlinks and frees it.
void Vfs_UnregisterMedia(STORAGEMEDIA* medium);
STORAGEMEDIA* Vfs_FindMedia(const char* name);
STORAGEMEDIA* Vfs_NextMedia(const STORAGEMEDIA* medium);
const char* Vfs_GetMediaName(const STORAGEMEDIA* medium);

// Formats an unmounted medium with the named driver, or with the first driver
// whose format succeeds when driverName is null.
int Vfs_Format(const char* mediaName, const char* label, const char* driverName);
// 1 when mounted (or already mounted), 0 when no driver takes the medium.
int Vfs_Mount(const char* mediaName);
int Vfs_Unmount(const char* mediaName);
// Closes the instance's directories and files, unmounts and frees it.
void Vfs_ReleaseFileSystem(FILESYSTEM* instance);
// Polls every mounted instance (background work such as erasing). The main
// loop calls it once per frame.
void Vfs_PollAll();

// ---- Sector I/O --------------------------------------------------------------------

int Vfs_MediaRead(STORAGEMEDIA* medium, u32 offset, void* buffer, u32 size);
int Vfs_MediaWrite(STORAGEMEDIA* medium, u32 offset, const void* buffer, u32 size);
int Vfs_MediaErase(STORAGEMEDIA* medium, u32 offset, u32 size);
int Vfs_MediaIsIdle(STORAGEMEDIA* medium);
int Vfs_MediaControl(STORAGEMEDIA* medium, u32 code, void* data);

// ---- Paths and volumes -------------------------------------------------------------

// Splits "VOLUME:path": copies the path part (at most VFS_MAX_PATH characters)
// to pathOut (VFS_MAX_PATH + 1 bytes) and returns the mounted volume of that
// name (ASCII case-insensitive); without a volume name, or when none matches,
// the first mounted volume in media order; null when nothing is mounted.
FILESYSTEM* Vfs_ResolvePath(const char* text, char* pathOut);
// Outputs may be null. 0 when the text reaches no volume.
int Vfs_GetVolumeInfo(const char* text, const char** mediaName, const char** driverName, u32* totalBytes,
                      u32* freeBytes);

// Folds path into s: an absolute path ('/' or '\\' first) replaces s with
// "/", a relative one is appended after '/'; "." is dropped, ".." removes the
// last component, repeated separators count as one, and a trailing '/' is
// removed (the root is the empty text).
void Path_Normalize(string* s, const char* path);
// root, then the current directory (relative paths only), then path, folded
// by the same rules; the root part is never removed.
void Path_Combine(string* out, const char* root, const char* currentDir, const char* path);

// ---- Files and directories -----------------------------------------------------------

// mode "w..." opens for writing (a new file replaces an old one), anything
// else for reading.
VFILE* Vfs_Open(const char* path, const char* mode);
int Vfs_Close(VFILE* file);
// stdio order; the number of whole items transferred.
u32 Vfs_Read(void* buffer, u32 size, u32 count, VFILE* file);
u32 Vfs_Write(const void* buffer, u32 size, u32 count, VFILE* file);
// whence 0: offset; 1: position + offset; 2: size - offset. Clamped to
// [0, size]; returns the new position.
u32 Vfs_Seek(VFILE* file, i32 offset, int whence);
u32 Vfs_Tell(const VFILE* file);
u32 Vfs_GetSize(const VFILE* file);

int Vfs_Delete(const char* path);
int Vfs_Rename(const char* path, const char* newPath);
int Vfs_MakeDir(const char* path);
int Vfs_RemoveDir(const char* path);

VDIR* Vfs_OpenDir(const char* path);
// The handle with its entry fields set, or null after the last entry.
VDIR* Vfs_ReadDir(VDIR* dir);
int Vfs_CloseDir(VDIR* dir);
