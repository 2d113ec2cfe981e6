// A whole project received from the link as one "/vdml" frame (read, schema
// check, after-load pass) and written as the DOWNLOAD text, against pugixml
// parsing and saving the same text.
#include <benchmark/benchmark.h>

#include <png.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "foundation/xml.h"
#include "bench/bench_engine_world.h"
#include "runtime/budget.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "runtime/project_header.h"
#include "runtime/project_resource.h"
#include "runtime/schema.h"
#include "script/mathlib.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace {

struct LOADOBJECT : OBJECT {
    VARIABLE x;
};
LOADOBJECT LoadClass;

long Load_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    if (message == MSG_CREATE) return Object_AttachToParent(self, reinterpret_cast<const string*>(a));
    if (message == MSG_XML_READ) Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1);
    if (message == MSG_XML_WRITE) {
        Object_WriteCommonXml(self, reinterpret_cast<string*>(a));
        return 1;
    }
    return Object_Message(window, message, a, b, c);
}

WINDOW* Load_New()
{
    void* block = Budget_AllocWindow(sizeof(LOADOBJECT));
    if (!block) return nullptr;
    LOADOBJECT* o = ::new (block) LOADOBJECT();
    o->Message = Load_Message;
    Object_DefineVariable(o, &o->x, "x", 1, VARIABLE_BUILTIN, 0);
    return o;
}

// The engine world in editor mode, its host answering device messages, with
// "LoadObject" registered.
struct WORLD : ENGINE_WORLD {
    WORLD() : ENGINE_WORLD(1000, 800)
    {
        engine->budgetCapacity = 0x7FFFFFFFu;
        static bool registered = false;
        if (!registered) {
            registered = true;
            LoadClass.text.Assign("LoadObject");
            LoadClass.New = Load_New;
            LoadClass.Message = Load_Message;
            Window_RegisterClass(&LoadClass, OBJECT_TAG);
        }
        engine->editorMode = 1;
        host->Message = Engine_HostMessage;
        RegisterScriptBasics();
    }
};

// A PNG of noise (it does not compress), as base64 in 64-character lines.
std::string NoisePngBase64(u32 side, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> pixels(size_t(side) * side * 4);
    for (u8& p : pixels) p = u8(random());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = side;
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
    std::string s = out.text;
    size_t at = s.find("data=\"") + 6;
    return s.substr(at, s.rfind('"') - at);
}

// 5000 objects in 10 interfaces, each with 4 variables, a script and a
// MIDIOUT, and 20 pictures: about 20 MB.
const std::string& ProjectText()
{
    static std::string text;
    if (!text.empty()) return text;
    text = "<PROJECT version=\"5800\" width=\"1000\" height=\"800\" osc_target=\"0\" midi_target=\"0\" "
           "kbmouse_target=\"-1\" midi_mapping_trigger_rule=\"1\"/>\n";
    char line[1024];
    for (int page = 0; page < 10; page++) {
        std::snprintf(line, sizeof line,
                      "<WINDOW class=\"VONDINTERFACE\" text=\"Page %d\" x=\"0\" y=\"0\" width=\"1000\" "
                      "height=\"800\" state=\"1\" group=\"0\" >\n",
                      page);
        text += line;
        for (int i = 0; i < 500; i++) {
            std::snprintf(line, sizeof line,
                          "<WINDOW class=\"LoadObject\" text=\"o%d_%d\" x=\"%d\" y=\"%d\" width=\"40\" height=\"40\" "
                          "state=\"1\" group=\"0\" send=\"1\" osc_target=\"-2\" midi_target=\"-2\" "
                          "kbmouse_target=\"-2\">\n",
                          page, i, (i % 25) * 40, (i / 25) * 40);
            text += line;
            for (int v = 0; v < 4; v++) {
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
    for (int r = 0; r < 20; r++)
        text += "<RESOURCE name=\"pic" + std::to_string(r) + "\" scale=\"0\" type=\"png\" data=\"" +
                NoisePngBase64(340, u32(r)) + "\"/>\n";
    return text;
}

// The text as the link carries it: a "/vdml" message with a blob.
std::vector<u8> Frame(const std::string& text)
{
    std::vector<u8> m(16 + ((text.size() & ~size_t(3)) + 4), 0);
    std::memcpy(m.data(), "/vdml\0\0\0,b\0\0", 12);
    u32 n = u32(text.size());
    m[12] = u8(n >> 24), m[13] = u8(n >> 16), m[14] = u8(n >> 8), m[15] = u8(n);
    std::memcpy(m.data() + 16, text.data(), text.size());
    return m;
}

void BM_ProjectLoad_Frame(benchmark::State& state)
{
    std::vector<u8> frame = Frame(ProjectText());
    for (auto _ : state) {
        state.PauseTiming();
        WORLD* world = new WORLD();
        state.ResumeTiming();
        Engine_HandleFrame(world->engine, frame.data(), u32(frame.size()));
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

// The shares: the XML reader alone, and the window-tree read alone.
void BM_ProjectLoad_ParseOnly(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        XML_DOCUMENT document;
        Xml_Parse(
            &document, text.c_str(),
            [](XML_TAG* tag, void*, i32 event) {
                if (event != XML_EVENT_OPEN) delete tag;
                return 0;
            },
            nullptr);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_ProjectLoad_ReadOnly(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        state.PauseTiming();
        WORLD* world = new WORLD();
        state.ResumeTiming();
        Window_ReadXml(world->host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_ProjectLoad_SchemaCheck(benchmark::State& state)
{
    const std::string& text = ProjectText();
    i32 module = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Schema_CheckText(text.c_str(), &module));
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_ProjectLoad_Pugixml(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

// The DOWNLOAD text of the loaded project.
void BM_Download_Tavik(benchmark::State& state)
{
    WORLD world;
    Window_ReadXml(world.host, ProjectText().c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    size_t bytes = 0;
    for (auto _ : state) {
        dstring out(1 << 20);
        Engine_WriteDownload(world.engine, &out);
        bytes = out.length;
        benchmark::DoNotOptimize(out.text);
    }
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_Download_Pugixml(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_buffer(ProjectText().data(), ProjectText().size());
    size_t bytes = 0;
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "", pugi::format_raw);
        bytes = w.text.size();
        benchmark::DoNotOptimize(w.text.data());
    }
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

} // namespace

BENCHMARK(BM_ProjectLoad_Frame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectLoad_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectLoad_SchemaCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_Tavik)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_Pugixml)->Unit(benchmark::kMillisecond);
