// The base resource source and source handler: what a source or handler that
// does not override an operation answers.
#include "render/resources/resource_manager.h"

ResourceSource::~ResourceSource() { ResourceSource_Unlink(this); }

void ResourceSource_Unlink(ResourceSource* source)
{
    if (source) List_UnlinkNode(source);
}

bool ResourceSource::open(RESOURCE_ENTRY*, const char*, u32, const RESOURCE_REQUEST*) { return false; }

void ResourceSource::close(RESOURCE_ENTRY* entry)
{
    if (entry) entry->data = nullptr;
}

void ResourceSource::addBitmap(const char*, BITMAP*) {}

void ResourceSource::addFont(const char*, i32, i32, void*) {}

void ResourceSource::refresh() {}

void ResourceSource::setChangeCallback(RESOURCE_CHANGECALLBACK, void*) {}

SourceHandler::~SourceHandler() { List_UnlinkNode(this); }

bool SourceHandler::exists(const char*, const char*) { return false; }

i32 SourceHandler::countEntries(const char*) { return 0; }

bool SourceHandler::entryName(const char*, i32, string*) { return false; }
