// The project resource store: records, their PNG bytes, and the load hook.
#include "runtime/project_resource.h"

#include <cstring>
#include <new>

#include "foundation/base64.h"
#include "foundation/mem.h"
#include "render/gfx.h"
#include "render/resources/png.h"

// Deleting the source deletes every record it still holds, with their bytes, through
// TavikResourceSource_Destruct.
TavikResourceSource::~TavikResourceSource() { TavikResourceSource_Destruct(this); }

bool TavikResourceSource::open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request)
{
    return openBitmap(entry, name, kind, request);
}

void TavikResourceSource::close(RESOURCE_ENTRY* entry) { closeBitmap(entry); }

// A record defined without bytes is refused like an unknown name. The decoded bitmap takes the
// record's scale as its scale shift and stays owned by the entry until closeBitmap frees it.
bool TavikResourceSource::openBitmap(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST*)
{
    if (!entry || !name || kind != RESOURCE_BITMAP) return false;
    dstring key;
    key.Assign(name);
    ProjectResource* record = ProjectResource_Lookup(this, &key);
    if (!record || !record->bytes) return false;
    BITMAP* bitmap = Png_DecodeImage(nullptr, record->bytes, u32(record->size), record->format);
    if (!bitmap) return false;
    bitmap->scaleShift = u16(record->scale);
    entry->kind = RESOURCE_BITMAP;
    entry->data = bitmap;
    entry->source = this;
    return true;
}

// Only a bitmap entry with data is released; data is cleared afterwards, so a second close of the
// same entry does nothing.
void TavikResourceSource::closeBitmap(RESOURCE_ENTRY* entry)
{
    if (!entry || entry->kind != RESOURCE_BITMAP || !entry->data) return;
    BITMAP* bitmap = static_cast<BITMAP*>(entry->data);
    Bitmap_ReleaseTexture(bitmap);
    Sys_Free(bitmap); // header and pixels are one block
    entry->data = nullptr;
}

void TavikResourceSource_Construct(TavikResourceSource* source)
{
    if (!source) return;
    // Destruct runs first so that a source built again drops the records it held before its name
    // is reset.
    TavikResourceSource_Destruct(source);
    source->name.Assign("");
}

// Each pass deletes the current first record, which unlinks it, until the list is empty.
void TavikResourceSource_Destruct(TavikResourceSource* source)
{
    if (!source) return;
    while (ProjectResource* r = source->resources.first) ProjectResource_Delete(source, r);
}

static void Resource_FreeBytes(ProjectResource* record)
{
    Sys_Free(record->bytes);
    record->bytes = nullptr;
    record->size = 0;
}

bool ProjectResource_SetData(ProjectResource* record, u32 format, u32 scale, const void* bytes, i32 size)
{
    if (!record) return false;
    // Null bytes clear the picture: no bytes, zero size and zero width and height, while format
    // and scale stay as they were; this counts as success.
    if (!bytes) {
        Resource_FreeBytes(record);
        record->width = record->height = 0;
        return true;
    }
    i32 width = 0, height = 0;
    // The bytes are checked as an image before the old ones are freed, so a size below 1 or bytes
    // without a positive width and height return false and leave the record as it was.
    if (size < 1 || !Png_GetImageSize(nullptr, bytes, u32(size), format, &width, &height) || width < 1 || height < 1)
        return false;
    Resource_FreeBytes(record);
    record->bytes = static_cast<u8*>(Sys_Malloc(size_t(size)));
    if (record->bytes) {
        std::memcpy(record->bytes, bytes, size_t(size));
        record->size = size;
    }
    record->scale = scale;
    record->format = format;
    record->width = width;
    record->height = height;
    return true;
}

ProjectResource* ProjectResource_Lookup(TavikResourceSource* source, const string* name)
{
    if (!source || !name) return nullptr;
    for (ProjectResource* r = source->resources.first; r; r = r->next)
        if (r->name.CompareString(name) == 0 && r->name.length == name->length) return r;
    return nullptr;
}

ProjectResource* ProjectResource_Set(TavikResourceSource* source, const string* name, u32 format, u32 scale,
                                     const void* bytes, i32 size)
{
    if (!source || !name) return nullptr;
    ProjectResource* record = ProjectResource_Lookup(source, name);
    // An existing name keeps its record and only has its data replaced; a new name is appended.
    // The record is returned even when SetData refuses the bytes.
    if (!record) {
        record = new (std::nothrow) ProjectResource();
        if (!record) return nullptr;
        record->name.AssignString(name);
        List_Append<PROJECT_RESOURCE_LIST, ProjectResource>(&source->resources, record);
    }
    ProjectResource_SetData(record, format, scale, bytes, size);
    return record;
}

ProjectResource* ProjectResource_First(TavikResourceSource* source)
{
    return source ? source->resources.first : nullptr;
}

void ProjectResource_Delete(TavikResourceSource* source, ProjectResource* record)
{
    if (!record) return;
    Resource_FreeBytes(record);
    List_UnlinkNode<PROJECT_RESOURCE_LIST, ProjectResource>(record);
    delete record;
}

void ProjectResource_Rename(TavikResourceSource*, ProjectResource* record, const string* name)
{
    if (record && name) record->name.AssignString(name);
}

void ProjectResource_SetScale(TavikResourceSource*, ProjectResource* record, u32 scale)
{
    if (record) record->scale = scale;
}

void ProjectResource_PointSize(const ProjectResource* record, i32* width, i32* height)
{
    if (!record) return;
    // The stored size is in pixels and scale is a right shift: a 200 by 120 picture at scale 1
    // gives 100 by 60 points.
    if (width) *width = record->width >> record->scale;
    if (height) *height = record->height >> record->scale;
}

// Line by line, so that a fixed text that cannot take it all is cut where
// its room ends.
static void Base64_AppendCut(string* out, const u8* bytes, i32 size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char line[68];
    i32 used = 0;
    bool first = true;
    // Lines after the first are preceded by CRLF, so the text never ends with a line break.
    auto flush = [&]() {
        if (!first) out->Append("\r\n");
        out->AppendBytes(line, used);
        first = false;
        used = 0;
    };
    for (i32 i = 0; i < size; i += 3) {
        // Bytes past the end read as 0 and the matching output characters become '=': with 4 bytes
        // the second group has one byte, giving two characters and "==", 8 characters in all.
        u32 b0 = bytes[i], b1 = i + 1 < size ? bytes[i + 1] : 0, b2 = i + 2 < size ? bytes[i + 2] : 0;
        u32 v = b0 << 16 | b1 << 8 | b2;
        line[used++] = alphabet[(v >> 18) & 63];
        line[used++] = alphabet[(v >> 12) & 63];
        line[used++] = i + 1 < size ? alphabet[(v >> 6) & 63] : '=';
        line[used++] = i + 2 < size ? alphabet[v & 63] : '=';
        if (used == 64) flush();
    }
    // A final partial line is flushed too; 100 bytes give 136 characters, written as lines of 64,
    // 64 and 8.
    if (used) flush();
}

void ProjectResource_WriteXml(const ProjectResource* record, string* out, u32 flags)
{
    if (!record || !out) return;
    // Names are written escaped, like window texts, so that every name comes
    // back from a write and a read unchanged.
    out->Append("<RESOURCE name=\"");
    out->AppendEscaped(record->name.text ? record->name.text : "", "\"\\");
    out->AppendChar('"');
    if (flags & PROJECT_RESOURCE_WRITE_SCALE) out->AppendFormat(" scale=\"%u\"", record->scale);
    if ((flags & PROJECT_RESOURCE_WRITE_DATA) && record->bytes && record->size > 0) {
        out->Append(" type=\"png\" data=\"");
        // The base64 helper is tried first; when it returns false the data is encoded here
        // instead.
        if (!Mac_Base64Encode(out, record->bytes, u32(record->size)))
            Base64_AppendCut(out, record->bytes, record->size);
        out->AppendChar('"');
    }
    out->Append("/>");
}

void ProjectResource_WriteAll(TavikResourceSource* source, string* out)
{
    if (!source) return;
    // Flags 255 set both writer bits, so each record is written with its scale and, when it has
    // bytes, its data.
    for (ProjectResource* r = source->resources.first; r; r = r->next) ProjectResource_WriteXml(r, out, 255);
}
