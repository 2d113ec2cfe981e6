// Canvas drawing on headless EGL (llvmpipe), timed with glFinish: fan fills
// of convex paths into a 512 x 512 canvas (1000 64-point circles, 1000
// flattened Bézier lenses of 129 points, 1000 rectangles) against a reference
// rasterizer filling the same polygons into a 512 x 512 image: Cairo's image
// surface when the build found Cairo, else the plain scanline filler below
// (the label says which ran; both without anti-aliasing, like the fan).
// And the cost of one fill with a blur-8 shadow against the same fill alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef TAVIK_BENCH_CAIRO
#include <cairo.h>
#endif

#include "bench/gl_scene.h"
#include "objects/canvas/canvas_gl.h"
#include "objects/canvas/canvas_object.h"

namespace {

using namespace bench;

// Centres come from 40 + next(432), so 40..471, and radii from 8 + next(30), so 8..37; every shape
// then spans at least 3..508 and stays inside the 512 square.
constexpr int kSide = 512;

enum Shapes { kCircles, kBeziers, kRects };

// 1000 convex shapes spread over the canvas, in one path of 1000 sub-paths.
void Build(CanvasPath* path, Shapes shapes)
{
    // Emptying the path first means pointCount and the sub-path list hold only the 1000 shapes
    // built here.
    CanvasPath_Clear(path);
    CanvasPathCmd cmd;
    unsigned s = 777;
    // A fixed-seed linear congruential step returning a whole number in [0, range); seed 777 makes
    // the GL and reference runs build identical shapes.
    auto next = [&s](int range) {
        s = s * 1103515245u + 12345u;
        return float((s >> 8) % unsigned(range));
    };
    for (int i = 0; i < 1000; i++) {
        float x = 40 + next(kSide - 80), y = 40 + next(kSide - 80), r = 8 + next(30);
        if (shapes == kCircles) {
            // The move lands on the arc's angle-0 point, so the full turn starts where the
            // sub-path does.
            cmd.kind = CANVAS_PATH_MOVE_TO, cmd.x = x + r, cmd.y = y;
            CanvasPath_Execute(path, &cmd);
            cmd.kind = CANVAS_PATH_ARC, cmd.x = x, cmd.y = y, cmd.radius = r, cmd.start = 0, cmd.end = 6.2831853f;
            cmd.anticlockwise = 0;
            CanvasPath_Execute(path, &cmd);
        } else if (shapes == kBeziers) {
            // Both control points sit r above the chord from (x - r, y) to (x + r, y); closing
            // adds the chord back, giving a convex lens.
            cmd.kind = CANVAS_PATH_MOVE_TO, cmd.x = x - r, cmd.y = y;
            CanvasPath_Execute(path, &cmd);
            cmd.kind = CANVAS_PATH_BEZIER_TO, cmd.cp1x = x - r / 2, cmd.cp1y = y - r, cmd.cp2x = x + r / 2;
            cmd.cp2y = y - r, cmd.x = x + r, cmd.y = y;
            CanvasPath_Execute(path, &cmd);
        } else {
            // A rectangle 2r wide and r high centred on (x, y).
            cmd.kind = CANVAS_PATH_RECT, cmd.x = x - r, cmd.y = y - r / 2, cmd.width = 2 * r, cmd.height = r;
            CanvasPath_Execute(path, &cmd);
        }
        // Every shape is closed, so each becomes its own convex sub-path.
        cmd.kind = CANVAS_PATH_CLOSE;
        CanvasPath_Execute(path, &cmd);
    }
}

// A canvas of 512 x 512 with its targets and programs, drawing open.
struct CanvasScene {
    // Owned by the static in SharedCanvas and shared by every GL benchmark for the process.
    CANVAS* canvas = nullptr;
    // True only when the main target, its texture and the blur program all exist.
    bool ok = false;
};

CanvasScene& SharedCanvas()
{
    // Built once on first use; a failed setup stays failed and every later caller skips.
    static CanvasScene cs = [] {
        CanvasScene c;
        Scene& s = Shared();
        if (!s.ok) return c;
        // The scene's context must be current before programs are created or targets allocated.
        GlContext_MakeCurrent(s.surface);
        Gles_SetCurrentContext(s.context);
        Canvas_CreatePrograms();
        c.canvas = new CANVAS();
        // On failure the canvas is kept but ok stays false.
        if (!CanvasDrawing_Init(&c.canvas->drawing)) return c;
        WINDOWRECT r = {};
        r.width = r.height = kSide;
        Canvas_Resize(c.canvas, &r);
        // Requiring the blur program here means the fill benchmarks also skip without it, not just
        // the shadow one.
        c.ok = c.canvas->mainTarget && c.canvas->mainTarget->texture && Canvas_Programs()->blur;
        return c;
    }();
    return cs;
}

void GlFill(benchmark::State& state, Shapes shapes)
{
    CanvasScene& cs = SharedCanvas();
    if (!cs.ok) {
        state.SkipWithError("no EGL context or canvas targets");
        return;
    }
    CANVAS* c = cs.canvas;
    // The path draws sub-paths from the canvas's own pool.
    CanvasPath path(&c->drawing.pool);
    Build(&path, shapes);
    // Begin and end bracket the loop, so only clear, fill and Finish are timed.
    Canvas_BeginDraw(c);
    for (auto _ : state) {
        Gfx_Driver.ClearRect(0, 0, kSide, kSide, 0x40000000);
        CanvasFill_Path(&c->drawing.painter, &path, 0x600040FF);
        // Finish blocks until llvmpipe has drawn, so the time covers rasterization, not just
        // submission.
        Gl.Finish();
    }
    Canvas_EndDraw(c);
    state.SetItemsProcessed(state.iterations() * 1000);
    // Total flattened points over all 1000 sub-paths.
    state.counters["points"] = double(path.pointCount);
}

#ifdef TAVIK_BENCH_CAIRO
const char* const kReference = "reference: Cairo image surface";
struct Reference {
    // Members initialise in declaration order, so the surface exists before the context made on
    // it; the destructor frees them in reverse.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    // Anti-aliasing off to match the fan fill.
    Reference() { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }
    ~Reference()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Clear()
    {
        // CLEAR wipes to transparent; OVER and the source are then restored for the fills.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, 0.5, 0.25, 1, 1);
    }
    void Fill(const CanvasSubPath* sub)
    {
        // Each sub-path is filled on its own, so overlapping shapes simply overpaint.
        cairo_move_to(cr, sub->points[0].x, sub->points[0].y);
        for (i32 i = 1; i < sub->count; i++) cairo_line_to(cr, sub->points[i].x, sub->points[i].y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    void Finish() { cairo_surface_flush(surface); }
};
#else
const char* const kReference = "reference: scanline rasterizer";
// Even-odd spans on pixel centres, one row at a time.
struct Reference {
    // 512 * 512 = 262144 pixels, one u32 each.
    std::vector<u32> pixels = std::vector<u32>(size_t(kSide) * kSide);
    std::vector<float> xs;
    void Clear() { std::fill(pixels.begin(), pixels.end(), 0u); }
    void Fill(const CanvasSubPath* sub)
    {
        const CanvasPoint* p = sub->points;
        i32 n = sub->count;
        float top = p[0].y, bottom = p[0].y;
        for (i32 i = 1; i < n; i++) top = std::min(top, p[i].y), bottom = std::max(bottom, p[i].y);
        // Rows whose centre y + 0.5 lies in [top, bottom]: top 10.2 gives ceil(9.7) = 10 (centre
        // 10.5), bottom 20.6 gives floor(20.1) = 20 (centre 20.5); clamped to 0..511.
        int y0 = std::max(0, int(std::ceil(top - 0.5f))), y1 = std::min(kSide - 1, int(std::floor(bottom - 0.5f)));
        for (int y = y0; y <= y1; y++) {
            float cy = float(y) + 0.5f;
            xs.clear();
            // The strict > on both ends counts a vertex shared by two edges once, and a horizontal
            // edge never straddles, so the division below never has a zero denominator.
            for (i32 i = 0, j = n - 1; i < n; j = i++)
                if ((p[i].y > cy) != (p[j].y > cy))
                    xs.push_back(p[i].x + (cy - p[i].y) * (p[j].x - p[i].x) / (p[j].y - p[i].y));
            // Sorted crossings pair up into inside spans; an odd leftover is ignored.
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // A pixel is filled when its centre lies in [xs[k], xs[k+1]): crossings 3.2 and
                // 7.5 give a = 3, b = 7, pixels 3..6.
                int a = std::max(0, int(std::ceil(xs[k] - 0.5f))),
                    b = std::min(kSide, int(std::ceil(xs[k + 1] - 0.5f)));
                u32* row = &pixels[size_t(y) * kSide];
                for (int x = a; x < b; x++) row[x] = 0xFF8040FFu;
            }
        }
    }
    // Keeps the pixel writes from being optimised away.
    void Finish() { benchmark::DoNotOptimize(pixels.data()); }
};
#endif

void ReferenceFill(benchmark::State& state, Shapes shapes)
{
    // No canvas here, so the path gets its own pool, emptied and freed after timing.
    CanvasSubPathPool pool;
    CanvasSubPathPool_Fill(&pool, 16);
    CanvasPath path(&pool);
    Build(&path, shapes);
    Reference ref;
    for (auto _ : state) {
        ref.Clear();
        for (const CanvasSubPath* sub = path.subPaths.first; sub; sub = sub->next) ref.Fill(sub);
        ref.Finish();
    }
    // Names which reference the build compiled in.
    state.SetLabel(kReference);
    state.SetItemsProcessed(state.iterations() * 1000);
    CanvasPath_Clear(&path);
    CanvasSubPathPool_Free(&pool);
}

void BM_CanvasGl_Fill_Circles64(benchmark::State& state) { GlFill(state, kCircles); }
void BM_CanvasGl_Fill_Beziers(benchmark::State& state) { GlFill(state, kBeziers); }
void BM_CanvasGl_Fill_Rects(benchmark::State& state) { GlFill(state, kRects); }
void BM_Reference_Fill_Circles64(benchmark::State& state) { ReferenceFill(state, kCircles); }
void BM_Reference_Fill_Beziers(benchmark::State& state) { ReferenceFill(state, kBeziers); }
void BM_Reference_Fill_Rects(benchmark::State& state) { ReferenceFill(state, kRects); }
BENCHMARK(BM_CanvasGl_Fill_Circles64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Fill_Circles64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasGl_Fill_Beziers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Fill_Beziers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasGl_Fill_Rects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Fill_Rects)->Unit(benchmark::kMillisecond);

// One 64-point circle of radius 100 on the 512 x 512 canvas, with a shadow
// offset by (6, 6) of the second argument's blur (first argument 1) or
// without a shadow (first argument 0).
void BM_CanvasGl_FillShadow(benchmark::State& state)
{
    CanvasScene& cs = SharedCanvas();
    if (!cs.ok) {
        state.SkipWithError("no EGL context, canvas targets or blur program");
        return;
    }
    CANVAS* c = cs.canvas;
    CanvasPath path(&c->drawing.pool);
    CanvasPathCmd cmd;
    // Centre 256, radius 100 keeps the circle and its (6, 6) shadow inside the canvas.
    cmd.kind = CANVAS_PATH_ARC, cmd.x = 256, cmd.y = 256, cmd.radius = 100, cmd.start = 0, cmd.end = 6.2831853f;
    cmd.anticlockwise = 0;
    CanvasPath_Execute(&path, &cmd);
    Canvas_BeginDraw(c);
    // The drawing state is set after Canvas_BeginDraw and read by every Canvas_FillPath below.
    CanvasState* s = CanvasDrawing_State(&c->drawing);
    s->fillColor = {1, 0.2f, 0.5f, 1};
    // First argument 0 leaves the shadow unset; {1, 0} gives an offset shadow with zero blur.
    if (state.range(0)) {
        s->shadowColor = {0.8f, 0, 0, 0};
        s->shadowBlur = float(state.range(1));
        s->shadowX = s->shadowY = 6;
    }
    for (auto _ : state) {
        // The same path is refilled each iteration; only fill and Finish are timed.
        Canvas_FillPath(&c->drawing, &path);
        Gl.Finish();
    }
    Canvas_EndDraw(c);
    // Returns the sub-paths to the canvas pool.
    CanvasPath_Clear(&path);
}
BENCHMARK(BM_CanvasGl_FillShadow)
    ->Args({0, 0})
    ->Args({1, 8})
    ->Args({1, 2})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
