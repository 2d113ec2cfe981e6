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
    if (!Xml_Parse(&document, text, Schema_FindVersion, &scan)) return -1;
    return scan.version;
}

// The length of the start tag at p ("<NAME ... >"), quotes and backslash
// escapes respected; 0 when it does not end.
size_t Schema_TagLength(const char* p)
{
    char quote = 0;
    for (size_t i = 1; p[i]; i++) {
        char c = p[i];
        if (quote) {
            if (c == '\\' && p[i + 1])
                i++;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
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

i32 Project_ReadProjectVersion(const char* text)
{
    if (!text) return -1;
    // Only the start tag is parsed: a large project is not read twice.
    for (const char* p = strstr(text, "<PROJECT"); p; p = strstr(p + 1, "<PROJECT")) {
        char after = p[8];
        if (after != ' ' && after != '/' && after != '>' && after != '\t' && after != '\n' && after != '\r') continue;
        size_t n = Schema_TagLength(p);
        if (!n) return -1;
        dstring tag;
        tag.AppendN(p, i32(n < 0x7FFFFFFF ? n : 0x7FFFFFFF));
        if (!tag.text) return -1;
        return Schema_ParseVersion(tag.text, "PROJECT");
    }
    return -1;
}

int Module_CheckSchema(WINDOW* window, i32 version)
{
    if (version > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Module schema version %d is newer than supported version %d", version,
                         SCHEMA_VERSION_CURRENT);
        return 0;
    }
    if (version < 0 || version == SCHEMA_VERSION_CURRENT) return 1;
    if (Schema_IsLockedContainer(Window_GetParent(window))) Window_Enable(window, 1);
    return 1;
}

int Project_CheckSchema(ENGINE* engine)
{
    if (!engine) return 0;
    i32 version = i32(engine->schemaVersion > 0x7FFFFFFF ? 0x7FFFFFFF : engine->schemaVersion);
    if (version > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Project schema version %d is newer than supported version %d", version,
                         SCHEMA_VERSION_CURRENT);
        return 0;
    }
    if (version == SCHEMA_VERSION_CURRENT) return 1;
    if (engine->rootObject) Object_ForEachInTree(engine->rootObject, Schema_EnableContainer, nullptr);
    engine->schemaVersion = SCHEMA_VERSION_CURRENT;
    return 1;
}

int Schema_CheckText(const char* text, i32* module)
{
    i32 m = Project_ReadModuleVersion(text);
    if (module) *module = m;
    if (m > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Module schema version %d is newer than supported version %d", m, SCHEMA_VERSION_CURRENT);
        return 0;
    }
    i32 p = Project_ReadProjectVersion(text);
    if (p > SCHEMA_VERSION_CURRENT) {
        Sys_SetLastError("Project schema version %d is newer than supported version %d", p, SCHEMA_VERSION_CURRENT);
        return 0;
    }
    return 1;
}

WINDOW* Object_FindTopmostMarked(WINDOW* window)
{
    WINDOW* found = nullptr;
    for (WINDOW* w = window; Window_IsWindow(w); w = Window_GetParent(w))
        if (Schema_IsLockedContainer(w)) found = w;
    return found;
}

void Engine_OnLoadWindow(WINDOW* window, void* context, int kind)
{
    if (kind == 0) Module_CheckSchema(window, i32(intptr_t(context)));
    ENGINE* engine = Object_FindEngine(window);
    if (engine && engine->onWindowLoaded) engine->onWindowLoaded(window, engine->windowLoadedContext, kind);
}
