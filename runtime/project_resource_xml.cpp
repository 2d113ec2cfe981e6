// The RESOURCE element: define, rename, rescale and delete project resources.
#include "foundation/base64.h"
#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/text.h"
#include "runtime/engine.h"
#include "runtime/object_xml.h"
#include "windows/window_xml.h"

static void Resource_Changed(ENGINE* engine, ProjectResource* record, long removed)
{
    if (engine->onResourceLoaded) engine->onResourceLoaded(record, engine->context, removed);
}

// The checks run in a fixed order: delete, rename, rescale, then define; only the first that
// applies acts. A missing name, an unknown record or a missing engine still return 1; only a paste
// that finds no free name returns 0.
long ProjectResource_ReadXml(OBJECT* object, XML_TAG* tag, u32 flags, string* undo)
{
    const OBJECT_XML_NAMES& n = ObjectXml_Names();
    ENGINE* engine = object->engine ? object->engine : Object_FindEngine(object);
    if (!engine) return 1;
    TavikResourceSource* source = &engine->resourceSource;
    cstring<64> name;
    if (!Xml_TakeAttrString(&tag->attributes, &n.name, &name)) return 1;
    ProjectResource* record = ProjectResource_Lookup(source, &name);
    if (flags & WINDOW_XML_READ_IN_DELETE) {
        if (record) {
            // The hook is told of the removal while the record still exists, before it is deleted.
            Resource_Changed(engine, record, 1);
            ProjectResource_Delete(source, record);
            Resource_ReloadAll(&Resource_Manager);
        }
        return 1;
    }
    cstring<64> text;
    if (Xml_TakeAttrString(&tag->attributes, &n.rename, &text)) {
        if (record) {
            ProjectResource_Rename(source, record, &text);
            Resource_Changed(engine, record, 0);
            Resource_ReloadAll(&Resource_Manager);
        }
        return 1;
    }
    if (const string* s = Xml_TakeAttrString(&tag->attributes, &n.rescale, nullptr)) {
        i32 scale = Str_ToInt(s->text, 0, 1, 0);
        Xml_TakeAttrString(&tag->attributes, &n.rescale, &text);
        if (record) {
            ProjectResource_SetScale(source, record, u32(scale));
            Resource_Changed(engine, record, 0);
            Resource_ReloadAll(&Resource_Manager);
        }
        return 1;
    }
    if (flags & WINDOW_XML_READ_PASTE) {
        // The reader keeps 63 characters (the name's cstring<64>).
        static const OBJECT_NAME_RULES rules = {63, false, false};
        i32 i = 0;
        // Up to 1001 new names are tried; the check after the loop fails only if the last one is
        // still taken.
        for (; i <= 1000 && ProjectResource_Lookup(source, &name); i++) Object_NextFreeName(&name, &rules);
        if (ProjectResource_Lookup(source, &name)) {
            Sys_SetLastError("Name already exists");
            return 0;
        }
    }
    i32 scale = 0;
    if (const string* s = Xml_TakeAttrString(&tag->attributes, &n.scale, nullptr)) scale = Str_ToInt(s->text, 0, 2, 0);
    u8* bytes = nullptr;
    u32 size = 0;
    if (const string* s = Xml_TakeAttrString(&tag->attributes, &n.data, nullptr)) {
        // Data that does not decode or decodes to nothing defines the resource without a picture,
        // which clears any bytes an existing record had.
        if (!Mac_Base64Decode(s->text, &bytes, &size) || size == 0) {
            Sys_Free(bytes);
            bytes = nullptr;
            size = 0;
        }
    }
    record = ProjectResource_Set(source, &name, 0, u32(scale), bytes, i32(size));
    // ProjectResource_SetData copies the bytes, so the decoded buffer is freed here whether or not
    // a record was made.
    Sys_Free(bytes);
    // The undo text gets the record with flags 0, that is the bare name element with no scale or
    // data.
    if (record && undo) ProjectResource_WriteXml(record, undo, 0);
    if (record) Resource_Changed(engine, record, 0);
    Resource_ReloadAll(&Resource_Manager);
    return 1;
}
