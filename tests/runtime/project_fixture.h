// Set-up for the host window and device link tests: the runtime fixture with
// the engine's host message procedure installed and a layout that may resize.
#pragma once

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "runtime/device_link.h"
#include "runtime/project_header.h"
#include "runtime/schema.h"
#include "tests/runtime/runtime_fixture.h"

class ProjectTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        host->Message = Engine_HostMessage;
        engine->allowResize = 1;
    }

    // Applies a text to the host window itself.
    int ReadHost(const std::string& text)
    {
        return Window_ReadXml(host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    }

    // The whole project as a file holds it: header, targets, windows, body.
    std::string WriteProject()
    {
        dstring out;
        Engine_WriteProjectHeader(engine, &out);
        Engine_WriteOscTargets(engine, &out);
        for (WINDOW* c = host->first; c; c = c->next) Window_WriteXml(c, &out, WINDOW_XML_ALL, 0, 0);
        Engine_WriteProjectBody(engine, &out);
        return Str(&out);
    }

    // Drops every window and record of the project, as a new project would.
    void ResetProject()
    {
        Window_DestroyChildren(host);
        engine->currentInterface = nullptr;
        engine->rootObject = nullptr;
        delete rootObject;
        while (ProjectResource* r = ProjectResource_First(&engine->resourceSource))
            ProjectResource_Delete(&engine->resourceSource, r);
        rootObject = new OBJECT();
        rootObject->engine = engine;
        engine->rootObject = rootObject;
        for (OSC_TARGET& t : engine->oscTargets) {
            t.hostName.Assign("");
            t.ip = t.port = 0;
        }
        engine->schemaVersion = 0;
        engine->midiMappingTriggerRule = 0;
    }

    // A real width x height RGBA picture, written by libpng, as base64.
    static std::string PngBase64(u32 width, u32 height)
    {
        std::vector<u8> pixels(size_t(width) * height * 4, 0x80);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        std::vector<u8> bytes(size);
        png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
        ProjectResource r;
        r.bytes = bytes.data();
        r.size = i32(size);
        r.name.Assign("n");
        dstring out;
        ProjectResource_WriteXml(&r, &out, PROJECT_RESOURCE_WRITE_DATA);
        r.bytes = nullptr;
        std::string s = Str(&out);
        size_t at = s.find("data=\"") + 6;
        return s.substr(at, s.rfind('"') - at);
    }
};
