// A resource source that serves every bitmap named "api/..." as a small grey
// 0x8888 picture, so that the control classes register in tests that do not
// load the build's toolkit images. Names in missingName are refused.
#pragma once

#include "render/resources/resource_manager.h"

class TestSkinSource : public ResourceSource {
public:
    const char* missingName = nullptr;

    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST* request) override;
    void close(RESOURCE_ENTRY* entry) override;
};
