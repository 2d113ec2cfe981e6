// The resource manager: reference-counted fonts and bitmaps loaded from the
// sources added to it. Callers hold a resource as a handle and give it back
// with Resource_Release.
#pragma once

#include "foundation/base.h"

struct BITMAP;
struct BITMAPFONT;

enum : u32 {
    RESOURCE_FONT = 1,
    RESOURCE_BITMAP = 2,
};

// A loaded resource. For a font, data holds the bytes of the font file and
// font is that block once it passed Font_Validate (null otherwise).
struct RESOURCE {
    u32 refs;
    u32 kind;
    char name[256]; // family name of a font, path of a bitmap
    u32 size;       // font size in pixels
    u32 style;
    void* data;
    u32 dataSize;
    BITMAPFONT* font;
    BITMAP* bitmap;
    RESOURCE* next; // the manager's list of loaded resources
};

// A place resources are read from. load returns 1 and a block from Sys_Malloc
// that the manager then owns, or 0 when the source does not have the resource.
struct RESOURCESOURCE {
    int (*load)(RESOURCESOURCE* source, u32 kind, const char* name, int size, int style, void** data, u32* bytes);
    void* context;
    RESOURCESOURCE* next;
};

// A kind of place resources can be found in: a folder or a ".skin" archive.
// The manager owns the handlers it is given and asks them in the order added.
struct SourceHandler {
    virtual ~SourceHandler() = default;
    SourceHandler* next = nullptr;
};
struct SourceHandlerDir : SourceHandler {};
struct SourceHandlerArchive : SourceHandler {};

struct RESOURCEMANAGER {
    char defaultFontName[64];
    RESOURCESOURCE* sources;
    SourceHandler* handlers;
    RESOURCE* loaded;
    i32 options[4]; // option 0: the display scale level
};

// The one resource manager of the program.
extern RESOURCEMANAGER Resource_Manager;

void Resource_SetDefaultFontName(RESOURCEMANAGER* manager, const char* name);
RESOURCE* Resource_GetFont(RESOURCEMANAGER* manager, const char* name, int size, int style);
RESOURCE* Resource_GetBitmap(RESOURCEMANAGER* manager, const char* name);
void Resource_AddRef(RESOURCEMANAGER* manager, RESOURCE* resource);
void Resource_Release(RESOURCEMANAGER* manager, RESOURCE* resource);
int Resource_GetOption(RESOURCEMANAGER* manager, int option, i32* value);
// Appends a handler at the end of the handler list; the manager owns it.
void Resource_AddSourceHandler(RESOURCEMANAGER* manager, SourceHandler* handler);
void Resource_AddSource(RESOURCEMANAGER* manager, RESOURCESOURCE* source);
void Resource_RemoveSource(RESOURCEMANAGER* manager, RESOURCESOURCE* source);
// Reloads every loaded bitmap, so that changed project resources take effect.
void Resource_ReloadAll(RESOURCEMANAGER* manager);
