// The 20 MB, 5000-object project the load, save and editor benchmarks share,
// and the engine world in editor mode it is read into, with "LoadObject"
// registered.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_engine_world.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/project_resource.h"
#include "windows/window.h"

namespace project_bench {

// An object class with one built-in variable, x, used by every "LoadObject" element of the
// generated project.
struct LOADOBJECT : OBJECT {
    VARIABLE x;
};
// inline gives every translation unit that includes the header this one class record, and it
// outlives every WORLD.
inline LOADOBJECT LoadClass;

inline long Load_Message(WINDOW* window, int message, long a, long b, long c)
{
    // MSG_CREATE attaches the new object to its parent. MSG_XML_READ reads the shared attributes
    // and then still falls through to Object_Message. MSG_XML_WRITE writes the shared attributes
    // and returns 1 without passing the message on. Pointer arguments arrive packed in the long
    // parameters.
    OBJECT* self = static_cast<OBJECT*>(window);
    if (message == MSG_CREATE) return Object_AttachToParent(self, reinterpret_cast<const string*>(a));
    if (message == MSG_XML_READ) Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1);
    if (message == MSG_XML_WRITE) {
        Object_WriteCommonXml(self, reinterpret_cast<string*>(a));
        return 1;
    }
    return Object_Message(window, message, a, b, c);
}

inline WINDOW* Load_New()
{
    // Returns nullptr when the budget gives no block; otherwise the object is constructed in place
    // inside that block.
    void* block = Budget_AllocWindow(sizeof(LOADOBJECT));
    if (!block) return nullptr;
    LOADOBJECT* o = ::new (block) LOADOBJECT();
    o->Message = Load_Message;
    // x is defined on the finished object, after Message is set.
    Object_DefineVariable(o, &o->x, "x", 1, VARIABLE_BUILTIN, 0);
    return o;
}

// The engine world in editor mode, its host answering device messages, with
// "LoadObject" registered.
struct WORLD : ENGINE_WORLD {
    WORLD() : ENGINE_WORLD(1000, 800)
    {
        // This is set to 0x7FFFFFFF, the largest signed 32-bit value, before anything is read into
        // the world.
        engine->budgetCapacity = 0x7FFFFFFFu;
        // Each WORLD runs this constructor, but LoadClass is a single global record, so it is
        // registered only once per process.
        static bool registered = false;
        if (!registered) {
            registered = true;
            LoadClass.text.Assign("LoadObject");
            LoadClass.New = Load_New;
            LoadClass.Message = Load_Message;
            Window_RegisterClass(&LoadClass, OBJECT_TAG);
        }
        engine->editorMode = 1;
        // The host answers device messages through the engine, and script basics are registered
        // for each new world.
        host->Message = Engine_HostMessage;
        RegisterScriptBasics();
    }
};

// A PNG of noise (it does not compress), as base64 in 64-character lines.
inline std::string NoisePngBase64(u32 side, u32 seed)
{
    // A fixed seed gives the same picture on every run, and each seed gives a different one.
    std::mt19937 random(seed);
    // The buffer holds side × side RGBA bytes: 340 gives 462,400 bytes of noise, which PNG cannot
    // shrink.
    std::vector<u8> pixels(size_t(side) * side * 4);
    for (u8& p : pixels) p = u8(random());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = side;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the needed size. The second writes the file
    // into a buffer of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<u8> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    ProjectResource r;
    r.bytes = bytes.data();
    r.size = i32(size);
    r.name.Assign("n");
    dstring out;
    ProjectResource_WriteXml(&r, &out, PROJECT_RESOURCE_WRITE_DATA);
    // bytes.data() is cleared from r before r is destroyed, so r no longer points into the vector
    // when it goes.
    r.bytes = nullptr;
    std::string s = out.text;
    // Only the value of the data attribute is kept: the text after data=" up to the last quote in
    // the written element.
    size_t at = s.find("data=\"") + 6;
    return s.substr(at, s.rfind('"') - at);
}

// 5000 objects in 10 interfaces, each with 4 variables, a script and a
// MIDIOUT, and 20 pictures: about 20 MB.
inline const std::string& ProjectText()
{
    // The text is built on the first call and cached for the process, and later calls return the
    // same string.
    static std::string text;
    if (!text.empty()) return text;
    text = "<PROJECT version=\"5800\" width=\"1000\" height=\"800\" osc_target=\"0\" midi_target=\"0\" "
           "kbmouse_target=\"-1\" midi_mapping_trigger_rule=\"1\"/>\n";
    char line[1024];
    // 10 pages of 500 objects each make the 5000 objects.
    for (int page = 0; page < 10; page++) {
        std::snprintf(line, sizeof line,
                      "<WINDOW class=\"VONDINTERFACE\" text=\"Page %d\" x=\"0\" y=\"0\" width=\"1000\" "
                      "height=\"800\" state=\"1\" group=\"0\" >\n",
                      page);
        text += line;
        for (int i = 0; i < 500; i++) {
            // Objects sit on a 25 × 20 grid of 40-pixel cells that fills the 1000 × 800 page: i =
            // 26 lands at x 40, y 40.
            std::snprintf(line, sizeof line,
                          "<WINDOW class=\"LoadObject\" text=\"o%d_%d\" x=\"%d\" y=\"%d\" width=\"40\" height=\"40\" "
                          "state=\"1\" group=\"0\" send=\"1\" osc_target=\"-2\" midi_target=\"-2\" "
                          "kbmouse_target=\"-2\">\n",
                          page, i, (i % 25) * 40, (i / 25) * 40);
            text += line;
            for (int v = 0; v < 4; v++) {
                // For page 3, object 7 and v = 2 this gives the name v2=x*3+7, the address
                // /o3_7/v2 and the MIDI message 0xB0,0xB0,2,2. Each formatted piece must fit the
                // 1024-byte line, or snprintf cuts it off.
                std::snprintf(line, sizeof line,
                              "<VARIABLE name=\"v%d=x*%d+%d\" send=\"1\" osc_target=\"0\" osc_trigger=\"1\" "
                              "osc_message=\"/o%d_%d/v%d\" midi_target=\"-1\" midi_trigger=\"1\" "
                              "midi_message=\"0xB0,0xB0,%d,%d\" midi_scale=\"0,127\" kbmouse_target=\"-1\" "
                              "kbmouse_trigger=\"1\" kbmouse_message=\"0,0,0\" kbmouse_scale=\"0,1,0,1\"/>\n",
                              v, v + 1, i, page, i, v, v, v);
                text += line;
            }
            std::snprintf(line, sizeof line,
                          "<SCRIPT name=\"s()\" script=\"v0 = v1 + 1; if (v0 > 10) { v0 = 0; }\" "
                          "trigger_script=\"\" trigger_type=\"0\" trigger=\"1\" clock=\"0\" clock_div=\"4\" "
                          "osc_message=\"/s\" midi_message=\"0x90,0x90,0,0\" midi_target=\"-1\" flag=\"1\"/>\n"
                          "<MIDIOUT name=\"m\" message=\"0xB0\" data1=\"%d\" data2=\"v0*127\" channel=\"1\" "
                          "trigger_script=\"\" target=\"0\" trigger=\"1,2,3,4\" scale=\"0,16383\" flag=\"1\"/>\n"
                          "</WINDOW>\n",
                          i % 128);
            text += line;
        }
        text += "</WINDOW>\n";
    }
    // Twenty pictures are named pic0 to pic19, one seed each. At 340 pixels a side, each is over
    // 600 KB of base64, giving over 12 MB of the total.
    for (int r = 0; r < 20; r++)
        text += "<RESOURCE name=\"pic" + std::to_string(r) + "\" scale=\"0\" type=\"png\" data=\"" +
                NoisePngBase64(340, u32(r)) + "\"/>\n";
    return text;
}

} // namespace project_bench
