// The editor core on the shared 20 MB project: Open against the runtime's
// load of the same text and pugixml's parse; Save against pugixml's save and
// the runtime's DOWNLOAD writer, each written with File_SaveAtomic; and
// 10,000 "Move" and "Edit Property" edits committed, undone and redone
// against reading the same 30,000 texts alone. The plug-in and alert answers
// are those of the editor fuzz targets.
//
// Compare Open and Save with their floors each in its own process
// (--benchmark_filter=BM_Open_Editor, then =BM_Open_RuntimeReadText): run
// one after the other, the second starts on a heap the first has warmed and
// looks twice as fast as it is.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/editor_world.h"
#include "bench/project_world.h"
#include "fuzz/editor_fuzz_harness.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/editor_object.h"
#include "editor/editor_plugin.h"
#include "editor/foreign_text.h"
#include "editor/project_file.h"
#include "foundation/file.h"
#include "host/bundle_fonts.h"
#include "runtime/device_link.h"
#include "runtime/project_header.h"
#include "windows/window_xml.h"

namespace {

using project_world::ProjectText;

using editor_fuzz::AcceptPlugin;
using editor_fuzz::ScratchPath;

// The project as a file Open reads.
const std::string& ProjectFile()
{
    // The path is built and the file written only on the first call in a process; later calls
    // return the same path without writing again, so every Open in the run reads the same file.
    static std::string path;
    if (path.empty()) {
        path = ScratchPath("tavik-bench-editor");
        // The shared text is wrapped in one <VDML> root, so the two wrapper lines are in the file
        // but not in the byte counts the Open benchmarks report.
        std::string text = "<VDML>\n" + ProjectText() + "</VDML>\n";
        File_SaveAtomic(path.c_str(), text.data(), i64(text.size()));
    }
    return path;
}

// The editor world that opens the shared project.
struct EDITOR_WORLD : editor_world::EDITOR_WORLD {
    // Aborts the whole run if the open fails, so no timing is ever taken of a rejected project.
    void Open()
    {
        if (!Editor_OpenProject(ProjectFile().c_str())) std::abort();
    }
};

void BM_Open_Editor(benchmark::State& state)
{
    for (auto _ : state) {
        // Building and deleting the world are paused, so only Open is timed, and each Open starts
        // on a world of its own.
        state.PauseTiming();
        EDITOR_WORLD* world = new EDITOR_WORLD();
        state.ResumeTiming();
        world->Open();
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

void BM_Open_OverAnOpenProject(benchmark::State& state)
{
    EDITOR_WORLD world;
    world.Open();
    // Every timed Open runs where the same project is already open, so the time includes replacing
    // what the previous Open loaded.
    for (auto _ : state) world.Open();
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

// The share of the checks made before anything changes.
void BM_Open_ChecksOnly(benchmark::State& state)
{
    std::string text = "<VDML>\n" + ProjectText() + "</VDML>\n";
    // Only the check is timed; a rejected text aborts rather than reporting a misleadingly fast
    // time.
    for (auto _ : state)
        if (!EditorText_Check(text.c_str(), text.size(), EDITOR_TEXT_PROJECT)) std::abort();
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_Open_RuntimeReadText(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        project_world::WORLD* world = new project_world::WORLD();
        state.ResumeTiming();
        // The runtime reads the project text without the <VDML> wrapper the editor's file has.
        Engine_ReadText(world->engine, ProjectText().c_str());
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

void BM_Open_PugixmlParse(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        pugi::xml_document doc;
        // DoNotOptimize on the status keeps the parse from being dropped; the document is
        // destroyed at the end of each iteration, so its teardown is timed too.
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()).status);
    }
    state.SetBytesProcessed(state.iterations() * i64(text.size()));
}

void BM_Save_Editor(benchmark::State& state)
{
    EDITOR_WORLD world;
    world.Open();
    // Each iteration saves the project opened just above; any failed save aborts.
    for (auto _ : state)
        if (!Editor_SaveProject(0)) std::abort();
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

// The runtime's writer plus the same atomic write.
void BM_Save_RuntimeDownload(benchmark::State& state)
{
    project_world::WORLD world;
    Engine_ReadText(world.engine, ProjectText().c_str());
    std::string path = ScratchPath("tavik-bench-download");
    for (auto _ : state) {
        // The output buffer is made inside the timed loop, so its allocation counts against the
        // runtime's writer.
        dstring out(1 << 20);
        Engine_WriteDownload(world.engine, &out);
        if (!File_SaveAtomic(path.c_str(), out.text, out.length)) std::abort();
    }
    // The scratch file is removed once the loop ends.
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    // pugixml hands the output over in chunks; each one is appended, so the string holds the whole
    // document after save returns.
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_Save_Pugixml(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_buffer(ProjectText().data(), ProjectText().size());
    std::string path = ScratchPath("tavik-bench-pugixml");
    for (auto _ : state) {
        StringWriter w;
        // format_raw writes no indentation or line breaks.
        doc.save(w, "", pugi::format_raw);
        if (!File_SaveAtomic(path.c_str(), w.text.data(), i64(w.text.size()))) std::abort();
    }
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * i64(ProjectText().size()));
}

constexpr int EDITS = 10000;

// Edit pairs as the editor writes them: a move of one object, or one of its
// properties (send) set, each below the path of its interface.
struct EDIT {
    std::string redo, undo;
};

std::vector<EDIT> Edits()
{
    std::vector<EDIT> edits;
    // The fixed seed gives the same 10,000 edits on every run, and both UndoRedo benchmarks replay
    // the same list.
    std::mt19937 random(7);
    std::vector<int> send(5000, 1);
    std::vector<std::pair<int, int>> at(5000);
    // Each object starts where the generated project places it: a 25-wide grid of 40-pixel cells
    // per page; for example o=1234 is index 234 on its page, at x=(234%25)*40=360 and
    // y=(234/25)*40=360.
    for (int i = 0; i < 5000; i++) at[size_t(i)] = {(i % 500 % 25) * 40, (i % 500 / 25) * 40};
    char line[512];
    for (int e = 0; e < EDITS; e++) {
        // The object's name is o<page>_<i>; for example o=1234 gives page 2 and o2_234 under "Page
        // 2".
        int o = int(random() % 5000), page = o / 500, i = o % 500;
        std::string path = "<WINDOW class=\"VONDINTERFACE\" text=\"Page " + std::to_string(page) + "\">\n";
        auto element = [&](const char* attributes) {
            std::snprintf(line, sizeof line, "%s<WINDOW class=\"LoadObject\" text=\"o%d_%d\" %s/>\n</WINDOW>\n",
                          path.c_str(), page, i, attributes);
            return std::string(line);
        };
        char now[64], then[64];
        // Even edits move and odd edits flip send; the "then" text is written before the state
        // changes, so each undo restores the value the previous edit of that object left.
        if (e % 2 == 0) {
            auto& p = at[size_t(o)];
            std::snprintf(then, sizeof then, "x=\"%d\" y=\"%d\"", p.first, p.second);
            p = {int(random() % 960), int(random() % 760)};
            std::snprintf(now, sizeof now, "x=\"%d\" y=\"%d\"", p.first, p.second);
        } else {
            std::snprintf(then, sizeof then, "send=\"%d\"", send[size_t(o)]);
            send[size_t(o)] ^= 1;
            std::snprintf(now, sizeof now, "send=\"%d\"", send[size_t(o)]);
        }
        // Redo carries the new value and undo the old, each as a full element under its page's
        // interface.
        edits.push_back({element(now), element(then)});
    }
    return edits;
}

// Nearest-rank percentile: the index q*size is truncated and clamped to the last element; for
// example 10,000 samples at q=0.99 give index 9900. Callers pass the nonempty sample lists of a
// finished loop.
double Percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void Report(benchmark::State& state, const char* name, const std::vector<double>& us)
{
    state.counters[std::string(name) + "_median_us"] = Percentile(us, 0.5);
    state.counters[std::string(name) + "_p99_us"] = Percentile(us, 0.99);
}

void BM_UndoRedo_Editor(benchmark::State& state)
{
    std::vector<EDIT> edits = Edits();
    for (auto _ : state) {
        state.PauseTiming();
        EDITOR_WORLD* world = new EDITOR_WORLD();
        world->Open();
        EDITOR_DOCUMENT* d = &Editor_Document;
        // The limit is raised to EDITS so that none of the 10,000 commits is dropped from history;
        // the check below aborts if any is.
        Undo_SetLimit(&d->history, EDITS);
        std::vector<double> commit, undo, redo;
        state.ResumeTiming();
        // The two text buffers are made inside the timed part, so their allocation is counted.
        dstring redoText(4096), undoText(4096);
        for (int e = 0; e < EDITS; e++) {
            auto t = std::chrono::steady_clock::now();
            redoText.Assign(edits[size_t(e)].redo.c_str());
            undoText.Assign(edits[size_t(e)].undo.c_str());
            // The action name follows the same even/odd split as Edits().
            Editor_CommitAction(d, e % 2 ? "Edit Property" : "Move", &redoText, &undoText);
            commit.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
        }
        if (d->history.undoList.count != u32(EDITS)) std::abort();
        // Undo takes the newest edit first; the redo loop that follows replays them in commit
        // order.
        for (int e = 0; e < EDITS; e++) {
            auto t = std::chrono::steady_clock::now();
            if (!Editor_Undo(d)) std::abort();
            undo.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
        }
        for (int e = 0; e < EDITS; e++) {
            auto t = std::chrono::steady_clock::now();
            if (!Editor_Redo(d)) std::abort();
            redo.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
        }
        // Reporting and teardown are paused; with one iteration the counters hold that single
        // run's percentiles.
        state.PauseTiming();
        Report(state, "commit", commit);
        Report(state, "undo", undo);
        Report(state, "redo", redo);
        delete world;
        state.ResumeTiming();
    }
}

// The floor: the same 30,000 texts read alone, in the same order.
void BM_UndoRedo_ReadXmlFloor(benchmark::State& state)
{
    std::vector<EDIT> edits = Edits();
    for (auto _ : state) {
        state.PauseTiming();
        EDITOR_WORLD* world = new EDITOR_WORLD();
        world->Open();
        WINDOW* host = world->host;
        state.ResumeTiming();
        // The floor reads in the order the editor applies the texts: redos forward, undos from the
        // last edit back, then redos forward again, 30,000 reads in all.
        for (const EDIT& e : edits) Window_ReadXml(host, e.redo.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        for (size_t e = edits.size(); e-- > 0;)
            Window_ReadXml(host, edits[e].undo.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        for (const EDIT& e : edits) Window_ReadXml(host, e.redo.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
}

} // namespace

// The Open benchmarks that build a world for each iteration are fixed at five iterations.
BENCHMARK(BM_Open_Editor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open_OverAnOpenProject)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open_ChecksOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_RuntimeReadText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Editor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_RuntimeDownload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Pugixml)->Unit(benchmark::kMillisecond);
// Each iteration already times 30,000 operations, and Report overwrites the counters on every
// iteration, so one iteration is run.
BENCHMARK(BM_UndoRedo_Editor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoRedo_ReadXmlFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
