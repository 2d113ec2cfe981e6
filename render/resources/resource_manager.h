// The resource manager: one shared, counted entry per requested bitmap, font or
// data file, loaded from an ordered list of sources (newest first) and reloaded
// when the scale, a skin or a watched folder changes. Entries are never null:
// data is null while no source provides the name, so holders check data at
// each use. Source handlers turn paths into sources and answer the skin list's
// questions about folders. Main thread only.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"

struct BITMAP;
struct RESOURCE_ENTRY;
class ResourceSource;
class SourceHandler;

// Kinds of entries.
enum : u32 {
    RESOURCE_BITMAP = 0,
    RESOURCE_FONT = 1,
    RESOURCE_DATA = 2,
    RESOURCE_KINDS = 3,
};

// Listener events.
enum : u32 {
    RESOURCE_EVENT_LOADED = 0, // (re)loaded from a source
    RESOURCE_EVENT_LOST = 1,   // lost its source and no other source has it
};

// Options of Resource_SetOption / Resource_GetOption.
enum : u32 {
    RESOURCE_OPTION_SCALE = 0,        // scale shift of requests: 0 = 1x, 1 = 2x, n = 2^n x
    RESOURCE_OPTION_FOLLOW_SCALE = 1, // requests take the manager's scale
    RESOURCE_OPTION_WATCH = 2,        // sources report changes of their files
};

// Names of this many characters or more are refused rather than cut.
constexpr u32 RESOURCE_NAME_MAX = 127;

struct RESOURCE_REQUEST {
    i32 size;  // fonts
    i32 style; // fonts: 0 to 3
    i32 scale; // scale shift
};

typedef void (*RESOURCE_CALLBACK)(u32 event, RESOURCE_ENTRY* entry, void* context);

struct RESOURCE_LISTENERLIST;
struct RESOURCE_LISTENER : element<RESOURCE_LISTENERLIST, RESOURCE_LISTENER> {
    RESOURCE_CALLBACK callback;
    void* context;
};
struct RESOURCE_LISTENERLIST : list<RESOURCE_LISTENERLIST, RESOURCE_LISTENER> {};

struct RESOURCE_ENTRYLIST;
struct RESOURCE_ENTRY : element<RESOURCE_ENTRYLIST, RESOURCE_ENTRY> {
    u32 kind;
    // BITMAP, bitmap-font block or data string (an mstring whose text is the
    // file); null while missing.
    void* data;
    RESOURCE_REQUEST request;
    i32 refCount;
    ResourceSource* source; // the source that provided data; null = missing
    cstring<128> name;
    RESOURCE_LISTENERLIST listeners;
};
struct RESOURCE_ENTRYLIST : list<RESOURCE_ENTRYLIST, RESOURCE_ENTRY> {};

// Given to sources while watching is on; they call it (on the main thread)
// when their files change.
typedef void (*RESOURCE_CHANGECALLBACK)(ResourceSource* source, void* context);

struct ResourceSourceList : list<ResourceSourceList, ResourceSource> {};

// A place resources are loaded from.
class ResourceSource : public element<ResourceSourceList, ResourceSource> {
public:
    cstring<256> name;

    ResourceSource() = default;
    ResourceSource(const ResourceSource&) = delete;
    ResourceSource& operator=(const ResourceSource&) = delete;
    // Unlinks the source from its list.
    virtual ~ResourceSource();
    // On success sets the entry's kind, source (this) and data.
    virtual bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request);
    // Frees what open gave the entry; data = null.
    virtual void close(RESOURCE_ENTRY* entry);
    virtual void addBitmap(const char* name, BITMAP* bitmap);
    virtual void addFont(const char* name, i32 size, i32 style, void* font);
    virtual void refresh();
    virtual void setChangeCallback(RESOURCE_CHANGECALLBACK callback, void* context);
};

void ResourceSource_Unlink(ResourceSource* source);

struct SourceHandlerList : list<SourceHandlerList, SourceHandler> {};

// A kind of place resources can be found in (a folder, a skin archive).
class SourceHandler : public element<SourceHandlerList, SourceHandler> {
public:
    SourceHandler() = default;
    SourceHandler(const SourceHandler&) = delete;
    SourceHandler& operator=(const SourceHandler&) = delete;
    virtual ~SourceHandler(); // unlinks the handler
    virtual ResourceSource* createSource(const char* path) = 0;
    virtual bool exists(const char* folder, const char* name);
    virtual i32 countEntries(const char* folder);
    virtual bool entryName(const char* folder, i32 n, string* out);
};

class ResourceSourceMem;

struct RESOURCEMANAGER {
    ResourceSourceMem* memorySource;
    SourceHandlerList handlers;
    ResourceSourceList sources;
    RESOURCE_ENTRYLIST resources[RESOURCE_KINDS];
    i32 scale;
    u8 followScale;
    u8 watching;
    cstring<64> defaultFontName;

    RESOURCEMANAGER();
    // Empties the entry lists without freeing the entries (holders may still
    // point at them), then deletes every source and every handler.
    ~RESOURCEMANAGER();
};

// The one resource manager of the program.
extern RESOURCEMANAGER Resource_Manager;

void Resource_CreateManager(RESOURCEMANAGER* manager);
// Deletes every source and handler and forgets every entry (see the destructor).
void Resource_DestroyManager(RESOURCEMANAGER* manager);

// Appends the handler; the manager owns it.
void Resource_AddSourceHandler(RESOURCEMANAGER* manager, SourceHandler* handler);
// Puts the source in front of the others.
bool Resource_AddSource(RESOURCEMANAGER* manager, ResourceSource* source);
// False when a source of that name exists or no handler makes a source for the
// path; else the first handler's source goes in front. The manager owns it.
bool Resource_AddSourcePath(RESOURCEMANAGER* manager, const char* path);
// Takes the source out; its entries go to the remaining sources (event 0) or
// turn missing (event 1). The source is not deleted.
void Resource_RemoveSource(RESOURCEMANAGER* manager, ResourceSource* source);
// Removes the first source of that name as above and deletes it.
void Resource_RemoveSourceNamed(RESOURCEMANAGER* manager, const char* name);
void Resource_RefreshSourceNamed(RESOURCEMANAGER* manager, const char* name);
void Resource_RefreshSources(RESOURCEMANAGER* manager);
// The first source named name, or null.
ResourceSource* Resource_FindSourceNamed(RESOURCEMANAGER* manager, const char* name);

bool Resource_HasFolderEntry(RESOURCEMANAGER* manager, const char* folder, const char* name);
i32 Resource_CountFolderEntries(RESOURCEMANAGER* manager, const char* folder);
bool Resource_GetFolderEntry(RESOURCEMANAGER* manager, const char* folder, i32 n, string* out);

void Resource_SetOption(RESOURCEMANAGER* manager, u32 option, i32 value);
bool Resource_GetOption(RESOURCEMANAGER* manager, u32 option, i32* value);
// Family used when a font is requested without a name (63 characters kept).
void Resource_SetDefaultFontName(RESOURCEMANAGER* manager, const char* name);

// Never null. A name of 128 characters or more is refused: the entry stays
// missing, is shared with no other request, and the last error says why.
RESOURCE_ENTRY* Resource_Acquire(RESOURCEMANAGER* manager, const char* name, u32 kind, const RESOURCE_REQUEST* request);
RESOURCE_ENTRY* Resource_GetBitmap(RESOURCEMANAGER* manager, const char* name);
RESOURCE_ENTRY* Resource_GetFont(RESOURCEMANAGER* manager, const char* name, i32 size, i32 style);
RESOURCE_ENTRY* Resource_GetData(RESOURCEMANAGER* manager, const char* name);
void Resource_AddRef(RESOURCEMANAGER* manager, RESOURCE_ENTRY* entry);
void Resource_Release(RESOURCEMANAGER* manager, RESOURCE_ENTRY* entry);
// Bit value 2: reopen loaded entries; bit value 1: retry missing ones.
void Resource_Reload(RESOURCEMANAGER* manager, u32 bits);
void Resource_ReloadAll(RESOURCEMANAGER* manager);

void Resource_AddListener(RESOURCE_ENTRY* entry, RESOURCE_CALLBACK callback, void* context);
void Resource_RemoveListener(RESOURCE_ENTRY* entry, RESOURCE_CALLBACK callback, void* context);
void Resource_NotifyListeners(RESOURCE_ENTRY* entry, u32 event);

void Resource_AddMemoryBitmap(RESOURCEMANAGER* manager, const char* name, BITMAP* bitmap);
void Resource_AddMemoryFont(RESOURCEMANAGER* manager, const char* name, i32 size, i32 style, void* font);

// Frees the driver's texture of the entry's data (bitmap or font block); the
// data itself stays.
void Resource_ReleaseGpuData(RESOURCE_ENTRY* entry);
