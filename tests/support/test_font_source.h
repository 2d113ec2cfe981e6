// A resource source that serves the test font (MakeTestFont) for every font
// request of any name, size and style, checked with Font_Validate as the file
// sources check theirs. Add it with Resource_AddSource, remove it when done.
#pragma once

#include "render/resources/resource_manager.h"

class TestFontSource : public ResourceSource {
public:
    // Font names this source refuses (null: none).
    const char* missingName = nullptr;
    int opened = 0;

    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request) override;
    void close(RESOURCE_ENTRY* entry) override;
};
