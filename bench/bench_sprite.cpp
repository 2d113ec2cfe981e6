// Sprite makers at the sizes a control surface uses: they run whenever an
// object's size, style or the display density changes.
#include <benchmark/benchmark.h>

#include "foundation/mem.h"
#include "windows/sprite.h"

namespace {

// The radius is size / 2 - 2, 18 at size 40. Items are pixels: 1,600 per bitmap at 40 and 40,000
// at 200.
void BM_Disc(benchmark::State& state)
{
    int size = int(state.range(0));
    for (auto _ : state) {
        BITMAP* b = Gfx_MakeDiscBitmap(nullptr, size, 255, 1, 1, 1, float(size / 2 - 2));
        benchmark::DoNotOptimize(b);
        // Freeing on every iteration keeps allocation inside the timed work.
        Mem_Free(b, 0);
    }
    state.SetItemsProcessed(state.iterations() * i64(size) * size);
}

void BM_Glow(benchmark::State& state)
{
    int size = int(state.range(0));
    for (auto _ : state) {
        BITMAP* b = Gfx_MakeGlowBitmap(nullptr, size, 1, 0, 1, float(size / 2 - 2));
        benchmark::DoNotOptimize(b);
        Mem_Free(b, 0);
    }
    state.SetItemsProcessed(state.iterations() * i64(size) * size);
}

void BM_Circle(benchmark::State& state)
{
    int size = int(state.range(0));
    for (auto _ : state) {
        BITMAP* b = Gfx_MakeCircleBitmap(nullptr, size, 0, 1, 1, float(size / 2 - 2), 2.0f, 0.5f);
        benchmark::DoNotOptimize(b);
        Mem_Free(b, 0);
    }
    state.SetItemsProcessed(state.iterations() * i64(size) * size);
}

} // namespace

// 40 and 200 are the two sizes each maker is timed at.
BENCHMARK(BM_Disc)->Arg(40)->Arg(200);
BENCHMARK(BM_Glow)->Arg(40)->Arg(200);
BENCHMARK(BM_Circle)->Arg(40)->Arg(200);
