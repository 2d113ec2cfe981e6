// Reading and writing project-like XML texts, side by side with pugixml (a DOM
// parser) and expat (a SAX parser) on the same bytes.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <map>
#include <string>

#include "foundation/str.h"
#include "foundation/xml.h"

namespace {

// A deterministic text shaped like a saved project: WINDOW elements with 5 to
// 15 attributes each, and children: a script, OSC and MIDI messages, values
// and now and then a nested window. About 1 KB per window.
std::string MakeProject(size_t bytes)
{
    static const char* const classes[] = {"FADER", "BUTTON", "LABEL", "ENCODER", "XY", "GROUP", "TEXT", "PAGER"};
    static const char* const extras[] = {"color",       "outline",   "font",      "textsize", "response",
                                         "orientation", "scale_min", "scale_max", "visible",  "locked"};
    u32 seed = 12345;
    auto next = [&seed](u32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string text = "<VDML>\n";
    u32 id = 0;
    char buf[256];
    auto open = [&]() {
        snprintf(buf, sizeof buf, "<WINDOW class=\"%s\" id=\"%u\" name=\"Control %u\" x=\"%u\" y=\"%u\"",
                 classes[next(8)], id, id, next(2000), next(1200));
        text += buf;
        id++;
        for (u32 i = 0, more = next(11); i < more; i++) { // 5 to 15 attributes in all
            snprintf(buf, sizeof buf, " %s=\"%u,%u,%u\"", extras[i], next(256), next(256), next(256));
            text += buf;
        }
        text += ">\n";
        text += "<SCRIPT text=\"function onValueChanged(key) if key == 'x' then self.values.x = 0.5 end; "
                "self.children.label.values.text = tostring(self.values.x) end\"/>\n";
        for (u32 i = 0, n = 3 + next(4); i < n; i++) {
            snprintf(buf, sizeof buf,
                     "<OSC send=\"1\" receive=\"%u\" path=\"/control/%u/value/%u\" trigger=\"x\" "
                     "scale_min=\"0\" scale_max=\"%u\"/>\n",
                     next(2), id, i, 1 + next(1000));
            text += buf;
        }
        snprintf(buf, sizeof buf, "<MIDI send=\"1\" type=\"CONTROLCHANGE\" channel=\"%u\" data1=\"%u\" data2=\"x\"/>\n",
                 next(16), next(128));
        text += buf;
        snprintf(buf, sizeof buf, "<VALUES x=\"0.%u\" y=\"0.%u\" touch=\"0\"/>\n", next(1000), next(1000));
        text += buf;
    };
    while (text.size() < bytes) {
        open();
        if (next(8) == 0) {
            open();
            text += "</WINDOW>\n";
        }
        text += "</WINDOW>\n";
    }
    text += "</VDML>\n";
    return text;
}

const std::string& Text(int64_t bytes)
{
    static std::string large = MakeProject(20u << 20);
    static std::string small = MakeProject(50u << 10);
    return bytes > (1 << 20) ? large : small;
}

// Freed memory stays with the process, so that every iteration measures the
// parsers and not the kernel handing out fresh pages (which costs more than the
// parsing itself on a virtual machine). The same for all three libraries.
const bool keepFreedMemory = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    return true;
}();

void DeleteAll(XML_DOCUMENT* doc)
{
    while (XML_TAG* t = doc->first) delete t;
}

// One untimed run first, so that the heap has grown to its working size.
template <class RUN>
void WarmUp(RUN run)
{
    run();
}

// Builds the tree; deleting it is left out of the time (see the next one).
void BM_Tavik_Parse(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    WarmUp([&] {
        XML_DOCUMENT doc;
        Xml_Parse(&doc, text.c_str(), nullptr, nullptr);
    });
    for (auto _ : state) {
        XML_DOCUMENT doc;
        if (!Xml_Parse(&doc, text.c_str(), nullptr, nullptr)) state.SkipWithError("parse failed");
        state.PauseTiming();
        DeleteAll(&doc);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Tavik_ParseAndDelete(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    WarmUp([&] {
        XML_DOCUMENT doc;
        Xml_Parse(&doc, text.c_str(), nullptr, nullptr);
    });
    for (auto _ : state) {
        XML_DOCUMENT doc;
        if (!Xml_Parse(&doc, text.c_str(), nullptr, nullptr)) state.SkipWithError("parse failed");
        DeleteAll(&doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// One start tag with count distinct attributes in a scrambled name order: the
// shape of a hostile file that tries to stall the reader through one tag.
const std::string& AttributeTag(int64_t count)
{
    static std::map<int64_t, std::string> texts;
    std::string& text = texts[count];
    if (text.empty()) {
        text = "<T";
        char buf[48];
        for (int64_t i = 0; i < count; i++) {
            // 7919 is a prime that divides no count used, so i * 7919 mod
            // count runs through every index once.
            snprintf(buf, sizeof buf, " attr%lld=\"%lld\"", (long long)(i * 7919 % count), (long long)i);
            text += buf;
        }
        text += "/>\n";
    }
    return text;
}

// The reader consumes a few attributes the way a window class does; each
// getter deletes what it reads, which rebalances the tag's tree.
int TakeSome(XML_TAG* tag, void*, i32)
{
    static cstring<16> names[16];
    for (int i = 0; i < 16; i++) {
        if (!names[i].length) names[i].Format("attr%d", i * 5);
        cstring<32> out;
        Xml_TakeAttrString(&tag->attributes, &names[i], &out);
    }
    return 0;
}

void AttributeBench(benchmark::State& state, XML_CALLBACK callback)
{
    const std::string& text = AttributeTag(state.range(0));
    for (auto _ : state) {
        XML_DOCUMENT doc;
        if (!Xml_Parse(&doc, text.c_str(), callback, nullptr)) state.SkipWithError("parse failed");
        DeleteAll(&doc);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Tavik_ParseAttributes(benchmark::State& state) { AttributeBench(state, nullptr); }
void BM_Tavik_ParseAttributesAndTake(benchmark::State& state) { AttributeBench(state, TakeSome); }

void BM_Pugixml_Parse(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    WarmUp([&] {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
    });
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size())) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ExpatStart(void* data, const XML_Char*, const XML_Char**) { ++*static_cast<u64*>(data); }
void ExpatEnd(void* data, const XML_Char*) { ++*static_cast<u64*>(data); }

void BM_Expat_Parse(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    for (auto _ : state) {
        u64 events = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &events);
        XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
        if (XML_Parse(parser, text.data(), int(text.size()), 1) != XML_STATUS_OK) state.SkipWithError("parse failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Tavik_Write(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    XML_DOCUMENT doc;
    Xml_Parse(&doc, text.c_str(), nullptr, nullptr);
    size_t written = 0;
    for (auto _ : state) {
        dstring out(1u << 20);
        Xml_Write(&doc, &out);
        written = out.length;
        benchmark::DoNotOptimize(out.text);
    }
    DeleteAll(&doc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}

struct STRING_WRITER : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BM_Pugixml_Write(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    size_t written = 0;
    for (auto _ : state) {
        STRING_WRITER writer;
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        written = writer.out.size();
        benchmark::DoNotOptimize(writer.out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}

} // namespace

BENCHMARK(BM_Tavik_Parse)->Arg(50 << 10)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tavik_ParseAndDelete)->Arg(50 << 10)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tavik_ParseAttributes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tavik_ParseAttributesAndTake)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_Parse)->Arg(50 << 10)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat_Parse)->Arg(50 << 10)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tavik_Write)->Arg(50 << 10)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_Write)->Arg(50 << 10)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
