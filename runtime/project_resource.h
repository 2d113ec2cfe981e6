// The project's own pictures: PNG files embedded in the project text as
// RESOURCE elements, kept in a store that belongs to the engine and served to
// the resource manager by name.
#pragma once

#include "foundation/list.h"
#include "foundation/str.h"
#include "render/resources/resource_manager.h"

struct ProjectResource;
struct PROJECT_RESOURCE_LIST : list<PROJECT_RESOURCE_LIST, ProjectResource> {};

struct ProjectResource : element<PROJECT_RESOURCE_LIST, ProjectResource> {
    dstring name;
    u32 format = 0;
    u32 scale = 0;
    u8* bytes = nullptr; // Sys_Malloc block
    i32 size = 0;
    void* treeItem = nullptr;
    i32 width = 0, height = 0;
};

// Serves the records to the resource manager as bitmaps, by name. The engine
// holds one as a member and adds it to the manager while it runs.
class TavikResourceSource : public ResourceSource {
public:
    PROJECT_RESOURCE_LIST resources;

    TavikResourceSource() = default;
    // Empties the list (and leaves the manager's source list).
    ~TavikResourceSource() override;
    // Bitmaps only: the record's bytes decoded, at the record's scale; false
    // for another kind, an unknown name or bytes that do not decode.
    bool openBitmap(RESOURCE_ENTRY* request, const char* name, u32 kind, const RESOURCE_REQUEST* parameters);
    // Frees the decoded bitmap of a bitmap request; anything else is left.
    void closeBitmap(RESOURCE_ENTRY* request);
    // The manager's entry points: the two above.
    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request) override;
    void close(RESOURCE_ENTRY* entry) override;
};

// Writer flags.
enum : u32 {
    PROJECT_RESOURCE_WRITE_SCALE = 0x1,
    PROJECT_RESOURCE_WRITE_DATA = 0x2,
};

// Back to an unlinked source with an empty name and an empty list.
void TavikResourceSource_Construct(TavikResourceSource* source);
// Empties the list.
void TavikResourceSource_Destruct(TavikResourceSource* source);

ProjectResource* ProjectResource_Set(TavikResourceSource* source, const string* name, u32 format, u32 scale,
                                     const void* bytes, i32 size);
bool ProjectResource_SetData(ProjectResource* record, u32 format, u32 scale, const void* bytes, i32 size);
ProjectResource* ProjectResource_First(TavikResourceSource* source);
ProjectResource* ProjectResource_Lookup(TavikResourceSource* source, const string* name);
void ProjectResource_Delete(TavikResourceSource* source, ProjectResource* record);
void ProjectResource_Rename(TavikResourceSource* source, ProjectResource* record, const string* name);
void ProjectResource_SetScale(TavikResourceSource* source, ProjectResource* record, u32 scale);
void ProjectResource_WriteXml(const ProjectResource* record, string* out, u32 flags);
void ProjectResource_WriteAll(TavikResourceSource* source, string* out);
void ProjectResource_PointSize(const ProjectResource* record, i32* width, i32* height);
