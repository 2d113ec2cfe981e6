// Schema versions: reading them from a text, the refusal of newer texts and
// the migration of older ones.
#include "runtime/schema.h"

#include <cstdint>
#include <cstring>

#include "foundation/error.h"
#include "foundation/str.h"
#include "foundation/text.h"
#include "foundation/xml.h"
#include "runtime/engine.h"
#include "runtime/object.h"

namespace {

struct VERSION_SCAN {
    const char* element;
    i32 version;
};

int Schema_FindVersion(XML_TAG* tag, void* context, i32 event)
{
    VERSION_SCAN* scan = static_cast<VERSION_SCAN*>(context);
    // A non-negative version means the first matching element was already read, so later ones, and
    // close events, are ignored.
    if (scan->version >= 0 || event == XML_EVENT_CLOSE) return 0;
    if (!tag->text || strcmp(tag->text, scan->element) != 0) return 0;
    cstring<16> name;
    name.Assign("version");
    u32 v = 0;
    Xml_TakeAttrUInts(&tag->attributes, &name, &v, 0, 0x7FFFFFFF, 0, 1);
    scan->version = i32(v);
    return 0;
}

// Whole text parsed; the first opened element of the name gives its version.
i32 Schema_ParseVersion(const char* text, const char* element)
{
    VERSION_SCAN scan = {element, -1};
    XML_DOCUMENT document;
    // -1 when the text does not parse or has no element of that name.
    if (!Xml_Parse(&document, text, Schema_FindVersion, &scan)) return -1;
    return scan.version;
}

// The PROJECT elements a reader applies to the project: those outside every
// WINDOW element (inside one they belong to its object).
struct PROJECT_SCAN {
    u32 version;
    bool found = false;
    u32 windows = 0; // open WINDOW elements
};

int Schema_FindProjectVersion(XML_TAG* tag, void* context, i32 event)
{
    PROJECT_SCAN* scan = static_cast<PROJECT_SCAN*>(context);
    const char* name = tag->text ? tag->text : "";
    // Each PROJECT outside a WINDOW overrides the version found so far, so the last one wins; one
    // without a version attribute keeps the previous value.
    if (!strcmp(name, "WINDOW")) {
        if (event == XML_EVENT_OPEN) scan->windows++;
        if (event == XML_EVENT_CLOSE && scan->windows) scan->windows--;
    } else if (!strcmp(name, "PROJECT") && event != XML_EVENT_CLOSE && !scan->windows) {
        scan->version = Project_TakeVersion(tag, scan->version);
        scan->found = true;
    }
    // Finished tags go at once: memory follows the nesting depth only.
    if (event != XML_EVENT_OPEN) delete tag;
    return 0;
}

void Schema_EnableContainer(OBJECT* object, void*)
{
    if (Window_IsClass(object, OBJECT_TAG) && (object->flags & WINDOW_AUTOID) && (object->objectFlags & OBJECT_LOCKED))
        Window_EnableChildren(object, 1);
}

bool Schema_IsLockedContainer(WINDOW* window)
{
    if (!Window_IsWindow(window) || !Window_IsClass(window, OBJECT_TAG)) return false;
    return (window->flags & WINDOW_AUTOID) && (static_cast<OBJECT*>(window)->objectFlags & OBJECT_LOCKED);
}

} // namespace

i32 Project_ReadModuleVersion(const char* text)
{
    if (!text || !strstr(text, "<MODULE")) return -1;
    return Schema_ParseVersion(text, "MODULE");
}

u32 Project_TakeVersion(XML_TAG* tag, u32 previous)
{
    if (!tag) return previous;
    cstring<16> name;
    name.Assign("version");
    i32 version = 0;
    // A tag without a version attribute leaves previous as the result.
    u32 result = Xml_TakeAttrInts(&tag->attributes, &name, &version, 0, 0x7FFFFFFF, 0, 1) ? u32(version) : previous;
    // At 5399 or below, escapes are turned off on the tag's document.
    if (result <= 5399) Xml_SetEscapes(tag->document, 0);
    return result;
}

i32 Project_ReadProjectVersion(const char* text, u32 start)
{
    if (!text) return -1;
    PROJECT_SCAN scan;
    // start is the result when PROJECT elements exist but none carries a version.
    scan.version = start;
    {
        XML_DOCUMENT document;
        // The parse result is not checked; whether a PROJECT was seen decides.
        Xml_Parse(&document, text, Schema_FindProjectVersion, &scan);
    }
    if (!scan.found) return -1;
    // The u32 is clamped to fit the signed result.
    return i32(scan.version > 0x7FFFFFFF ? 0x7FFFFFFF : scan.version);
}

int Module_CheckSchema(WINDOW* window, i32 version)
{
    if (version > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Module schema version %d is newer than supported version %d", version,
                         SCHEMA_VERSION_CURRENT);
        return 0;
    }
    // A text without MODULE (-1) or at the current version needs no migration. An older module
    // whose parent is a locked container is enabled.
    if (version < 0 || version == SCHEMA_VERSION_CURRENT) return 1;
    if (Schema_IsLockedContainer(Window_GetParent(window))) Window_Enable(window, 1);
    return 1;
}

int Project_CheckSchema(ENGINE* engine)
{
    if (!engine) return 0;
    // Clamping first keeps large u32 values from turning negative: 0x80000000 becomes 0x7FFFFFFF
    // instead of a negative int.
    i32 version = i32(engine->schemaVersion > 0x7FFFFFFF ? 0x7FFFFFFF : engine->schemaVersion);
    if (version > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Project schema version %d is newer than supported version %d", version,
                         SCHEMA_VERSION_CURRENT);
        return 0;
    }
    if (version == SCHEMA_VERSION_CURRENT) return 1;
    // An older project enables the children of every locked auto-id OBJECT container in the tree,
    // then is stamped current so this does not run again for the same engine.
    if (engine->rootObject) Object_ForEachInTree(engine->rootObject, Schema_EnableContainer, nullptr);
    engine->schemaVersion = SCHEMA_VERSION_CURRENT;
    return 1;
}

int Schema_CheckText(const char* text, i32* module, u32 start)
{
    // The module version is reported through module before it is checked, so the caller sees it
    // even when the text is refused.
    i32 m = Project_ReadModuleVersion(text);
    if (module) *module = m;
    if (m > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Module schema version %d is newer than supported version %d", m, SCHEMA_VERSION_CURRENT);
        return 0;
    }
    i32 p = Project_ReadProjectVersion(text, start);
    if (p > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Project schema version %d is newer than supported version %d", p, SCHEMA_VERSION_CURRENT);
        return 0;
    }
    return 1;
}

WINDOW* Object_FindTopmostMarked(WINDOW* window)
{
    WINDOW* found = nullptr;
    // The walk goes up to the top and keeps overwriting found, so the outermost locked container
    // is returned, or null when there is none.
    for (WINDOW* w = window; Window_IsWindow(w); w = Window_GetParent(w))
        if (Schema_IsLockedContainer(w)) found = w;
    return found;
}

void Engine_OnLoadWindow(WINDOW* window, void* context, int kind)
{
    // For kind 0 the context holds the module version as an integer; the load hook is forwarded
    // for every kind.
    if (kind == 0) Module_CheckSchema(window, i32(intptr_t(context)));
    ENGINE* engine = Object_FindEngine(window);
    if (engine && engine->onWindowLoaded) engine->onWindowLoaded(window, engine->windowLoadedContext, kind);
}
