// One run of canvas path commands decoded from arbitrary bytes, shared by the
// fuzz target and by the test that replays the saved corpus. Coordinates,
// radii and angles are often NaN, infinite or huge. After every operation the
// paths' accounting must hold (counts within capacities and bounds, the
// pool's sums of points and buffers), and every polygon handed to the fill
// must be a fan of 3 to 2048 readable points. Hangs show as the fuzzer's
// timeouts.
#pragma once

#include <cstddef>
#include <cstring>

#include "objects/canvas/canvas_fill.h"
#include "objects/canvas/canvas_hit_region.h"
#include "objects/canvas/canvas_path.h"
#include "objects/canvas/canvas_stroke.h"

namespace canvas_path_fuzz {

struct Reader {
    const u8* data;
    size_t size;
    size_t at = 0;
    u8 Byte() { return at < size ? data[at++] : 0; }
    // Mostly values that break arithmetic; otherwise small numbers or raw bits.
    float Float()
    {
        static const float special[] = {
            0.f,
            1.f,
            -1.f,
            10.f,
            0.5f,
            100.f,
            __builtin_nanf(""),
            __builtin_inff(),
            -__builtin_inff(),
            1e16f,
            -1e16f,
            3.4028235e38f,
            -3.4028235e38f,
            1e-45f,
            6.2831855f,
            0.0001f,
        };
        u8 b = Byte();
        if (b < 0x80) return special[b & 15];
        if (b < 0xC0) return float(i32(b & 0x3F) - 32);
        float f;
        u8 raw[4] = {Byte(), Byte(), Byte(), Byte()};
        std::memcpy(&f, raw, 4);
        return f;
    }
};

inline void CheckPath(const CanvasPath* p)
{
    i64 sum = 0;
    u32 subs = 0;
    for (const CanvasSubPath* s = p->subPaths.first; s; s = s->next) {
        if (s->count < 1 || s->count > s->capacity || s->capacity > CANVAS_PATH_MAX_POINTS) __builtin_trap();
        sum += s->count;
        subs++;
    }
    if (sum != p->pointCount || sum > CANVAS_PATH_MAX_POINTS) __builtin_trap();
    if (subs != p->subPaths.count || subs > u32(CANVAS_PATH_MAX_SUBPATHS)) __builtin_trap();
}

inline volatile float g_sink;

inline void Fill(GFX_DRIVER*, i32 count, const float* points, COLOR)
{
    if (count < 3 || count > CANVAS_FAN_MAX_POINTS) __builtin_trap();
    float s = 0;
    for (i32 i = 0; i < 2 * count; i++) s += points[i];
    g_sink = s;
}

inline void Run(const u8* data, size_t size)
{
    Reader r{data, size};
    CanvasSubPathPool pool;
    CanvasSubPathPool_Fill(&pool, 4);
    CanvasHitRegionList active, freeList;
    CanvasHitRegions_FillFree(&freeList, &pool, 2);
    CANVAS_PAINTER painter = {Fill, nullptr};
    {
        CanvasPath own(&pool), scratch(&pool);
        CanvasPath* script = CanvasPath_Create();
        CanvasPath* paths[3] = {&own, &scratch, script};
        CanvasMatrix transform;
        CanvasMatrix_Identity(&transform);
        i32 steps = 0;
        // Operations that walk whole paths (tests, copies, fills, strokes,
        // regions) cost time in proportion to the path, up to 2^20 points:
        // a few per input keep each run short, so a timeout means a hang.
        i32 walks = 8;
        while (r.at < r.size && steps++ < 256) {
            u8 op = r.Byte();
            CanvasPath* path = paths[(op >> 5) % 3];
            u32 repeat = (op & 0x10) ? 1 + 16u * r.Byte() : 1;
            CanvasPathCmd cmd;
            cmd.kind = op & 15;
            bool walk = cmd.kind >= CANVAS_PATH_IS_POINT_IN_PATH && cmd.kind != 9 && cmd.kind != 13;
            if (walk && walks-- <= 0) continue;
            if (walk && cmd.kind != 14) repeat = 1; // regions stay repeatable, to reach their bound
            switch (cmd.kind) {
            case CANVAS_PATH_MOVE_TO:
            case CANVAS_PATH_LINE_TO:
            case CANVAS_PATH_IS_POINT_IN_PATH: cmd.x = r.Float(), cmd.y = r.Float(); break;
            case CANVAS_PATH_BEZIER_TO:
                cmd.cp1x = r.Float(), cmd.cp1y = r.Float(), cmd.cp2x = r.Float(), cmd.cp2y = r.Float();
                cmd.x = r.Float(), cmd.y = r.Float();
                break;
            case CANVAS_PATH_ARC_TO:
                cmd.x1 = r.Float(), cmd.y1 = r.Float(), cmd.x2 = r.Float(), cmd.y2 = r.Float();
                cmd.radius = r.Float();
                break;
            case CANVAS_PATH_ARC:
                cmd.x = r.Float(), cmd.y = r.Float(), cmd.radius = r.Float(), cmd.start = r.Float();
                cmd.end = r.Float(), cmd.anticlockwise = r.Byte() & 1;
                break;
            case CANVAS_PATH_RECT:
                cmd.x = r.Float(), cmd.y = r.Float(), cmd.width = r.Float(), cmd.height = r.Float();
                break;
            default: break;
            }
            if (cmd.kind <= CANVAS_PATH_IS_POINT_IN_PATH) {
                for (u32 k = 0; k < repeat; k++) CanvasPath_Execute(path, &cmd);
            } else if (cmd.kind == 8) {
                CanvasPath_Copy(path, paths[(op >> 5) % 3 == 0 ? 2 : 0]);
            } else if (cmd.kind == 9) {
                CanvasPath_Clear(path);
            } else if (cmd.kind == 10) {
                CanvasFill_Path(&painter, path, 1);
            } else if (cmd.kind == 11) {
                float width = r.Float();
                i32 cap = r.Byte() % 3;
                for (const CanvasSubPath* s = path->subPaths.first; s; s = s->next)
                    CanvasStroke_SubPath(&painter, s, width, cap, 1);
            } else if (cmd.kind == 12) {
                // A rectangle's outline from a path of its own, gone before the pool's sums are checked.
                CanvasPath outline(&pool);
                CanvasPathCmd rect;
                rect.kind = CANVAS_PATH_RECT;
                rect.x = r.Float(), rect.y = r.Float(), rect.width = r.Float(), rect.height = r.Float();
                CanvasPath_Execute(&outline, &rect);
                float width = r.Float();
                i32 cap = r.Byte() % 3;
                for (const CanvasSubPath* s = outline.subPaths.first; s; s = s->next)
                    CanvasStroke_SubPath(&painter, s, width, cap, 1);
            } else if (cmd.kind == 13) {
                CanvasMatrix m;
                u8 which = r.Byte() % 3;
                if (which == 0) CanvasMatrix_Scale(&m, r.Float(), r.Float());
                if (which == 1) CanvasMatrix_Translate(&m, r.Float(), r.Float());
                if (which == 2) CanvasMatrix_Rotate(&m, r.Float());
                CanvasMatrix_Multiply(&transform, &m);
            } else if (cmd.kind == 14) {
                for (u32 k = 0; k < repeat; k++)
                    CanvasHitRegions_Add(&active, &freeList, &pool, i32(r.Byte()) + i32(k), path, &transform);
                if (active.count > CANVAS_MAX_HIT_REGIONS) __builtin_trap();
            } else {
                float x = r.Float(), y = r.Float();
                g_sink = float(CanvasHitRegions_Find(&active, x, y));
                if (r.Byte() & 1) CanvasHitRegions_Clear(&active, &freeList);
            }
            i64 pooled = 0;
            for (CanvasPath* p : paths) {
                CheckPath(p);
                if (p->pool) pooled += p->pointCount;
            }
            for (const CanvasHitRegion* h = active.first; h; h = h->next) {
                CheckPath(h->path);
                pooled += h->path->pointCount;
            }
            if (pooled != pool.pointsInUse || pooled > CANVAS_POOL_MAX_POINTS) __builtin_trap();
            if (pool.reserved > CANVAS_POOL_MAX_RESERVED) __builtin_trap();
        }
        delete script;
    }
    CanvasHitRegions_FreeAll(&active);
    CanvasHitRegions_FreeAll(&freeList);
    if (pool.pointsInUse != 0) __builtin_trap();
    CanvasSubPathPool_Free(&pool);
    if (pool.reserved != 0) __builtin_trap();
}

} // namespace canvas_path_fuzz
