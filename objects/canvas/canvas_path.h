// Canvas paths: a path is a list of sub-paths, each a flat list of points in
// the canvas's user space. Path commands append lines, flattened Bézier
// curves, arcs and rectangles; the even-odd point-in-path test answers
// whether a point lies inside. Nothing here draws.
//
// Paths a canvas owns take their sub-path records from the canvas's pool and
// give them back when cleared; script paths (canvas_createPath) have no pool.
//
// Bounds: every point a script adds costs memory, so a path holds at most
// CANVAS_PATH_MAX_POINTS points in CANVAS_PATH_MAX_SUBPATHS sub-paths, and all
// paths of one pool together at most CANVAS_POOL_MAX_POINTS points. Buffers
// are counted too, as a pool's records keep their grown buffers: the records
// of one pool, free or in use, hold at most CANVAS_POOL_MAX_RESERVED points
// of buffer; when that would be passed, free records first give their grown
// buffers back. What would pass a bound is treated as a failed allocation: a
// lineTo drops its point, a curve, arc or arcTo adds nothing, a new sub-path
// is not begun.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "script/rcobject.h"

constexpr i32 CANVAS_PATH_MAX_POINTS = 1 << 20;
constexpr i32 CANVAS_PATH_MAX_SUBPATHS = 1 << 15;
constexpr i32 CANVAS_POOL_MAX_POINTS = 1 << 22;
constexpr i64 CANVAS_POOL_MAX_RESERVED = i64(2) * CANVAS_POOL_MAX_POINTS;
constexpr i32 CANVAS_SUBPATH_INITIAL_CAPACITY = 128;

struct CanvasPoint {
    float x;
    float y;
};

struct CanvasSubPath;
struct CanvasSubPathList : list<CanvasSubPathList, CanvasSubPath> {};

// One sub-path; a node of a path's list or of a pool.
struct CanvasSubPath : element<CanvasSubPathList, CanvasSubPath> {
    i32 capacity = 0;              // points the buffer holds
    i32 count = 0;                 // points in use
    u8 closed = 0;                 // 1 once closed
    CanvasPoint* points = nullptr; // Sys_Malloc buffer of capacity points
};

// A canvas's free sub-path records (buffers kept), the points its paths use
// between them, and the buffer capacity of all its records, free or in use.
struct CanvasSubPathPool : CanvasSubPathList {
    i32 pointsInUse = 0;
    i64 reserved = 0;
};

class CanvasPath : public RCObject {
public:
    CanvasSubPathList subPaths; // in the order they were begun
    CanvasSubPathPool* pool;    // the owning canvas's pool, or null
    i32 pointCount = 0;         // points in use over all sub-paths
    // Paths are not pooled: a Path value's path goes with its last reference.
    explicit CanvasPath(CanvasSubPathPool* subPathPool = nullptr) : pool(subPathPool)
    {
        RCObject_ConstructTyped(this, nullptr);
    }
    // Clears the path and frees any sub-path still in its list.
    ~CanvasPath() override;
};

// The operands of one path command.
enum : u32 {
    CANVAS_PATH_CLOSE = 0,
    CANVAS_PATH_MOVE_TO = 1,
    CANVAS_PATH_LINE_TO = 2,
    CANVAS_PATH_BEZIER_TO = 3,
    CANVAS_PATH_ARC_TO = 4,
    CANVAS_PATH_ARC = 5,
    CANVAS_PATH_RECT = 6,
    CANVAS_PATH_IS_POINT_IN_PATH = 7,
};

struct CanvasPathCmd {
    u32 kind = 0;
    float x = 0, y = 0, width = 0, height = 0; // rect; x, y also moveTo, lineTo, bezier end, arc centre, query
    float cp1x = 0, cp1y = 0, cp2x = 0, cp2y = 0;
    float radius = 0, start = 0, end = 0;
    u8 anticlockwise = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // arcTo
    u8 inside = 0;                        // result of isPointInPath
};

// The one shared command record, made zeroed on first use.
CanvasPathCmd* Canvas_Parser_AllocPathCmd();

// A sub-path record with a buffer of capacity points, count 0; null when
// memory is exhausted.
CanvasSubPath* CanvasSubPath_New(i32 capacity);
// Frees the record and its buffer (it must be in no list); null does nothing.
void CanvasSubPath_Delete(CanvasSubPath* sub);
// Sets closed; a last point within 0.0001 of the first is dropped when the
// sub-path has at least 4 points. Returns the points dropped (0 or 1).
i32 CanvasSubPath_Close(CanvasSubPath* sub);
// When n exceeds the capacity, replaces the buffer by one of n points (points kept).
// 0 only when that allocation fails (or n is beyond CANVAS_PATH_MAX_POINTS).
int CanvasSubPath_Reserve(CanvasSubPath* sub, i32 n);

// Puts n new records (capacity 128, one point (0, 0)) into the pool; returns
// how many it could make.
i32 CanvasSubPathPool_Fill(CanvasSubPathPool* pool, i32 n);
// Frees every record of the pool.
void CanvasSubPathPool_Free(CanvasSubPathPool* pool);
// A record out of the pool, or a new one of capacity 128 counted in the
// pool's buffers; null when none can be had. Give it back with List_Append.
CanvasSubPath* CanvasSubPathPool_Take(CanvasSubPathPool* pool);

// A new path without pool; null when memory is exhausted.
CanvasPath* CanvasPath_Create();
// Moves every sub-path to the pool, or frees it when the path has none.
void CanvasPath_Clear(CanvasPath* path);
// Begins a sub-path at point (from the pool when it has a record, else a new
// one of capacity 128); null, changing nothing, when it cannot be made.
CanvasSubPath* CanvasPath_NewSubPath(CanvasPath* path, CanvasPoint point);
// dst := src, each sub-path with at least one point; a sub-path whose buffer
// cannot be grown keeps only its start point.
void CanvasPath_Copy(CanvasPath* dst, const CanvasPath* src);
// Applies one command (isPointInPath writes cmd->inside).
void CanvasPath_Execute(CanvasPath* path, CanvasPathCmd* cmd);
// The last sub-path, or null for an empty path.
CanvasSubPath* CanvasPath_Current(const CanvasPath* path);
// The even-odd test, each sub-path of 3 points or more on its own as a
// closed polygon: inside as soon as one of them holds the point.
bool CanvasPath_ContainsPoint(const CanvasPath* path, float x, float y);
// The same test on one sub-path.
bool CanvasSubPath_ContainsPoint(const CanvasSubPath* sub, float x, float y);
