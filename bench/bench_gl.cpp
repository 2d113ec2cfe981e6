// One 1920 x 1080 frame through the GL drawing driver on headless EGL
// (llvmpipe): N objects, each a 24 x 24 rounded rectangle, a 24 x 24 bitmap
// and a line. The peer draws the same geometry with raw GL: one program,
// client arrays, one draw call per shape (second argument 0); with argument 1
// it switches to a textured program for the bitmap and back, as the driver's
// flat and textured programs must. llvmpipe's memory warms up over the
// first benchmarks of a process: compare figures from one filter per run. Both end with glFinish, so the
// figures include the rasteriser's work.
#include <benchmark/benchmark.h>

#include "bench/gl_scene.h"

namespace {

using namespace bench;

void BM_DriverFrame(benchmark::State& state)
{
    Scene& s = Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    int n = int(state.range(0));
    GlContext_MakeCurrent(s.surface);
    for (auto _ : state) {
        Gles_SetCurrentContext(s.context);
        Gles_BeginFrame(s.context, kWidth, kHeight);
        Gfx_Driver.ClearRect(0, 0, kWidth, kHeight, 0x101010);
        DriverObjects(s, n);
        Gles_EndFrame();
        Gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RawFrame(benchmark::State& state)
{
    Scene& s = Shared();
    if (!s.ok) {
        state.SkipWithError("no EGL context");
        return;
    }
    int n = int(state.range(0));
    bool two = state.range(1) != 0;
    GlContext_MakeCurrent(s.surface);
    GLuint texture = 0;
    Gl.GenTextures(1, &texture);
    Gl.BindTexture(GL_TEXTURE_2D, texture);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    RawObjects objects;
    for (auto _ : state) {
        Gl.Viewport(0, 0, kWidth, kHeight);
        Gl.ClearColor(0.125f, 0.125f, 0.125f, 1);
        Gl.Clear(GL_COLOR_BUFFER_BIT);
        objects.Draw(n, two);
        Gl.Finish();
    }
    Gl.DeleteTextures(1, &texture);
    ForgetRawState(s);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_DriverFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFrame)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
