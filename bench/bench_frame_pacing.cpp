// Frame pacing of the SDL host on a private Xvfb: 600 idle frames (pump,
// clear, present), the period between presents reported as its mean, 99th
// percentile and maximum in milliseconds. The goal is a mean of 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/clock.h"
#include "host/backend.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "tests/support/xvfb.h"

static void FramePacing(benchmark::State& state)
{
    XvfbServer server;
    if (server.display().empty()) return state.SkipWithError("Xvfb did not start");
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    std::string why;
    if (!Sdl2_Start(&why)) return state.SkipWithError(why.c_str());
    Host_SetBackend(Host_Sdl2Backend());
    OSWindow* w = Mac_CreateOSWindow(nullptr, "pacing", 0, 0, 640, 400, nullptr);
    std::vector<double> periods;
    for (auto _ : state) {
        periods.clear();
        HostPump_Reset();
        i64 last = 0;
        for (int frame = 0; frame <= 600; frame++) {
            Mac_PumpEvents();
            Sdl2_ClearWindow(w, 0.2f, 0.3f, 0.4f);
            Mac_PresentOSWindow(nullptr, w, nullptr, 0);
            i64 now = Mac_GetMicroseconds();
            if (frame) periods.push_back(double(now - last) / 1000.0);
            last = now;
        }
    }
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double p : periods) sum += p;
    state.counters["mean_ms"] = sum / double(periods.size());
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["max_ms"] = sorted.back();
    state.counters["frames"] = double(periods.size());
    Mac_DestroyOSWindow(nullptr, w);
    Host_SetBackend(nullptr);
    Sdl2_Stop();
}
BENCHMARK(FramePacing)->Iterations(1)->Unit(benchmark::kMillisecond);
