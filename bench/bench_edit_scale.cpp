// The cost of an edit against what it changes, with the product plug-in's
// commit step (no device): a paste of 400 Faders (each with an expression
// that names its neighbour) into a project of 1000 such Faders, and its undo,
// against the runtime's own read of the same 400 Faders into the same
// project; and one "Edit Property" on a project of 5000 objects (four
// expressions, a script and a MIDI output each), timed per commit.
//
// Times are this thread's CPU time. "notified" counts the change hooks a commit calls: the work the project
// tree would do. Argument 1 runs the passes over the whole project that
// every commit made before, for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/editor_world.h"
#include "bench/fader_module.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/module_clipboard.h"
#include "editor/project_file.h"
#include "editor/tavik/plugin.h"
#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/math_tables.h"
#include "fuzz/editor_fuzz_harness.h"
#include "objects/fader.h"
#include "objects/physics.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/afterload.h"

namespace {

u64 Notified = 0;
void CountVariable(VARIABLE*, void*, long) { Notified++; }
void CountMidi(CUSTOMMIDI*, void*, long) { Notified++; }
void CountScript(SCRIPT*, void*, long) { Notified++; }

// The plug-in's commit step on the world's runtime; whole: the passes over
// the whole project that every commit made before (the comparison).
class RuntimePlugin : public EditorPlugin {
public:
    ENGINE* engine = nullptr;
    bool whole = false;
    u32 OnAction(const char* text) override
    {
        if (!whole) return TavikPlugin_CommitToRuntime(engine, text);
        Engine_NotifyAllChanged(engine);
        Engine_RecompileAll(engine);
        Engine_RelinkAliases(engine);
        Engine_RunLoadScripts(engine);
        Engine_ShowCurrentInterface(engine);
        return 1;
    }
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_edit_scale: %s (%s)\n", what, Sys_GetLastError() ? Sys_GetLastError() : "");
    std::abort();
}

void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    // The object skin the build draws into its resources folder.
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, size_t(n > 0 ? n : 0));
    path = path.substr(0, path.rfind('/'));
    path = path.substr(0, path.rfind('/')) + "/resources";
    if (!Resource_Manager.handlers.first) Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourcePath(&Resource_Manager, path.c_str());
    Math_BuildRecipTable();
    Math_BuildTrigTables();
    Physics_BuildTables();
}

struct SCALE_WORLD : editor_world::EDITOR_WORLD {
    EditorObject faderKind{"Fader"};
    RuntimePlugin runtime;
    SCALE_WORLD()
    {
        Setup();
        Fader_Register(engine);
        EditorObject_Register(&faderKind);
        // The accepting plug-in of the base world answers as well; the
        // runtime's step is what is measured.
        runtime.engine = engine;
        EditorPlugin_LinkTail(&Editor_Document.plugins, &runtime);
        engine->onVariableChanged = CountVariable;
        engine->onMidiOutputChanged = CountMidi;
        engine->onScriptChanged = CountScript;
    }
    ~SCALE_WORLD()
    {
        engine->onVariableChanged = nullptr;
        engine->onMidiOutputChanged = nullptr;
        engine->onScriptChanged = nullptr;
        Editor_ClearSelection();
        Window_DestroyChildren(host);
        EditorPlugin_Unlink(&runtime);
        if (faderKind.owner) List_UnlinkNode<EditorObjectList, EditorObject>(&faderKind);
    }
    void Open(const std::string& path)
    {
        if (!Editor_OpenProject(path.c_str())) Fail("the project does not open");
        Engine_RecompileAll(engine);
        Engine_NotifyAllChanged(engine);
    }
};

const std::string& ThousandFaderFile()
{
    static std::string path;
    if (path.empty()) {
        path = editor_fuzz::ScratchPath("tavik-bench-edit-scale-1000");
        std::string text = fader_module::ThousandFaderProject();
        File_SaveAtomic(path.c_str(), text.data(), i64(text.size()));
    }
    return path;
}

const std::string& Module()
{
    static const std::string text = fader_module::Module400();
    return text;
}

const std::string& ProjectFile5000()
{
    static std::string path;
    if (path.empty()) {
        path = editor_fuzz::ScratchPath("tavik-bench-edit-scale-5000");
        std::string text = "<VDML>\n" + project_world::ProjectText() + "</VDML>\n";
        File_SaveAtomic(path.c_str(), text.data(), i64(text.size()));
    }
    return path;
}

// The machine may be shared: what counts is the CPU time of this thread.
struct CPU_CLOCK {
    using time_point = double; // ms
    static double now()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
};

double Ms(double a, double b) { return b - a; }
using Clock = CPU_CLOCK;

double Percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Paste, undo and the floor in one process and one world, alternating, so
// that each sees the same heap.
void BM_EditScale_Paste400Into1000(benchmark::State& state)
{
    SCALE_WORLD world;
    world.runtime.whole = state.range(0) != 0;
    world.Open(ThousandFaderFile());
    WINDOW* page = world.host->first;
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string floorText = fader_module::FloorText400();
    std::vector<double> paste, undo, floor;
    u64 pasteNotified = 0, undoNotified = 0;
    for (auto _ : state) {
        // The floor: the runtime reads the same 400 Faders into the page.
        u32 before = 0;
        for (WINDOW* c = page->first; c; c = c->next) before++;
        double f0 = Clock::now();
        Window_ReadXml(world.host, floorText.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
        floor.push_back(Ms(f0, Clock::now()));
        state.PauseTiming();
        u32 i = 0;
        for (WINDOW* c = page->first; c;) {
            WINDOW* next = c->next;
            if (i++ >= before) Window_Destroy(c);
            c = next;
        }
        Engine_RecompileAll(world.engine);
        state.ResumeTiming();

        Editor_Select(page, 1);
        Notified = 0;
        double p0 = Clock::now();
        Editor_PasteText("Paste", Module().c_str());
        paste.push_back(Ms(p0, Clock::now()));
        pasteNotified = Notified;
        if (page->last == nullptr || d->history.undoList.count == 0) Fail("nothing was pasted");
        Notified = 0;
        double u0 = Clock::now();
        if (!Editor_Undo(d)) Fail("the paste does not undo");
        undo.push_back(Ms(u0, Clock::now()));
        undoNotified = Notified;
    }
    state.counters["paste_ms"] = Percentile(paste, 0.5);
    state.counters["undo_ms"] = Percentile(undo, 0.5);
    state.counters["floor_read_ms"] = Percentile(floor, 0.5);
    state.counters["paste_x_floor"] = Percentile(paste, 0.5) / Percentile(floor, 0.5);
    state.counters["undo_x_floor"] = Percentile(undo, 0.5) / Percentile(floor, 0.5);
    state.counters["paste_notified"] = double(pasteNotified);
    state.counters["undo_notified"] = double(undoNotified);
}

// One "Edit Property" (a variable's expression) of one object in 5000,
// each commit timed.
void BM_EditScale_PropertyEdit5000(benchmark::State& state)
{
    SCALE_WORLD world;
    world.runtime.whole = state.range(0) != 0;
    world.Open(ProjectFile5000());
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::vector<double> commit;
    dstring redo(1024), undo(1024);
    int step = 0;
    u64 notified = 0;
    for (auto _ : state) {
        int o = (step * 7919) % 5000, page = o / 500, i = o % 500;
        char line[512];
        const char* form = "<WINDOW class=\"VONDINTERFACE\" text=\"Page %d\">\n<WINDOW class=\"LoadObject\" "
                           "text=\"o%d_%d\" x=\"%d\" y=\"%d\"/>\n</WINDOW>\n";
        std::snprintf(line, sizeof line, form, page, page, i, (step * 37) % 960, (step * 53) % 760);
        redo.Assign(line);
        std::snprintf(line, sizeof line, form, page, page, i, (i % 25) * 40, (i / 25) * 40);
        undo.Assign(line);
        Notified = 0;
        double t0 = Clock::now();
        Editor_CommitAction(d, "Edit Property", &redo, &undo);
        commit.push_back(Ms(t0, Clock::now()));
        notified = Notified;
        step++;
    }
    if (d->history.undoList.count == 0) Fail("nothing was committed");
    state.counters["commit_median_ms"] = Percentile(commit, 0.5);
    state.counters["commit_p99_ms"] = Percentile(commit, 0.99);
    state.counters["notified"] = double(notified);
}

} // namespace

// Argument 0: the commit step; 1: the whole-project passes (as before).
BENCHMARK(BM_EditScale_Paste400Into1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditScale_PropertyEdit5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);
