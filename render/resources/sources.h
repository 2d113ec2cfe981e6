// The resource sources: a folder of files (watched for changes), an in-memory
// store and a skin archive (a tar file ending in ".skin"), with the handlers
// that make folder and archive sources from paths. Resource names are paths
// relative to a source's root without extension; a scale shift s adds "@%dx"
// with 2^s, and the larger scale is tried first.
#pragma once

#include <cstdio>

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "render/resources/resource_manager.h"

struct FILEWATCH;

// ---- Names and files shared by the sources --------------------------------------------

// Names come from projects and devices: a name is refused when it is null or
// empty, starts with '/', holds a '\\', a ".." component or an empty component.
bool ResourceName_IsSafe(const char* name);
// key = name, followed by "@%dx" (2^scale) when scale > 0. False when the key
// does not fit the string (it is never cut).
bool ResourceName_MakeKey(string* key, const char* name, i32 scale);

// Every file a source opens goes through here, so a test can see the paths.
typedef void (*RESOURCE_OPENHOOK)(const char* path);
void ResourceFile_SetOpenHook(RESOURCE_OPENHOOK hook);
FILE* ResourceFile_Open(const char* path);
// Reads the whole file into a Sys_Malloc block; null when it cannot be opened
// or read, or is larger than a u32 size (measured in 64 bits).
void* ResourceFile_ReadWhole(const char* path, u32* bytes);
// A data resource: one block holding an mstring whose text is the bytes, a zero
// byte and zero padding to a multiple of 4. Freed by ResourceFile_FreeData.
string* ResourceFile_MakeData(const void* bytes, u32 size);
void ResourceFile_FreeData(string* data);
// A font block read from a file: checked with Font_Validate and its driver
// fields (release function, texture handle) cleared, since a file's bytes must
// never be taken for a function to call. Frees the block and answers null when
// the check fails.
void* ResourceFile_AcceptFont(void* block, u32 size);
// Frees what a folder or archive source gave the entry (data string, or a
// Sys_Malloc bitmap or font block); data = null.
void ResourceFile_CloseEntry(RESOURCE_ENTRY* entry);

// ---- Folder ------------------------------------------------------------------------

struct SOURCEWATCH;
struct SOURCEWATCHLIST : list<SOURCEWATCHLIST, SOURCEWATCH> {};
struct SOURCEWATCH : element<SOURCEWATCHLIST, SOURCEWATCH> {
    FILEWATCH* watch;
};

class ResourceSourceDir : public ResourceSource {
public:
    RESOURCE_CHANGECALLBACK callback = nullptr;
    void* callbackContext = nullptr;
    FILEWATCH* watch = nullptr; // the folder's own watch
    SOURCEWATCHLIST subWatches; // one per immediate sub-folder

    explicit ResourceSourceDir(const char* path);
    ~ResourceSourceDir() override;
    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request) override;
    void close(RESOURCE_ENTRY* entry) override;
    void setChangeCallback(RESOURCE_CHANGECALLBACK callback, void* context) override;

private:
    void StopWatching();
};

class SourceHandlerDir : public SourceHandler {
public:
    ResourceSource* createSource(const char* path) override;
    bool exists(const char* folder, const char* name) override;
    i32 countEntries(const char* folder) override;
    bool entryName(const char* folder, i32 n, string* out) override;
};

// ---- Memory --------------------------------------------------------------------------

struct MEMBITMAPLIST;
struct MemBitmap : bs_cstring<256, MEMBITMAPLIST, MemBitmap> {
    BITMAP* bitmap = nullptr;
};
struct MEMBITMAPLIST : bs_stringlist<MEMBITMAPLIST, MemBitmap> {};

struct MEMFONTSIZELIST;
struct MemFontSize : element<MEMFONTSIZELIST, MemFontSize> {
    i32 size = 0;
    void* font = nullptr;
};
struct MEMFONTSIZELIST : list<MEMFONTSIZELIST, MemFontSize> {};

struct MEMFONTLIST;
struct MemFontFamily : bs_cstring<256, MEMFONTLIST, MemFontFamily> {
    MEMFONTSIZELIST styles[4]; // new sizes in front
    ~MemFontFamily() override;
};
struct MEMFONTLIST : bs_stringlist<MEMFONTLIST, MemFontFamily> {};

// Holds bitmaps and fonts it does not own; the first one added under a name stays.
class ResourceSourceMem : public ResourceSource {
public:
    MEMBITMAPLIST bitmaps;
    MEMFONTLIST fonts;

    ~ResourceSourceMem() override;
    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request) override;
    void close(RESOURCE_ENTRY* entry) override;
    void addBitmap(const char* name, BITMAP* bitmap) override;
    void addFont(const char* name, i32 size, i32 style, void* font) override;
};

// ---- Skin archive ----------------------------------------------------------------------

struct ARCHIVECHUNKLIST;
struct ArchiveChunk : bs_cstring<128, ARCHIVECHUNKLIST, ArchiveChunk> {
    u32 size = 0;
    u32 offset = 0; // of the member's data in the archive file
};
struct ARCHIVECHUNKLIST : bs_stringlist<ARCHIVECHUNKLIST, ArchiveChunk> {};

class ResourceSourceArchive : public ResourceSource {
public:
    ARCHIVECHUNKLIST members;

    explicit ResourceSourceArchive(const char* path); // path of the ".skin" file
    ~ResourceSourceArchive() override;
    // Reads the member list; false when the archive cannot be opened or holds a
    // link or another member that is not a regular file.
    bool ReadIndex();
    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request) override;
    void close(RESOURCE_ENTRY* entry) override;
    void refresh() override;

private:
    void ClearMembers();
    void* ReadMember(const ArchiveChunk* chunk);
};

class SourceHandlerArchive : public SourceHandler {
public:
    ResourceSource* createSource(const char* path) override;
    bool exists(const char* folder, const char* name) override;
    i32 countEntries(const char* folder) override;
    bool entryName(const char* folder, i32 n, string* out) override;
};
