// Writing and reading the runtime's object elements, side by side with
// pugixml building, saving and parsing the same elements.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_engine_world.h"
#include "runtime/budget.h"
#include "runtime/engine.h"
#include "runtime/interface.h"
#include "runtime/object.h"
#include "runtime/object_xml.h"
#include "script/mathlib.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace {

// "BenchObject": two PARAMs, like a control class.
struct BENCHOBJECT : OBJECT {
    // Two built-in variables, x and y, defined in Bench_New.
    VARIABLE x, y;
};
// One global class record, registered once by the first WORLD.
BENCHOBJECT BenchClass;

long Bench_Message(WINDOW* window, int message, long a, long b, long c)
{
    OBJECT* self = static_cast<OBJECT*>(window);
    // Create attaches the object to its parent. Read takes the shared attributes and continues to
    // Object_Message. Write emits the shared attributes and stops with 1.
    if (message == MSG_CREATE) return Object_AttachToParent(self, reinterpret_cast<const string*>(a));
    if (message == MSG_XML_READ) Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1);
    if (message == MSG_XML_WRITE) {
        Object_WriteCommonXml(self, reinterpret_cast<string*>(a));
        return 1;
    }
    return Object_Message(window, message, a, b, c);
}

WINDOW* Bench_New()
{
    // Returns nullptr when the budget allocation gives no block; otherwise the object is
    // constructed in place.
    void* block = Budget_AllocWindow(sizeof(BENCHOBJECT));
    if (!block) return nullptr;
    BENCHOBJECT* o = ::new (block) BENCHOBJECT();
    o->Message = Bench_Message;
    Object_DefineVariable(o, &o->x, "x", 1, VARIABLE_BUILTIN, 0);
    Object_DefineVariable(o, &o->y, "y", 1, VARIABLE_BUILTIN, 0);
    return o;
}

// The engine world with "BenchObject" registered.
struct WORLD : ENGINE_WORLD {
    WORLD() : ENGINE_WORLD(1000, 800)
    {
        // The class is registered only once per process, however many worlds are built. Budget
        // capacity and editor mode are left as ENGINE_WORLD sets them.
        static bool registered = false;
        if (!registered) {
            registered = true;
            BenchClass.text.Assign("BenchObject");
            BenchClass.New = Bench_New;
            BenchClass.Message = Bench_Message;
            Window_RegisterClass(&BenchClass, OBJECT_TAG);
        }
        RegisterScriptBasics();
    }
};

// Each write iteration emits 100,000 VARIABLE and 100,000 SCRIPT elements while cycling through
// 1000 distinct ones, so each element is written 100 times.
constexpr int kRecords = 100000;
constexpr int kDistinct = 1000;

// 1000 variables and 1000 scripts of one object with every field set.
struct RECORDS {
    WORLD world;
    std::vector<VARIABLE*> variables;
    std::vector<SCRIPT*> scripts;
    RECORDS()
    {
        // One BenchObject named Obj under the host holds all 1000 variables and scripts.
        OBJECT* o = static_cast<OBJECT*>(
            Window_Create("BenchObject", "Obj", world.host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 10, 10, 0)));
        char name[32];
        for (int i = 0; i < kDistinct; i++) {
            std::snprintf(name, sizeof name, "v%d", i);
            // Each variable gets two values and then a count of 2. For i = 10 these are the float
            // 0.25 × 3 = 0.75 and the integer 10, and its first MIDI number is i % 128.
            VARIABLE* v = Object_CreateVariable(o, name, 4, VARIABLE_RUNTIME | VARIABLE_SEND, 1);
            Parser_SetFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0], 0.25f * float(i % 7));
            Parser_SetInt(&static_cast<SCRIPT_VALUE*>(v->values)[1], i);
            Variable_SetCount(v, 2);
            v->midi.firstNumber = u16(i % 128);
            variables.push_back(v);
            std::snprintf(name, sizeof name, "s%d()", i);
            // Scripts are named s0() to s999() and share one source and one trigger script.
            SCRIPT* s = Object_AddScript(o, name);
            s->source.Assign("x = x + 1; if (x > 10) { x = 0; }");
            s->triggerScript.Assign("y > 0.5");
            scripts.push_back(s);
        }
    }
};

RECORDS& Records()
{
    // The records are built on first use and never deleted, so the world lives through every
    // benchmark and is not torn down at exit.
    static RECORDS* records = new RECORDS();
    return *records;
}

void BM_ElementWrite_Tavik(benchmark::State& state)
{
    RECORDS& r = Records();
    // The buffer is made once with 64 << 20 (67,108,864) and cleared per iteration, so its growth
    // is not part of each sample.
    dstring out(64 << 20); // a project text grows in large steps
    for (auto _ : state) {
        out.Clear();
        for (int i = 0; i < kRecords; i++) {
            // XMLMASK_ALL is passed for every element, and record i uses variable and script i %
            // 1000.
            Variable_WriteXml(r.variables[i % kDistinct], &out, XMLMASK_ALL);
            Script_WriteXml(r.scripts[i % kDistinct], &out, XMLMASK_ALL);
        }
        benchmark::DoNotOptimize(out.text);
    }
    // There are two elements per record, so 200,000 items per iteration. The byte count is one
    // pass's length, since out is cleared before each pass.
    state.SetItemsProcessed(state.iterations() * kRecords * 2);
    state.SetBytesProcessed(state.iterations() * i64(out.length));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The same elements through pugixml: nodes and attributes appended, then saved.
void BM_ElementWrite_Pugixml(benchmark::State& state)
{
    RECORDS& r = Records();
    size_t bytes = 0;
    char buf[256];
    for (auto _ : state) {
        // A new document per iteration means building the tree, saving it and freeing it are all
        // timed.
        pugi::xml_document doc;
        for (int i = 0; i < kRecords; i++) {
            VARIABLE* v = r.variables[i % kDistinct];
            pugi::xml_node n = doc.append_child("VARIABLE");
            // buf is reused for every formatted attribute. pugixml copies the value on assignment,
            // so the next snprintf leaves earlier attributes unchanged.
            std::snprintf(buf, sizeof buf, "%s=%s", v->name.text, v->expression.text);
            n.append_attribute("name") = buf;
            SCRIPT_VALUE* values = static_cast<SCRIPT_VALUE*>(v->values);
            // For i = 10 this gives 0.750000,10.
            std::snprintf(buf, sizeof buf, "%f,%d", double(Parser_ToFloat(&values[0])), Parser_ToInt(&values[1]));
            n.append_attribute("value") = buf;
            // Only the low byte of flags goes into send.
            n.append_attribute("send") = int(v->flags & 0xFF);
            n.append_attribute("osc_target") = v->oscTarget;
            n.append_attribute("osc_trigger") = v->oscTrigger;
            n.append_attribute("osc_message") = v->oscAddress.text;
            n.append_attribute("midi_target") = v->midi.target;
            n.append_attribute("midi_trigger") = int(v->midi.trigger);
            std::snprintf(buf, sizeof buf, "0x%X,0x%X,%d,%d", v->midi.firstStatus, v->midi.lastStatus,
                          v->midi.firstNumber, v->midi.lastNumber);
            n.append_attribute("midi_message") = buf;
            std::snprintf(buf, sizeof buf, "%d,%d", v->midi.scaleMin, v->midi.scaleMax);
            n.append_attribute("midi_scale") = buf;
            n.append_attribute("kbmouse_target") = v->kbMouseTarget;
            n.append_attribute("kbmouse_trigger") = int(v->kbMouseTrigger);
            std::snprintf(buf, sizeof buf, "%d,%d,%d", v->kbMouseMessage[0], v->kbMouseMessage[1],
                          v->kbMouseMessage[2]);
            n.append_attribute("kbmouse_message") = buf;
            std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", v->kbMouseScale[0], v->kbMouseScale[1], v->kbMouseScale[2],
                          v->kbMouseScale[3]);
            n.append_attribute("kbmouse_scale") = buf;

            SCRIPT* s = r.scripts[i % kDistinct];
            pugi::xml_node m = doc.append_child("SCRIPT");
            m.append_attribute("name") = Script_Header(s);
            m.append_attribute("script") = s->source.text;
            m.append_attribute("trigger_script") = s->triggerScript.text;
            m.append_attribute("trigger_type") = int(s->triggerType);
            m.append_attribute("trigger") = int(s->trigger);
            m.append_attribute("clock") = s->clock;
            m.append_attribute("clock_div") = s->clockDiv;
            m.append_attribute("osc_message") = s->oscAddress.text;
            std::snprintf(buf, sizeof buf, "0x%X,0x%X,%d,%d", s->midi.firstStatus, s->midi.lastStatus,
                          s->midi.firstNumber, s->midi.lastNumber);
            m.append_attribute("midi_message") = buf;
            m.append_attribute("midi_target") = s->midi.target;
            m.append_attribute("flag") = int(s->flag & 0xFF);
        }
        StringWriter writer;
        // The tree is saved in raw format with no indentation, and the string writer gathers the
        // chunks.
        doc.save(writer, "", pugi::format_raw);
        bytes = writer.text.size();
        benchmark::DoNotOptimize(writer.text.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords * 2);
    state.SetBytesProcessed(state.iterations() * i64(bytes));
}

// A 5000-object project: each object with 2 PARAMs, 2 VARIABLEs, a SCRIPT and
// a MIDIOUT. Without code, every expression and script text is empty.
std::string MakeProject(bool code, int pages = 1)
{
    std::string text;
    char buf[1024];
    for (int i = 0; i < 5000; i++) {
        // A new page starts every 5000 / pages objects and closes the previous page, except before
        // the first. pages = 50 gives 100 objects per page, and pages = 1 gives one page of all
        // 5000. Page names carry the first object's index: Page 0, Page 100 and so on.
        if (i % (5000 / pages) == 0) {
            if (i) text += "</WINDOW>\n";
            std::snprintf(buf, sizeof buf,
                          "<WINDOW class=\"VONDINTERFACE\" text=\"Page %d\" x=\"0\" y=\"0\" width=\"1000\" "
                          "height=\"800\">\n",
                          i);
            text += buf;
        }
        // The whole object element must fit the 1024-byte buffer, or snprintf cuts it off. Fader13
        // sits at x 91, y 169 with PARAM value 0.3, and its MIDI numbers are 13.
        std::snprintf(buf, sizeof buf,
                      "<WINDOW class=\"BenchObject\" text=\"Fader%d\" x=\"%d\" y=\"%d\" width=\"40\" height=\"200\" "
                      "send=\"1\" osc_target=\"-2\" midi_target=\"-2\" kbmouse_target=\"-2\">\n"
                      "<PARAM name=\"x=\" value=\"0.%d\" send=\"17\" osc_target=\"0\" osc_trigger=\"1\" "
                      "osc_message=\"/Fader%d/x\" midi_target=\"-2\" midi_trigger=\"1\" "
                      "midi_message=\"0xB0,0xB0,%d,%d\" midi_scale=\"0,16383\" osc_scale=\"0.000000,1.000000\"/>\n"
                      "<PARAM name=\"y=\" value=\"0.5\" send=\"17\"/>\n"
                      "<VARIABLE name=\"a=%s\" send=\"1\" osc_target=\"0\" osc_message=\"/Fader%d/a\"/>\n"
                      "<VARIABLE name=\"b=%s\" value=\"1,2\" send=\"1\"/>\n"
                      "<MIDIOUT name=\"out\" message=\"0xB0\" data1=\"%s\" data2=\"%s\" channel=\"1\" "
                      "trigger_script=\"\" target=\"-2\" trigger=\"1,1,1,1\" scale=\"0,16383\" flag=\"1\"/>\n"
                      "<SCRIPT name=\"go()\" script=\"%s\" trigger_script=\"%s\" trigger_type=\"0\" trigger=\"1\" "
                      "clock=\"0\" clock_div=\"4\" osc_message=\"/Fader%d/go\" midi_message=\"0x90,0x90,0,0\" "
                      "midi_target=\"-1\" flag=\"1\"/>\n"
                      "</WINDOW>\n",
                      i, (i * 7) % 960, (i * 13) % 600, i % 10, i, i % 128, i % 128, code ? "x*2+y" : "", i,
                      code ? "" : "", code ? "7" : "", code ? "x*127" : "",
                      code ? "a = a + 1; if (a > 10) { a = 0; } y = a / 10;" : "", code ? "x > 0.5" : "", i);
        text += buf;
    }
    // Closes the last page, which is still open after the loop.
    text += "</WINDOW>\n";
    return text;
}

void ReadProject(benchmark::State& state, bool code, int pages = 1)
{
    // The text is made once outside the loop, so generating it is never timed.
    std::string text = MakeProject(code, pages);
    for (auto _ : state) {
        state.PauseTiming();
        WORLD* world = new WORLD();
        state.ResumeTiming();
        // The result of Window_ReadXml is checked only after the clock is paused again.
        int ok = Window_ReadXml(world->host, text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        state.PauseTiming();
        u32 objects = 0;
        // Each page's count is summed over the host's pages. 50 pages of 100, or one page of 5000,
        // must total 5000, or the run is flagged as failed.
        for (WINDOW* page = world->host->first; page; page = page->next) objects += page->count;
        if (!ok || objects != 5000) state.SkipWithError("read failed");
        delete world;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_ProjectRead_Tavik(benchmark::State& state) { ReadProject(state, true); }
void BM_ProjectRead_TavikNoCode(benchmark::State& state) { ReadProject(state, false); }
// The same objects over 50 pages of 100: the window reader matches each
// element against its siblings, which costs the square of a page's size.
void BM_ProjectRead_Tavik50Pages(benchmark::State& state) { ReadProject(state, true, 50); }
void BM_ProjectRead_Tavik50PagesNoCode(benchmark::State& state) { ReadProject(state, false, 50); }

void BM_ProjectRead_Pugixml(benchmark::State& state)
{
    // Only the text with code is parsed, the same text BM_ProjectRead_Tavik reads.
    std::string text = MakeProject(true);
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

} // namespace

BENCHMARK(BM_ElementWrite_Tavik)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementWrite_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectRead_Tavik)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectRead_TavikNoCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectRead_Tavik50Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectRead_Tavik50PagesNoCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectRead_Pugixml)->Unit(benchmark::kMillisecond);
