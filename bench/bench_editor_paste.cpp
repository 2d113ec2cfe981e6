// A paste of 400 Faders as the user makes it: the running editor on a private
// Xvfb (1280 x 800) with its project tree and inspector live opens a project
// of 1000 Faders, and the 400-Fader module on the clipboard is pasted with the
// Paste command (what Ctrl+V does) and undone with Undo. Pasting leaves the
// 400 selected, so the inspector and the tree take their share. Each is timed
// from the command to the end of the third main-loop step after it (the panels
// and the canvas catch up there), in CPU time of the main thread and in wall
// time; "call" is the command alone. The floor is the runtime's own read of
// the same 400 Faders into the same page, in the same run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/startup.h"
#include "bench/editor_xvfb.h"
#include "bench/fader_module.h"
#include "editor/editor.h"
#include "editor/editor_document.h"
#include "editor/tavik/plugin.h"
#include "foundation/clock.h"
#include "host/clipboard.h"
#include "host/pump.h"
#include "runtime/afterload.h"
#include "runtime/engine.h"
#include "windows/window.h"
#include "windows/window_xml.h"

namespace {

constexpr int ROUNDS = 3, TRAILING_STEPS = 3;

double ThreadMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double WallMs() { return double(Mac_GetMicroseconds()) / 1e3; }

struct TIMED {
    std::vector<double> cpu, wall, call;
};

std::vector<std::function<bool()>> s_steps;
size_t s_step;
std::string s_failure;
TIMED s_paste, s_undo;
std::vector<double> s_floor;
// The command under way: its start, and the loop steps left to wait.
TIMED* s_timing;
double s_cpu0, s_wall0;
int s_trailing;

WINDOW* Page()
{
    WINDOW* root = Editor_Document.rootDesign;
    for (WINDOW* c = root ? root->first : nullptr; c; c = c->next)
        if (std::string(c->text.text) == "Page") return c;
    return nullptr;
}

u32 Count(WINDOW* w)
{
    u32 n = 0;
    for (WINDOW* c = w ? w->first : nullptr; c; c = c->next) n++;
    return n;
}

bool Fail(const std::string& why)
{
    s_failure = why;
    s_step = s_steps.size();
    return true;
}

// Sends the main window's command and starts its timing.
void Command(u32 id, TIMED* timing)
{
    s_timing = timing;
    s_trailing = TRAILING_STEPS;
    s_cpu0 = ThreadMs();
    s_wall0 = WallMs();
    Window_SendMessage(Editor_Document.mainWindow, MSG_COMMAND, long(id), 0, 0);
    timing->call.push_back(ThreadMs() - s_cpu0);
}

void Poll()
{
    if (s_timing) {
        if (--s_trailing > 0) return;
        s_timing->cpu.push_back(ThreadMs() - s_cpu0);
        s_timing->wall.push_back(WallMs() - s_wall0);
        s_timing = nullptr;
    }
    if (s_step >= s_steps.size()) {
        Mac_RequestQuit();
        return;
    }
    if (s_steps[s_step]()) s_step++;
}

void BuildSteps()
{
    static const std::string module = fader_module::Module400(), floorText = fader_module::FloorText400();
    static u32 before;
    s_steps = {[] {
        WINDOW* main = Editor_Document.mainWindow;
        if (!main || Count(Page()) != 1000) return false;
        Window_Move(main, 0, 0, 0);
        Window_SetSize(main, 1280, 800, 0);
        before = Count(Page());
        return true;
    }};
    for (int round = 0; round < ROUNDS; round++) {
        s_steps.push_back([] {
            // The floor: the runtime reads the 400 into the page, then they go.
            WINDOW* page = Page();
            double t0 = ThreadMs();
            Window_ReadXml(Editor_Document.rootDesign, floorText.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
            s_floor.push_back(ThreadMs() - t0);
            if (Count(page) != before + 400) return Fail("the runtime read " + std::to_string(Count(page) - before));
            u32 i = 0;
            for (WINDOW* c = page->first; c;) {
                WINDOW* next = c->next;
                if (i++ >= before) Window_Destroy(c);
                c = next;
            }
            Engine_RecompileAll(TavikPlugin_Engine());
            return true;
        });
        s_steps.push_back([] {
            Editor_Select(Page(), 1);
            Mac_SetClipboardText(module.c_str(), i32(module.size()));
            Command(FOURCC("past"), &s_paste);
            return true;
        });
        s_steps.push_back([] {
            if (Editor_Document.selectionCount != 400 || Count(Page()) != before + 400)
                return Fail("the paste left " + std::to_string(Editor_Document.selectionCount) + " selected");
            Command(FOURCC("undo"), &s_undo);
            return true;
        });
        s_steps.push_back([] {
            if (Count(Page()) != before) return Fail("the undo left " + std::to_string(Count(Page())));
            return true;
        });
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EditorPaste400Into1000(benchmark::State& state)
{
    EDITOR_XVFB x("paste");
    if (!x.error.empty()) return state.SkipWithError(x.error.c_str());
    std::string project = x.folder + "/faders.vdml";
    std::ofstream(project) << fader_module::ThousandFaderProject();

    for (auto _ : state) {
        s_step = 0;
        s_failure.clear();
        BuildSteps();
        int status = EDITOR_XVFB::Run(project, Poll);
        if (status != 0 && s_failure.empty()) s_failure = "the editor exited with " + std::to_string(status);
    }
    if (!s_failure.empty()) return state.SkipWithError(s_failure.c_str());
    double floor = Median(s_floor);
    state.counters["floor_read_ms"] = floor;
    state.counters["paste_ms"] = Median(s_paste.cpu);
    state.counters["paste_call_ms"] = Median(s_paste.call);
    state.counters["paste_wall_ms"] = Median(s_paste.wall);
    state.counters["undo_ms"] = Median(s_undo.cpu);
    state.counters["undo_call_ms"] = Median(s_undo.call);
    state.counters["undo_wall_ms"] = Median(s_undo.wall);
    state.counters["paste_x_floor"] = Median(s_paste.cpu) / floor;
    state.counters["undo_x_floor"] = Median(s_undo.cpu) / floor;
}
BENCHMARK(BM_EditorPaste400Into1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
