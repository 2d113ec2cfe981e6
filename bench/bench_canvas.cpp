// Canvas geometry: the point-in-path test against a plain one-edge-at-a-time
// even-odd test, and the flattening of Bézier curves and arcs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "objects/canvas/canvas_path.h"

namespace {

// A 1024-point star: concave, so both tests do real crossing work.
void Star(CanvasPath* path)
{
    CanvasPathCmd cmd;
    for (int i = 0; i < 1024; i++) {
        double a = 2 * M_PI * i / 1024;
        double r = (i & 1) ? 200 : 120;
        cmd.kind = i ? CANVAS_PATH_LINE_TO : CANVAS_PATH_MOVE_TO;
        cmd.x = float(256 + r * std::cos(a));
        cmd.y = float(256 + r * std::sin(a));
        CanvasPath_Execute(path, &cmd);
    }
}

std::vector<CanvasPoint> Queries()
{
    std::vector<CanvasPoint> q;
    unsigned s = 12345;
    for (int i = 0; i < 1000000; i++) {
        s = s * 1103515245u + 12345u;
        float x = float((s >> 8) % 51200) / 100;
        s = s * 1103515245u + 12345u;
        float y = float((s >> 8) % 51200) / 100;
        q.push_back({x, y});
    }
    return q;
}

// The textbook even-odd test: an edge counts when it straddles the point's
// row and crosses it to the right of the point.
bool EvenOdd(const CanvasPoint* p, int n, float x, float y)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    return inside;
}

void BM_Canvas_PointInPath_1e6(benchmark::State& state)
{
    CanvasPath path;
    Star(&path);
    std::vector<CanvasPoint> q = Queries();
    for (auto _ : state) {
        int hits = 0;
        for (const CanvasPoint& p : q) hits += CanvasPath_ContainsPoint(&path, p.x, p.y);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * i64(q.size()));
}
BENCHMARK(BM_Canvas_PointInPath_1e6)->Unit(benchmark::kMillisecond);

void BM_Reference_EvenOdd_1e6(benchmark::State& state)
{
    CanvasPath path;
    Star(&path);
    std::vector<CanvasPoint> q = Queries();
    const CanvasSubPath* sub = path.subPaths.first;
    for (auto _ : state) {
        int hits = 0;
        for (const CanvasPoint& p : q) hits += EvenOdd(sub->points, sub->count, p.x, p.y);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * i64(q.size()));
}
BENCHMARK(BM_Reference_EvenOdd_1e6)->Unit(benchmark::kMillisecond);

// 10^5 commands into a pooled path, cleared every 1000 commands (a path holds
// at most 2^20 points), as a canvas's current path is between redraws.
void Flatten(benchmark::State& state, u32 kind)
{
    CanvasSubPathPool pool;
    CanvasSubPathPool_Fill(&pool, 4);
    CanvasPath path(&pool);
    CanvasPathCmd cmd;
    for (auto _ : state) {
        for (int i = 0; i < 100000; i++) {
            if (i % 1000 == 0) {
                CanvasPath_Clear(&path);
                cmd.kind = CANVAS_PATH_MOVE_TO, cmd.x = 0, cmd.y = 0;
                CanvasPath_Execute(&path, &cmd);
            }
            cmd.kind = kind;
            float f = float(i % 97);
            cmd.cp1x = f, cmd.cp1y = 10, cmd.cp2x = 20, cmd.cp2y = f, cmd.x = 30 + f, cmd.y = 5;
            cmd.radius = 10 + f, cmd.start = 0.1f * f, cmd.end = 3 + f, cmd.anticlockwise = i & 1;
            CanvasPath_Execute(&path, &cmd);
        }
        benchmark::DoNotOptimize(path.pointCount);
    }
    CanvasPath_Clear(&path);
    CanvasSubPathPool_Free(&pool);
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_Canvas_Flatten_Bezier_1e5(benchmark::State& state) { Flatten(state, CANVAS_PATH_BEZIER_TO); }
BENCHMARK(BM_Canvas_Flatten_Bezier_1e5)->Unit(benchmark::kMillisecond);

void BM_Canvas_Flatten_Arc_1e5(benchmark::State& state) { Flatten(state, CANVAS_PATH_ARC); }
BENCHMARK(BM_Canvas_Flatten_Arc_1e5)->Unit(benchmark::kMillisecond);

} // namespace
