// The resource manager's entries, sources, options and reloads.
#include <cstring>
#include <initializer_list>

#include "foundation/error.h"
#include "render/bitmap_font.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"

RESOURCEMANAGER Resource_Manager;

// The global instance sets itself up through Resource_CreateManager and tears down through
// Resource_DestroyManager.
RESOURCEMANAGER::RESOURCEMANAGER() { Resource_CreateManager(this); }

RESOURCEMANAGER::~RESOURCEMANAGER() { Resource_DestroyManager(this); }

void Resource_CreateManager(RESOURCEMANAGER* manager)
{
    manager->handlers = {};
    manager->sources = {};
    for (RESOURCE_ENTRYLIST& l : manager->resources) l = {};
    manager->scale = 0;
    manager->followScale = 1;
    manager->watching = 0;
    manager->defaultFontName.Clear();
    // The memory source starts as the only source. Later sources are prepended, so it ends up last
    // and is asked after every file source.
    manager->memorySource = new ResourceSourceMem;
    List_Prepend(&manager->sources, manager->memorySource);
}

void Resource_DestroyManager(RESOURCEMANAGER* manager)
{
    // Entries are only detached from their lists here, not freed.
    for (RESOURCE_ENTRYLIST& l : manager->resources) List_DetachAll(&l);
    while (ResourceSource* s = manager->sources.first) delete s; // unlinks itself
    while (SourceHandler* h = manager->handlers.first) delete h;
    // Cleared so the memory helpers find no source after teardown.
    manager->memorySource = nullptr;
}

// ---- Entries --------------------------------------------------------------------------

void Resource_ReleaseGpuData(RESOURCE_ENTRY* entry)
{
    // Only the texture side is released; the bitmap or font block itself stays with the entry.
    if (!entry || !entry->data) return;
    if (entry->kind == RESOURCE_BITMAP) {
        BITMAP* bitmap = static_cast<BITMAP*>(entry->data);
        // A bitmap with neither a texture nor a release function needs nothing.
        if (bitmap->texture || bitmap->release) Bitmap_ReleaseTexture(bitmap);
    } else if (entry->kind == RESOURCE_FONT) {
        // Font block: a marker 0xABCD at byte 6 means no cached texture;
        // otherwise the release function sits at byte 8 and the texture at 16.
        u8* block = static_cast<u8*>(entry->data);
        u16 marker;
        std::memcpy(&marker, block + 6, sizeof marker);
        if (marker == 0xABCD) return;
        void* texture;
        std::memcpy(&texture, block + 16, sizeof texture);
        if (!texture) return;
        void (*release)(void*);
        std::memcpy(&release, block + 8, sizeof release);
        // The texture field is cleared before the release call, so a second call finds it null and
        // returns early.
        std::memset(block + 16, 0, sizeof texture);
        if (release) release(texture);
    }
}

// Releases the cached GPU data and lets the source close the entry.
static void CloseEntry(RESOURCE_ENTRY* entry)
{
    // GPU data goes first, while the block it lives in is still valid; the source then frees the
    // block.
    Resource_ReleaseGpuData(entry);
    if (entry->source) entry->source->close(entry);
    // Both are cleared so the entry counts as missing, and a reload with bit 1 may reopen it.
    entry->source = nullptr;
    entry->data = nullptr;
}

// Asks the sources in order; true when one opened the entry.
static bool OpenFromSources(RESOURCEMANAGER* manager, RESOURCE_ENTRY* entry)
{
    for (ResourceSource* s = manager->sources.first; s; s = s->next) {
        // The first source that opens the entry owns it. Sources are prepended when added, so a
        // newer source overrides older ones for the same name.
        if (s->open(entry, entry->name.text, entry->kind, &entry->request)) {
            entry->source = s;
            return true;
        }
        // Whatever a failed open wrote is dropped, so the next source starts from null.
        entry->data = nullptr;
    }
    return false;
}

static void FreeEntry(RESOURCE_ENTRY* entry)
{
    // Listeners are owned by the entry and deleted with it.
    while (RESOURCE_LISTENER* l = entry->listeners.first) {
        List_UnlinkNode(l);
        delete l;
    }
    List_UnlinkNode(entry);
    delete entry;
}

RESOURCE_ENTRY* Resource_Acquire(RESOURCEMANAGER* manager, const char* name, u32 kind, const RESOURCE_REQUEST* request)
{
    // A null name acts as the empty name, and an unknown kind is treated as data.
    if (!name) name = "";
    if (kind >= RESOURCE_KINDS) kind = RESOURCE_DATA;
    RESOURCE_REQUEST r = request ? *request : RESOURCE_REQUEST{0, 0, 0};
    // With follow-scale on, the manager's scale overrides the request's.
    if (manager->followScale) r.scale = manager->scale;

    // The scan stops one past the limit, so at most RESOURCE_NAME_MAX + 1 characters are read.
    size_t length = strnlen(name, RESOURCE_NAME_MAX + 1);
    if (length > RESOURCE_NAME_MAX) {
        // A cut name could load another file; such a request gets an entry of
        // its own that stays missing and is in no list, so nothing finds it.
        Sys_SetLastError("Resource name too long (at most %u characters): %.40s...", RESOURCE_NAME_MAX, name);
        RESOURCE_ENTRY* entry = new RESOURCE_ENTRY;
        entry->kind = kind;
        entry->data = nullptr;
        entry->request = r;
        entry->refCount = 1;
        entry->source = nullptr;
        return entry;
    }

    // An existing entry is shared even when it is missing. Fonts also need equal size and style;
    // scale is not compared.
    for (RESOURCE_ENTRY* e = manager->resources[kind].first; e; e = e->next) {
        if (e->name.Compare(name) != 0) continue;
        if (kind == RESOURCE_FONT && (e->request.size != r.size || e->request.style != r.style)) continue;
        e->refCount++;
        return e;
    }

    RESOURCE_ENTRY* entry = new RESOURCE_ENTRY;
    entry->name.Assign(name);
    entry->kind = kind;
    entry->data = nullptr;
    entry->request = r;
    entry->refCount = 0;
    entry->source = nullptr;
    // A new entry is listed even when no source opens it, so a later reload with bit 1 can still
    // fill it.
    if (OpenFromSources(manager, entry)) Resource_NotifyListeners(entry, RESOURCE_EVENT_LOADED);
    List_Prepend(&manager->resources[kind], entry);
    // The count starts at 0 and is raised only after linking, so the caller holds exactly one
    // reference.
    entry->refCount++;
    return entry;
}

RESOURCE_ENTRY* Resource_GetBitmap(RESOURCEMANAGER* manager, const char* name)
{
    // This scale matters only when follow-scale is off, since Resource_Acquire replaces it
    // otherwise.
    RESOURCE_REQUEST r = {0, 0, manager->scale};
    return Resource_Acquire(manager, name, RESOURCE_BITMAP, &r);
}

RESOURCE_ENTRY* Resource_GetFont(RESOURCEMANAGER* manager, const char* name, i32 size, i32 style)
{
    RESOURCE_REQUEST r = {size, style, manager->scale};
    return Resource_Acquire(manager, name ? name : manager->defaultFontName.text, RESOURCE_FONT, &r);
}

RESOURCE_ENTRY* Resource_GetData(RESOURCEMANAGER* manager, const char* name)
{
    return Resource_Acquire(manager, name, RESOURCE_DATA, nullptr);
}

void Resource_AddRef(RESOURCEMANAGER*, RESOURCE_ENTRY* entry)
{
    if (entry) entry->refCount++;
}

void Resource_Release(RESOURCEMANAGER*, RESOURCE_ENTRY* entry)
{
    if (!entry) return;
    // Returns while other references remain; the last release closes the entry and frees it with
    // its listeners.
    if (entry->refCount-- > 1) return;
    CloseEntry(entry);
    FreeEntry(entry);
}

// ---- Listeners ---------------------------------------------------------------------------

void Resource_AddListener(RESOURCE_ENTRY* entry, RESOURCE_CALLBACK callback, void* context)
{
    if (!entry || !callback) return;
    // A callback and context pair is registered at most once.
    for (RESOURCE_LISTENER* l = entry->listeners.first; l; l = l->next)
        if (l->callback == callback && l->context == context) return;
    RESOURCE_LISTENER* l = new RESOURCE_LISTENER;
    l->callback = callback;
    l->context = context;
    List_Append(&entry->listeners, l);
}

void Resource_RemoveListener(RESOURCE_ENTRY* entry, RESOURCE_CALLBACK callback, void* context)
{
    if (!entry) return;
    for (RESOURCE_LISTENER* l = entry->listeners.first; l; l = l->next)
        if (l->callback == callback && l->context == context) {
            List_UnlinkNode(l);
            delete l;
            return;
        }
}

void Resource_NotifyListeners(RESOURCE_ENTRY* entry, u32 event)
{
    if (!entry) return;
    // A listener may remove itself (or others) while it is called: walk a
    // snapshot and call only those still registered.
    u32 n = entry->listeners.count;
    if (n == 0) return;
    RESOURCE_LISTENER* copies = new RESOURCE_LISTENER[n];
    u32 i = 0;
    // i counts the copies actually made, in case the list holds fewer nodes than its count.
    for (RESOURCE_LISTENER* l = entry->listeners.first; l && i < n; l = l->next, i++) {
        copies[i].callback = l->callback;
        copies[i].context = l->context;
    }
    for (u32 k = 0; k < i; k++) {
        bool registered = false;
        for (RESOURCE_LISTENER* l = entry->listeners.first; l; l = l->next)
            if (l->callback == copies[k].callback && l->context == copies[k].context) registered = true;
        if (registered) copies[k].callback(event, entry, copies[k].context);
    }
    delete[] copies;
}

// ---- Reloading ---------------------------------------------------------------------------

// Visits every entry of the three kinds (0, 1, 2) in list order, holding a
// reference on the entry being visited and on the next one, so that listeners
// may release or acquire entries inside their callbacks.
template <class F>
static void ForEachEntry(RESOURCEMANAGER* manager, F visit)
{
    for (RESOURCE_ENTRYLIST& l : manager->resources) {
        RESOURCE_ENTRY* e = l.first;
        // The first entry is held before the loop, so every visited entry carries one reference
        // from this walk.
        if (e) e->refCount++;
        while (e) {
            RESOURCE_ENTRY* next = e->next;
            if (next) next->refCount++;
            visit(e);
            // The entry may have left the list when its last holder let go:
            // its own release then frees it; the held next stays valid.
            Resource_Release(manager, e);
            // owner tells whether next is still in this list.
            if (next && next->owner != &l) {
                // Taken out of the list (freed by its holders' releases only
                // once we drop ours); the walk cannot continue from it.
                Resource_Release(manager, next);
                break;
            }
            e = next;
        }
    }
}

void Resource_Reload(RESOURCEMANAGER* manager, u32 bits)
{
    ForEachEntry(manager, [&](RESOURCE_ENTRY* e) {
        // Bit 2 closes each entry that has a source, asks the sources again, and tells listeners
        // LOADED or LOST. Bit 1 retries missing entries and notifies only on success. A value of 3
        // does both.
        if ((bits & 2) && e->source) {
            CloseEntry(e);
            Resource_NotifyListeners(e, OpenFromSources(manager, e) ? RESOURCE_EVENT_LOADED : RESOURCE_EVENT_LOST);
        } else if ((bits & 1) && !e->source) {
            if (OpenFromSources(manager, e)) Resource_NotifyListeners(e, RESOURCE_EVENT_LOADED);
        }
    });
}

void Resource_ReloadAll(RESOURCEMANAGER* manager) { Resource_Reload(manager, 3); }

// ---- Sources and handlers -------------------------------------------------------------------

static void OnSourceChanged(ResourceSource* source, void* context)
{
    if (!source || !context) return;
    RESOURCEMANAGER* manager = static_cast<RESOURCEMANAGER*>(context);
    // The source refreshes first, so the reload that follows sees its new contents.
    source->refresh();
    Resource_Reload(manager, 3);
}

void Resource_AddSourceHandler(RESOURCEMANAGER* manager, SourceHandler* handler)
{
    if (!handler) return;
    // Unlinking first lets a listed handler move to the end instead of being linked twice.
    List_UnlinkNode(handler);
    List_Append(&manager->handlers, handler);
}

bool Resource_AddSource(RESOURCEMANAGER* manager, ResourceSource* source)
{
    if (!source) return false;
    List_UnlinkNode(source);
    // Prepended, so the newest source is asked first. Its change callback is set only while
    // watching is on.
    List_Prepend(&manager->sources, source);
    if (manager->watching) source->setChangeCallback(OnSourceChanged, manager);
    return true;
}

ResourceSource* Resource_FindSourceNamed(RESOURCEMANAGER* manager, const char* name)
{
    // A null name matches a source with an empty name.
    for (ResourceSource* s = manager->sources.first; s; s = s->next)
        if (s->name.Compare(name ? name : "") == 0) return s;
    return nullptr;
}

bool Resource_AddSourcePath(RESOURCEMANAGER* manager, const char* path)
{
    // A path already used as a source name is refused. Otherwise the handlers are asked in order,
    // and the first that builds a source wins.
    if (!path || Resource_FindSourceNamed(manager, path)) return false;
    for (SourceHandler* h = manager->handlers.first; h; h = h->next)
        if (ResourceSource* s = h->createSource(path)) return Resource_AddSource(manager, s);
    return false;
}

void Resource_RemoveSource(RESOURCEMANAGER* manager, ResourceSource* source)
{
    // Only a source in this manager's list is removed.
    if (!source || source->owner != &manager->sources) return;
    // The source is unlinked before the walk, so the entries it served reopen from the remaining
    // sources or go missing.
    ResourceSource_Unlink(source);
    ForEachEntry(manager, [&](RESOURCE_ENTRY* e) {
        if (e->source != source) return;
        CloseEntry(e);
        Resource_NotifyListeners(e, OpenFromSources(manager, e) ? RESOURCE_EVENT_LOADED : RESOURCE_EVENT_LOST);
    });
}

void Resource_RemoveSourceNamed(RESOURCEMANAGER* manager, const char* name)
{
    ResourceSource* s = Resource_FindSourceNamed(manager, name);
    if (!s) return;
    // The pointer is cleared, so later memory additions are ignored instead of reaching a deleted
    // source.
    if (s == manager->memorySource) manager->memorySource = nullptr;
    Resource_RemoveSource(manager, s);
    delete s;
}

void Resource_RefreshSourceNamed(RESOURCEMANAGER* manager, const char* name)
{
    if (ResourceSource* s = Resource_FindSourceNamed(manager, name)) s->refresh();
}

void Resource_RefreshSources(RESOURCEMANAGER* manager)
{
    for (ResourceSource* s = manager->sources.first; s; s = s->next) s->refresh();
}

bool Resource_HasFolderEntry(RESOURCEMANAGER* manager, const char* folder, const char* name)
{
    for (SourceHandler* h = manager->handlers.first; h; h = h->next)
        if (h->exists(folder, name)) return true;
    return false;
}

i32 Resource_CountFolderEntries(RESOURCEMANAGER* manager, const char* folder)
{
    i32 n = 0;
    // Each handler counts its own kind of entry in the folder, and the counts add up.
    for (SourceHandler* h = manager->handlers.first; h; h = h->next) n += h->countEntries(folder);
    return n;
}

bool Resource_GetFolderEntry(RESOURCEMANAGER* manager, const char* folder, i32 n, string* out)
{
    i32 before = 0;
    for (SourceHandler* h = manager->handlers.first; h; h = h->next) {
        i32 total = before + h->countEntries(folder);
        // Indices run through the handlers' lists one after another. With 3 folders and 2
        // archives, n = 4 reaches the second handler as index 1; a negative n answers false.
        if (total > n) return n >= before && h->entryName(folder, n - before, out);
        before = total;
    }
    return false;
}

// ---- Options ---------------------------------------------------------------------------------

void Resource_SetOption(RESOURCEMANAGER* manager, u32 option, i32 value)
{
    switch (option) {
    case RESOURCE_OPTION_SCALE:
        if (value == manager->scale) return;
        manager->scale = value;
        if (!manager->followScale) return;
        for (u32 kind : {RESOURCE_BITMAP, RESOURCE_FONT})
            for (RESOURCE_ENTRY* e = manager->resources[kind].first; e; e = e->next) e->request.scale = value;
        return;
    // Affects later acquisitions only; existing requests keep their scale.
    case RESOURCE_OPTION_FOLLOW_SCALE: manager->followScale = value != 0; return;
    case RESOURCE_OPTION_WATCH: {
        u8 on = value != 0;
        // Callbacks are set or cleared on every source only when the setting changes.
        if (on == manager->watching) return;
        manager->watching = on;
        for (ResourceSource* s = manager->sources.first; s; s = s->next)
            if (on)
                s->setChangeCallback(OnSourceChanged, manager);
            else
                s->setChangeCallback(nullptr, nullptr);
        return;
    }
    default: return;
    }
}

bool Resource_GetOption(RESOURCEMANAGER* manager, u32 option, i32* value)
{
    if (!value) return false;
    if (option == RESOURCE_OPTION_SCALE) {
        *value = manager->scale;
        return true;
    }
    if (option == RESOURCE_OPTION_FOLLOW_SCALE) {
        *value = manager->followScale;
        return true;
    }
    // Other options, watching among them, cannot be read and answer false.
    return false;
}

void Resource_SetDefaultFontName(RESOURCEMANAGER* manager, const char* name)
{
    manager->defaultFontName.Clear();
    // A null name leaves the default empty.
    if (name) manager->defaultFontName.Assign(name);
}

void Resource_AddMemoryBitmap(RESOURCEMANAGER* manager, const char* name, BITMAP* bitmap)
{
    // Does nothing once the memory source has been removed.
    if (manager->memorySource) manager->memorySource->addBitmap(name, bitmap);
}

void Resource_AddMemoryFont(RESOURCEMANAGER* manager, const char* name, i32 size, i32 style, void* font)
{
    if (manager->memorySource) manager->memorySource->addFont(name, size, style, font);
}
