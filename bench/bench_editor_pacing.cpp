// Frame pacing of the running editor on a private Xvfb (1280 x 800): the
// editor opens a generated project of 1000 Leds in one container, a rubber
// band drawn with xdotool selects the left 500, and xdotool drags them (press,
// 300 paced moves, release). The periods between presents of the main window
// while the drag is under way are reported as mean, 99th percentile and
// maximum in milliseconds (the pump's grid is 60 Hz: 16.7 ms when no frame is
// missed). The presents are read from the TAVIK_FRAME_LOG the editor writes.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/startup.h"
#include "bench/editor_xvfb.h"
#include "editor/canvas.h"
#include "editor/editor.h"
#include "editor/editor_document.h"
#include "foundation/clock.h"
#include "host/pump.h"
#include "windows/window.h"

namespace {

// Leds of their minimum size, 24 x 24, overlapping a little so that all 1000
// show at once in the canvas of the 1280 x 800 window at 100 %; each keeps a
// part of its middle (its move zone) uncovered.
constexpr int COLUMNS = 40, ROWS = 25, SIDE = 24, PITCH_X = 18, PITCH_Y = 17, MOVES = 300;

pid_t s_child = -1;
int s_settle;
size_t s_step;
std::vector<std::function<bool()>> s_steps;
i64 s_dragStart, s_dragEnd, s_waitUntil, s_xdoEnd;
std::string s_failure;
int s_offsetX, s_offsetY;

std::string Project()
{
    std::string text = "<VDML>\n<PROJECT version=\"5800\" width=\"1024\" height=\"724\"/>\n"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"1024\" "
                       "height=\"724\">\n<WINDOW class=\"Container\" text=\"Box\" x=\"4\" y=\"4\" width=\"750\" "
                       "height=\"448\">\n";
    for (int i = 0; i < COLUMNS * ROWS; i++)
        text += "<WINDOW class=\"Leds\" text=\"L" + std::to_string(i) + "\" x=\"" +
                std::to_string(8 + i % COLUMNS * PITCH_X) + "\" y=\"" + std::to_string(8 + i / COLUMNS * PITCH_Y) +
                "\" width=\"" + std::to_string(SIDE) + "\" height=\"" + std::to_string(SIDE) + "\"/>\n";
    return text + "</WINDOW>\n</WINDOW>\n</VDML>\n";
}

// xdotool beside the editor: the loop keeps running while it works.
void Xdo(const std::string& args)
{
    std::string command = "timeout 60 xdotool " + args + " >/dev/null 2>&1";
    s_child = fork();
    if (s_child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

std::string At(int x, int y) { return std::to_string(x + s_offsetX) + " " + std::to_string(y + s_offsetY); }

WINDOWRECT ScreenRect(WINDOW* w)
{
    WINDOWRECT r = {};
    Window_GetScreenRect(w, &r);
    return r;
}

// The container that holds the objects (a band over an interface itself
// catches interfaces until they have records of their own).
WINDOW* Box()
{
    WINDOW* root = Editor_Document.rootDesign;
    for (WINDOW* c = root ? root->first : nullptr; c; c = c->next)
        if (std::string(c->text.text) == "Default")
            for (WINDOW* b = c->first; b; b = b->next)
                if (std::string(b->text.text) == "Box") return b;
    return nullptr;
}

WINDOW* Object(WINDOW* box, int column, int row)
{
    std::string name = "L" + std::to_string(row * COLUMNS + column);
    for (WINDOW* c = box->first; c; c = c->next)
        if (name == c->text.text) return c;
    return nullptr;
}

void Fail(const std::string& why)
{
    s_failure = why;
    s_step = s_steps.size();
}

// Runs between main-loop steps: waits for xdotool and the frames after it,
// then the next step; notes when the drag starts and ends.
void Poll()
{
    u32 drag = Editor_Document.canvasDrag;
    if (drag == CANVAS_MOVING && !s_dragStart) s_dragStart = Mac_GetMicroseconds();
    if (drag != CANVAS_MOVING && s_dragStart && !s_dragEnd) s_dragEnd = Mac_GetMicroseconds();
    if (s_child > 0) {
        int status;
        if (waitpid(s_child, &status, WNOHANG) == 0) return;
        s_child = -1;
        s_settle = 12;
        s_xdoEnd = Mac_GetMicroseconds();
    }
    if (s_settle > 0) {
        s_settle--;
        return;
    }
    if (Mac_GetMicroseconds() < s_waitUntil) return;
    if (s_step >= s_steps.size()) {
        Mac_RequestQuit();
        return;
    }
    if (s_steps[s_step]()) s_step++;
}

void MeasureOffset()
{
    std::string command = "xdotool search --name '^Tavik Editor' getwindowgeometry --shell 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    int x = 0, y = 0;
    char line[256];
    while (p && fgets(line, sizeof line, p)) {
        sscanf(line, "X=%d", &x);
        sscanf(line, "Y=%d", &y);
    }
    if (p) pclose(p);
    s_offsetX = x - Editor_Document.mainWindow->rect.x;
    s_offsetY = y - Editor_Document.mainWindow->rect.y;
}

void BuildSteps()
{
    s_steps = {
        [] {
            WINDOW* main = Editor_Document.mainWindow;
            if (!main || !Box()) return false;
            Window_Move(main, 0, 0, 0);
            Window_SetSize(main, 1280, 800, 0);
            Xdo("mousemove --sync 640 400");
            return true;
        },
        [] {
            if (Window_GetWidth(Editor_Document.mainWindow) != 1280) return false;
            MeasureOffset();
            // A band from the container's empty corner to between the 20th and
            // 21st columns' left edges, below the last row.
            WINDOW* box = Box();
            WINDOW *first = Object(box, 0, 0), *left = Object(box, COLUMNS / 2 - 1, ROWS - 1),
                   *right = Object(box, COLUMNS / 2, ROWS - 1);
            WINDOW* last = Object(box, COLUMNS - 1, ROWS - 1);
            if (!first || !left || !right || !last) return Fail("the generated objects are missing"), true;
            WINDOWRECT a = ScreenRect(first), l = ScreenRect(left), r = ScreenRect(right), z = ScreenRect(last);
            WINDOWRECT view = ScreenRect(Editor_Document.rootDesign);
            if (z.x + z.width > view.x + view.width || z.y + z.height > view.y + view.height)
                return Fail("the objects do not all show in the canvas"), true;
            int fromX = a.x - 8, fromY = a.y - 8;
            int toX = (l.x + r.x) / 2 + 1, toY = l.y + l.height + 4;
            std::string s = "mousemove --sync " + At(fromX, fromY) + " mousedown 1 sleep 0.1 ";
            for (int i = 1; i <= 10; i++)
                s += "mousemove --sync " + At(fromX + (toX - fromX) * i / 10, fromY + (toY - fromY) * i / 10) +
                     " sleep 0.05 ";
            Xdo(s + "sleep 0.1 mouseup 1");
            return true;
        },
        [] {
            if (Editor_Document.selectionCount != COLUMNS * ROWS / 2)
                return Fail("the band selected " + std::to_string(Editor_Document.selectionCount) + ", not 500"), true;
            // A second of rest, then the drag from the middle of a selected object.
            s_waitUntil = Mac_GetMicroseconds() + 1000000;
            return true;
        },
        [] {
            WINDOWRECT g = ScreenRect(Object(Box(), 5, 5));
            int x0 = g.x + g.width / 2, y0 = g.y + g.height / 2;
            std::string s = "mousemove --sync " + At(x0, y0) + " mousedown 1 sleep 0.1 ";
            for (int i = 1; i <= MOVES; i++) {
                // Out and back along a wandering path that crosses other objects' edges.
                int t = i <= MOVES / 2 ? i : MOVES - i;
                s += "mousemove --sync " + At(x0 + t * 2 + (i % 7), y0 + t + (i % 5)) + " sleep 0.008 ";
            }
            Xdo(s + "mouseup 1");
            return true;
        },
        [] {
            // The editor may still be working through the queued moves.
            if (!s_dragEnd && Mac_GetMicroseconds() - s_xdoEnd < 30000000) return false;
            if (!s_dragEnd) return Fail("the drag never ended"), true;
            return true;
        },
    };
}

void BM_EditorDragFramePacing(benchmark::State& state)
{
    EDITOR_XVFB x("pacing");
    if (!x.error.empty()) return state.SkipWithError(x.error.c_str());
    const std::string& folder = x.folder;
    std::string log = folder + "/frames.log", project = folder + "/pacing.vdml";
    setenv("TAVIK_FRAME_LOG", log.c_str(), 1);
    std::ofstream(project) << Project();

    std::vector<double> periods;
    for (auto _ : state) {
        s_step = 0;
        s_child = -1;
        s_settle = 0;
        s_dragStart = s_dragEnd = s_waitUntil = s_xdoEnd = 0;
        s_failure.clear();
        BuildSteps();
        int status = EDITOR_XVFB::Run(project, Poll);
        if (s_child > 0) {
            kill(s_child, SIGTERM);
            waitpid(s_child, nullptr, 0);
        }
        if (status != 0 && s_failure.empty()) s_failure = "the editor exited with " + std::to_string(status);
        std::ifstream in(log);
        i64 t, last = 0;
        while (in >> t) {
            if (t >= s_dragStart && t <= s_dragEnd) {
                if (last) periods.push_back(double(t - last) / 1000.0);
                last = t;
            }
        }
    }
    unsetenv("TAVIK_FRAME_LOG");
    if (!s_failure.empty()) return state.SkipWithError(s_failure.c_str());
    if (periods.empty()) return state.SkipWithError("no frame was presented during the drag");
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double p : periods) sum += p;
    state.counters["mean_ms"] = sum / double(periods.size());
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["max_ms"] = sorted.back();
    state.counters["frames"] = double(periods.size());
    state.counters["drag_ms"] = double(s_dragEnd - s_dragStart) / 1000.0;
}
BENCHMARK(BM_EditorDragFramePacing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
