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
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "foundation/xml.h"
#include "bench/bench_engine_world.h"
#include "bench/project_world.h"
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
using namespace project_world;

// The text as the link carries it: a "/vdml" message with a blob.
std::vector<u8> Frame(const std::string& text)
{
    // The blob is padded with zeros to the next multiple of four, always with at least one zero. A
    // 10-byte text takes 12 bytes and a 12-byte text takes 16, and the frame adds 16 bytes of
    // header to that.
    std::vector<u8> m(16 + ((text.size() & ~size_t(3)) + 4), 0);
    // The first 12 bytes are the /vdml name and the ,b tag, each padded with zeros to a four-byte
    // boundary. The vector starts zeroed, so only these bytes need copying.
    std::memcpy(m.data(), "/vdml\0\0\0,b\0\0", 12);
    u32 n = u32(text.size());
    // The blob size goes in bytes 12 to 15, most significant byte first: a 300-byte text gives 00
    // 00 01 2C.
    m[12] = u8(n >> 24), m[13] = u8(n >> 16), m[14] = u8(n >> 8), m[15] = u8(n);
    std::memcpy(m.data() + 16, text.data(), text.size());
    return m;
}

// Each iteration receives text as one frame into a fresh world (made and
// destroyed outside the timing).
void ReceiveEachIteration(benchmark::State& state, const std::string& text)
{
    // The frame is built once, and every iteration hands the same bytes to the engine, so framing
    // is never part of a sample.
    std::vector<u8> frame = Frame(text);
    for (auto _ : state) {
        // Making and deleting the world run with the clock paused, so a sample covers only
        // Engine_HandleFrame.
        state.PauseTiming();
        WORLD* world = new WORLD();
        state.ResumeTiming();
        Engine_HandleFrame(world->engine, frame.data(), u32(frame.size()));
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    // Throughput counts the project text only, not the frame's 16-byte header or its padding.
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_ProjectLoad_Frame(benchmark::State& state) { ReceiveEachIteration(state, ProjectText()); }

// The shares: the XML reader alone, and the window-tree read alone.
void BM_ProjectLoad_ParseOnly(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        XML_DOCUMENT document;
        // The callback deletes each tag on every event other than XML_EVENT_OPEN and returns 0.
        // The benchmark keeps nothing from the parse, so it times the reader by itself.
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
        // Only the window-tree read runs here, straight from the text into the host, with no frame
        // and no schema check.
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
    // module receives an output of the check and is reused across iterations. DoNotOptimize keeps
    // the result, so the call cannot be dropped.
    i32 module = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Schema_CheckText(text.c_str(), &module, 0));
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_ProjectLoad_Pugixml(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        // A fresh document per iteration means freeing its tree is timed too, whereas
        // ReceiveEachIteration pauses the clock around deleting the world.
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

// The DOWNLOAD text of the loaded project.
void BM_Download_Tavik(benchmark::State& state)
{
    // The project is read once, outside the loop, so only the write to text is measured.
    WORLD world;
    Window_ReadXml(world.host, ProjectText().c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    size_t bytes = 0;
    for (auto _ : state) {
        // A new dstring is made per iteration with 1 << 20 (1,048,576), so its allocation and
        // release are timed along with the write.
        dstring out(1 << 20);
        Engine_WriteDownload(world.engine, &out);
        bytes = out.length;
        benchmark::DoNotOptimize(out.text);
    }
    // bytes holds the last iteration's length. It stands for every iteration, because each one
    // writes the same unchanged world.
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    // pugixml calls write with successive chunks of output, and appending them rebuilds the whole
    // text in one string.
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_Download_Pugixml(benchmark::State& state)
{
    // The text is parsed once outside the timing, so each iteration measures only saving the tree.
    pugi::xml_document doc;
    doc.load_buffer(ProjectText().data(), ProjectText().size());
    size_t bytes = 0;
    for (auto _ : state) {
        StringWriter w;
        // format_raw writes no indentation or line breaks, so the empty indent string goes unused.
        doc.save(w, "", pugi::format_raw);
        bytes = w.text.size();
        benchmark::DoNotOptimize(w.text.data());
    }
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

// Scaling: receive-and-load and save of generated projects of 1000, 5000 and
// 20,000 objects; the "per_object" counter is the time per object, which stays
// flat when the work is linear in the project's size.
const std::string& ScaledText(int objects)
{
    // One generated text is kept per object count, made on first use and held for the process.
    // std::map keeps the returned reference valid when later counts are added. A text that came
    // back empty would be generated again on every call.
    static std::map<int, std::string> texts;
    std::string& t = texts[objects];
    if (t.empty()) t = MakeProjectText(objects);
    return t;
}

void BM_Scaling_Load(benchmark::State& state)
{
    int objects = int(state.range(0));
    ReceiveEachIteration(state, ScaledText(objects));
    // kIsIterationInvariantRate multiplies objects by the iteration count and divides by the
    // elapsed time, and kInvert turns that into time per object. For example, 3 iterations of
    // 20,000 objects taking 600 ms give 10 microseconds.
    state.counters["per_object"] = benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void BM_Scaling_Save(benchmark::State& state)
{
    int objects = int(state.range(0));
    WORLD world;
    // The load happens once before timing, so only Engine_WriteDownload is measured.
    Window_ReadXml(world.host, ScaledText(objects).c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    size_t bytes = 0;
    for (auto _ : state) {
        dstring out(1 << 20);
        Engine_WriteDownload(world.engine, &out);
        bytes = out.length;
        benchmark::DoNotOptimize(out.text);
    }
    state.counters["per_object"] = benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

void BM_Scaling_Pugixml(benchmark::State& state)
{
    const std::string& text = ScaledText(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

} // namespace

// Runs are fixed at 5 iterations, each of which builds, loads and deletes a full world.
BENCHMARK(BM_ProjectLoad_Frame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectLoad_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectLoad_SchemaCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_Tavik)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_Pugixml)->Unit(benchmark::kMillisecond);
// Each size gets three iterations, and each one loads into a fresh world.
BENCHMARK(BM_Scaling_Load)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scaling_Save)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scaling_Pugixml)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
