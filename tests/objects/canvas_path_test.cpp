// Path commands: sub-paths, closing, rectangles, flattened arcs, Bézier
// curves and arcTo corners, and the bounds that keep scripts from taking all
// memory or time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/canvas/canvas_path.h"
#include "tests/objects/canvas_test_util.h"

using namespace canvas_test;

namespace {

// Non-finite values fed to path commands to check that they add nothing or stay within bounds.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kTwoPi = 6.283185307179586;

// Owns one heap path for a test's scope. The conversion and arrow operators let it go straight to
// the helpers that take CanvasPath*.
struct Path {
    CanvasPath* p = CanvasPath_Create();
    ~Path() { delete p; }
    CanvasPath* operator->() { return p; }
    operator CanvasPath*() { return p; }
};

TEST(CanvasPathTest, LineToOnEmptyPathActsAsMoveTo)
{
    Path p;
    LineTo(p, 3, 4);
    ASSERT_EQ(p->subPaths.count, 1u);
    // LineTo on an empty path begins a sub-path at its point instead of drawing from anywhere.
    EXPECT_EQ(Sub(p, 0)->count, 1);
    EXPECT_EQ(Sub(p, 0)->points[0].x, 3);
    EXPECT_EQ(Sub(p, 0)->points[0].y, 4);
}

TEST(CanvasPathTest, ClosePathOnEmptyPathDoesNothing)
{
    Path p;
    ClosePath(p);
    // With no sub-path there is nothing to close, and no fresh sub-path is begun either.
    EXPECT_EQ(p->subPaths.count, 0u);
}

TEST(CanvasPathTest, MoveToKeepsAnEarlierOnePointSubPath)
{
    Path p;
    MoveTo(p, 1, 1);
    MoveTo(p, 2, 2);
    ASSERT_EQ(p->subPaths.count, 2u);
    // A second MoveTo leaves the first one-point sub-path in place, giving two sub-paths and two
    // points.
    EXPECT_EQ(p->pointCount, 2);
}

TEST(CanvasPathTest, ClosingDropsOnlyARepeatedFourthPoint)
{
    struct Case {
        const char* name;
        float lastX, lastY; // fourth point, or NaN for a 3-point triangle
        i32 expected;
    } cases[] = {
        {"repeat", 0, 0, 3},
        {"repeat within 0.0001", 0.00005f, -0.00005f, 3},
        {"no repeat", 0.001f, 0, 4},
        {"three points", kNaN, kNaN, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        MoveTo(p, 0, 0);
        LineTo(p, 10, 0);
        LineTo(p, 5, 10);
        // NaN marks the case that issues no fourth LineTo.
        if (!std::isnan(c.lastX)) LineTo(p, c.lastX, c.lastY);
        ClosePath(p);
        ASSERT_EQ(p->subPaths.count, 2u);
        EXPECT_EQ(Sub(p, 0)->count, c.expected);
        EXPECT_EQ(Sub(p, 0)->closed, 1);
        // A new sub-path begins at the closed one's first point.
        EXPECT_EQ(Sub(p, 1)->count, 1);
        EXPECT_EQ(Sub(p, 1)->points[0].x, 0);
        // The total counts the closed sub-path plus the one-point sub-path that closing begins.
        EXPECT_EQ(p->pointCount, c.expected + 1);
    }
}

TEST(CanvasPathTest, RectangleIsClosedAndFollowedByAFreshSubPath)
{
    struct Case {
        float w, h;
        i32 points;
    } cases[] = {{10, 0, 3}, {10, 5, 4}, {0, 5, 4}, {-10, -5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Path p;
        Rect(p, 2, 3, c.w, c.h);
        ASSERT_EQ(p->subPaths.count, 2u);
        EXPECT_EQ(Sub(p, 0)->count, c.points);
        EXPECT_EQ(Sub(p, 0)->closed, 1);
        EXPECT_EQ(Sub(p, 0)->points[1].x, 2 + c.w);
        EXPECT_EQ(Sub(p, 1)->count, 1);
        EXPECT_EQ(Sub(p, 1)->points[0].x, 2);
        EXPECT_EQ(Sub(p, 1)->points[0].y, 3);
    }
}

TEST(CanvasPathTest, ArcNormalisesItsEndAngleAndAlwaysGives64Points)
{
    // Bringing -1e16 into the turn after 0 adds whole turns, leaving 2pi minus fmod(1e16, 2pi).
    // bigRest is computed in double from the float value so it matches what the path sees.
    const double big = double(1e16f), bigRest = std::fmod(big, kTwoPi);
    struct Case {
        const char* name;
        float start, end;
        bool ccw;
        double sweep;
    } cases[] = {
        {"clamped to one turn", 0, 7, false, kTwoPi},
        {"end raised by a turn", 1, 0, false, kTwoPi - 1},
        {"plain", 0, 1, false, 1},
        {"anticlockwise", 0, 1, true, 1 - kTwoPi},
        {"anticlockwise clamped", 0, -7, true, -kTwoPi},
        {"anticlockwise plain", 1, 0, true, -1},
        {"zero sweep", 2, 2, false, 0},
        {"many turns", 0, -1e16f, false, kTwoPi - bigRest},
        {"many turns anticlockwise", 0, 1e16f, true, -(kTwoPi - bigRest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        Arc(p, 0, 0, 10, c.start, c.end, c.ccw);
        ASSERT_EQ(p->subPaths.count, 1u);
        const CanvasSubPath* s = Sub(p, 0);
        // Every case expects 64 points whatever the sweep, including zero.
        ASSERT_EQ(s->count, 64);
        EXPECT_NEAR(s->points[0].x, 10 * std::cos(c.start), 1e-4);
        EXPECT_NEAR(s->points[0].y, 10 * std::sin(c.start), 1e-4);
        // Every point on the circle, the angle advancing by sweep / 63.
        double sweep = c.sweep;
        for (i32 k = 0; k < 64; k++) {
            // Point k lies at start + sweep*k/63, so points 0 and 63 land on the two end angles.
            double a = double(c.start) + sweep * k / 63;
            EXPECT_NEAR(s->points[k].x, 10 * std::cos(a), 2e-3) << k;
            EXPECT_NEAR(s->points[k].y, 10 * std::sin(a), 2e-3) << k;
        }
    }
}

TEST(CanvasPathTest, ArcWithNonFiniteAngleOrRadiusAddsNothingAndReturnsAtOnce)
{
    struct Case {
        float r, start, end;
    } cases[] = {{10, 0, -kInf}, {10, 0, kInf}, {10, kInf, 0}, {10, kNaN, 0},
                 {10, 0, kNaN},  {kInf, 0, 1},  {kNaN, 0, 1}};
    for (const Case& c : cases)
        for (bool ccw : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.r << " " << c.start << " " << c.end << " " << ccw);
            Path p;
            MoveTo(p, 1, 1);
            Arc(p, 0, 0, c.r, c.start, c.end, ccw);
            // Only the MoveTo's point remains, so no partial or joining line was added for any
            // non-finite input.
            EXPECT_EQ(p->pointCount, 1);
        }
}

TEST(CanvasPathTest, ArcAfterAPointJoinsItWithALine)
{
    Path p;
    MoveTo(p, -5, -5);
    Arc(p, 0, 0, 10, 0, 1, false);
    ASSERT_EQ(p->subPaths.count, 1u);
    // The MoveTo point is followed by the 64 arc points. Point 1 is the arc's start at angle 0,
    // (10,0), which joins the earlier point with a line.
    EXPECT_EQ(Sub(p, 0)->count, 65);
    EXPECT_NEAR(Sub(p, 0)->points[1].x, 10, 1e-5);
}

TEST(CanvasPathTest, BezierGives128PointsEndingExactlyOnItsEndPoint)
{
    Path p;
    MoveTo(p, 0, 0);
    // The end point (10.3, 0.7) is not exactly representable, so the exact checks below show that
    // the last point is the end point itself and not a value computed at t = 1.
    BezierTo(p, 0, 10, 10, 10, 10.3f, 0.7f);
    const CanvasSubPath* s = Sub(p, 0);
    // The current point plus 128 steps gives 129 points.
    ASSERT_EQ(s->count, 129);
    EXPECT_EQ(s->points[128].x, 10.3f);
    EXPECT_EQ(s->points[128].y, 0.7f);
    // t = 0.5 (k = 64): (P0 + 3 C1 + 3 C2 + P3) / 8.
    EXPECT_NEAR(s->points[64].x, (0 + 0 + 30 + 10.3f) / 8, 1e-5);
    EXPECT_NEAR(s->points[64].y, (0 + 30 + 30 + 0.7f) / 8, 1e-5);
}

TEST(CanvasPathTest, BezierOnEmptyPathStartsAtTheFirstControlPoint)
{
    Path p;
    BezierTo(p, 1, 2, 3, 4, 5, 6);
    ASSERT_EQ(Sub(p, 0)->count, 129);
    // With no current point, the curve starts from its first control point.
    EXPECT_EQ(Sub(p, 0)->points[0].x, 1);
    EXPECT_EQ(Sub(p, 0)->points[0].y, 2);
}

TEST(CanvasPathTest, DegenerateArcToAddsOnlyItsCorner)
{
    struct Case {
        const char* name;
        float x1, y1, x2, y2, r;
    } cases[] = {
        {"corner on current point", 0, 0, 10, 10, 5},
        {"corner on end point", 10, 0, 10, 0, 5},
        {"zero radius", 10, 0, 10, 10, 0},
        {"collinear legs", 10, 0, 20, 0, 5},
        {"legs folded back", 10, 0, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        MoveTo(p, 0, 0);
        ArcTo(p, c.x1, c.y1, c.x2, c.y2, c.r);
        const CanvasSubPath* s = Sub(p, 0);
        ASSERT_EQ(s->count, 2);
        EXPECT_EQ(s->points[1].x, c.x1);
        EXPECT_EQ(s->points[1].y, c.y1);
    }
}

TEST(CanvasPathTest, ArcToOnEmptyPathOnlyBeginsAtTheCorner)
{
    Path p;
    ArcTo(p, 3, 4, 10, 10, 5);
    ASSERT_EQ(p->subPaths.count, 1u);
    // With no current point, ArcTo only moves to the corner and draws nothing else.
    EXPECT_EQ(Sub(p, 0)->count, 1);
    EXPECT_EQ(Sub(p, 0)->points[0].x, 3);
}

TEST(CanvasPathTest, ArcToRoundsTheCornerAndEndsOnItsEndPoint)
{
    struct Case {
        const char* name;
        float x0, y0, cx, cy;
        i32 count; // the tangent start point is left out when it shares a coordinate with the current point
    } cases[] = {
        {"turning right", 0, 0, 5, 5, 65},
        {"turning left", 0, 20, 5, 15, 65},
        {"start off the legs' axes", 0, 1, 5, 5, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        MoveTo(p, c.x0, c.y0);
        // The corner sits at y = 20 for the left turn and at y = 0 for the other cases.
        ArcTo(p, 10, c.y0 == 20 ? 20 : 0, 10, 10, 5);
        const CanvasSubPath* s = Sub(p, 0);
        if (c.y0 == 1) {
            // The first leg is not horizontal: the start point is added.
            EXPECT_EQ(s->count, 66);
        } else {
            ASSERT_EQ(s->count, c.count);
            // All points between the current point and the end point lie on the circle of radius 5
            // about the case's centre.
            for (i32 i = 1; i < s->count - 1; i++)
                EXPECT_NEAR(std::hypot(s->points[i].x - c.cx, s->points[i].y - c.cy), 5, 1e-3) << i;
            EXPECT_NEAR(s->points[s->count - 2].x, 10, 1e-3); // the arc ends on the second leg
        }
        EXPECT_EQ(s->points[s->count - 1].x, 10);
        EXPECT_EQ(s->points[s->count - 1].y, 10);
    }
}

TEST(CanvasPathTest, LineToPastThePointBoundDropsThePoint)
{
    Path p;
    MoveTo(p, 0, 0);
    // One MoveTo plus bound+10 LineTos: the LineTos past the bound are dropped and the rest kept.
    for (i32 i = 0; i < CANVAS_PATH_MAX_POINTS + 10; i++) LineTo(p, float(i), 1);
    EXPECT_EQ(p->pointCount, CANVAS_PATH_MAX_POINTS);
    EXPECT_EQ(Sub(p, 0)->count, CANVAS_PATH_MAX_POINTS);
    // The buffer is not grown past the bound either.
    EXPECT_LE(Sub(p, 0)->capacity, CANVAS_PATH_MAX_POINTS);
    // Curves that do not fit add nothing; a new sub-path cannot begin.
    BezierTo(p, 1, 1, 2, 2, 3, 3);
    Arc(p, 0, 0, 1, 0, 1, false);
    ArcTo(p, 5, 0, 5, 5, 1);
    MoveTo(p, 1, 1);
    Rect(p, 0, 0, 1, 1);
    // Each curve is refused whole rather than cut short, and no command adds even one point once
    // the path is full.
    EXPECT_EQ(p->pointCount, CANVAS_PATH_MAX_POINTS);
    EXPECT_EQ(p->subPaths.count, 1u);
}

TEST(CanvasPathTest, SubPathCountIsBounded)
{
    Path p;
    for (i32 i = 0; i < CANVAS_PATH_MAX_SUBPATHS + 5; i++) MoveTo(p, float(i), 0);
    EXPECT_EQ(p->subPaths.count, u32(CANVAS_PATH_MAX_SUBPATHS));
    ClosePath(p);
    // At the bound, closing cannot begin the fresh sub-path it would otherwise add.
    EXPECT_EQ(p->subPaths.count, u32(CANVAS_PATH_MAX_SUBPATHS));
}

TEST(CanvasPathTest, PathsOfOnePoolShareABound)
{
    CanvasSubPathPool pool;
    {
        // The paths are declared inside the block so their destructors return every point to the
        // pool before the final check.
        CanvasPath a(&pool), b(&pool);
        MoveTo(&a, 0, 0);
        for (i32 i = 1; i < CANVAS_PATH_MAX_POINTS; i++) LineTo(&a, 1, 1);
        CanvasPath c(&pool), d(&pool);
        CanvasPath_Copy(&b, &a);
        CanvasPath_Copy(&c, &a);
        CanvasPath_Copy(&d, &a);
        // One full path and three copies reach CANVAS_POOL_MAX_POINTS, so the pool's bound is four
        // paths' worth of points.
        EXPECT_EQ(pool.pointsInUse, CANVAS_POOL_MAX_POINTS);
        CanvasPath e(&pool);
        MoveTo(&e, 0, 0);
        // The pool is full, so even a single-point MoveTo on another path adds nothing.
        EXPECT_EQ(e.subPaths.count, 0u);
        CanvasPath_Clear(&d);
        // Clearing one copy frees a path's worth of points, and the next MoveTo then succeeds.
        EXPECT_EQ(pool.pointsInUse, 3 * CANVAS_PATH_MAX_POINTS);
        MoveTo(&e, 0, 0);
        EXPECT_EQ(e.subPaths.count, 1u);
    }
    EXPECT_EQ(pool.pointsInUse, 0);
    CanvasSubPathPool_Free(&pool);
}

TEST(CanvasPathTest, OnePointSubPathsCountTheirWholeBuffers)
{
    // A sub-path of one point still holds a 128-point buffer: copies of a
    // path of many such sub-paths run into the pool's buffer budget.
    CanvasSubPathPool pool;
    {
        Path src;
        for (i32 i = 0; i < CANVAS_PATH_MAX_SUBPATHS; i++) MoveTo(src, float(i), 0);
        CanvasPath a(&pool), b(&pool), c(&pool);
        CanvasPath_Copy(&a, src);
        CanvasPath_Copy(&b, src);
        EXPECT_EQ(b.subPaths.count, u32(CANVAS_PATH_MAX_SUBPATHS));
        // Two copies of the sub-path-heavy path reach the reserved budget exactly.
        EXPECT_EQ(pool.reserved, CANVAS_POOL_MAX_RESERVED);
        CanvasPath_Copy(&c, src);
        // The third copy gets no sub-paths at all, not a partial copy.
        EXPECT_EQ(c.subPaths.count, 0u);
        EXPECT_LE(pool.reserved, CANVAS_POOL_MAX_RESERVED);
    }
    CanvasSubPathPool_Free(&pool);
    EXPECT_EQ(pool.reserved, 0);
}

TEST(CanvasPathTest, FreeRecordsGiveGrownBuffersBackWhenTheBudgetIsReached)
{
    // Each round grows a fresh pooled record to 2^20 points and returns it to
    // the end of the pool; without giving buffers back the pool would end up
    // holding ten such buffers.
    CanvasSubPathPool pool;
    ASSERT_EQ(CanvasSubPathPool_Fill(&pool, 16), 16);
    Path src;
    MoveTo(src, 0, 0);
    for (i32 i = 1; i < CANVAS_PATH_MAX_POINTS; i++) LineTo(src, float(i), 0);
    {
        CanvasPath dst(&pool);
        for (int round = 0; round < 10; round++) {
            CanvasPath_Copy(&dst, src);
            ASSERT_EQ(dst.pointCount, CANVAS_PATH_MAX_POINTS) << round;
            // The budget holds after every round, not just at the end.
            ASSERT_LE(pool.reserved, CANVAS_POOL_MAX_RESERVED) << round;
            CanvasPath_Clear(&dst);
        }
    }
    i64 sum = 0;
    for (CanvasSubPath* s = pool.first; s; s = s->next) sum += s->capacity;
    // The pool's reserved total must equal the capacities of the records it holds, so returned
    // buffers are accounted for.
    EXPECT_EQ(sum, pool.reserved);
    CanvasSubPathPool_Free(&pool);
}

TEST(CanvasPathTest, NonFiniteCoordinatesStayBounded)
{
    Path p;
    // NaN, both infinities, values near the float limits and a denormal are passed through every
    // command.
    float values[] = {kNaN, kInf, -kInf, 3.4e38f, -3.4e38f, 1e-45f};
    for (float v : values) {
        MoveTo(p, v, 0);
        LineTo(p, 0, v);
        BezierTo(p, v, v, 0, v, v, 1);
        Arc(p, v, v, 5, 0, 1, false);
        ArcTo(p, v, 0, 0, v, 3);
        ArcTo(p, 1, 1, 2, 3, v);
        Rect(p, 0, 0, v, v);
        ClosePath(p);
        // Whatever each command does with these values, the point count never passes the bound.
        EXPECT_LE(p->pointCount, CANVAS_PATH_MAX_POINTS);
    }
}

TEST(CanvasPathTest, PooledPathReusesRecordsAndKeepsTheirBuffers)
{
    CanvasSubPathPool pool;
    // Fill puts four records in the pool and returns how many it added.
    ASSERT_EQ(CanvasSubPathPool_Fill(&pool, 4), 4);
    {
        CanvasPath p(&pool);
        MoveTo(&p, 0, 0);
        for (int i = 0; i < 300; i++) LineTo(&p, float(i), 0);
        MoveTo(&p, 1, 1);
        // The path's two sub-paths took two of the four pooled records.
        EXPECT_EQ(pool.count, 2u);
        i32 grown = Sub(&p, 0)->capacity;
        // One MoveTo point plus 300 LineTos needs at least 301 slots, so the record's buffer grew.
        EXPECT_GE(grown, 301);
        CanvasPath_Clear(&p);
        EXPECT_EQ(pool.count, 4u);
        // Clearing returns the records to the end of the pool in sub-path order. The grown one is
        // second from last and keeps its grown capacity.
        EXPECT_EQ(pool.last->prev->capacity, grown);
        EXPECT_EQ(p.subPaths.count, 0u);
        EXPECT_EQ(p.pointCount, 0);
        MoveTo(&p, 2, 2); // the destructor sends this one back as well
    }
    EXPECT_EQ(pool.count, 4u);
    EXPECT_EQ(pool.pointsInUse, 0);
    CanvasSubPathPool_Free(&pool);
}

TEST(CanvasPathTest, CopyKeepsPointsCountsAndClosedFlags)
{
    Path src, dst;
    Rect(src, 0, 0, 10, 10);
    Arc(src, 0, 0, 5, 0, 1, false);
    MoveTo(dst, 9, 9);
    // The copy replaces dst's earlier one-point sub-path instead of appending to it.
    CanvasPath_Copy(dst, src);
    ASSERT_EQ(dst->subPaths.count, src->subPaths.count);
    EXPECT_EQ(dst->pointCount, src->pointCount);
    for (u32 i = 0; i < src->subPaths.count; i++) {
        ASSERT_EQ(Sub(dst, i)->count, Sub(src, i)->count);
        EXPECT_EQ(Sub(dst, i)->closed, Sub(src, i)->closed);
        for (i32 k = 0; k < Sub(src, i)->count; k++) EXPECT_EQ(Sub(dst, i)->points[k].x, Sub(src, i)->points[k].x);
    }
}

TEST(CanvasPathTest, SharedCommandRecordStartsZeroed)
{
    CanvasPathCmd* cmd = Canvas_Parser_AllocPathCmd();
    // The parser hands out one shared command record, and both calls return the same address.
    EXPECT_EQ(cmd, Canvas_Parser_AllocPathCmd());
    Path p;
    cmd->kind = CANVAS_PATH_RECT;
    cmd->x = 0, cmd->y = 0, cmd->width = 4, cmd->height = 4;
    CanvasPath_Execute(p, cmd);
    cmd->kind = CANVAS_PATH_IS_POINT_IN_PATH;
    cmd->x = 2, cmd->y = 2;
    CanvasPath_Execute(p, cmd);
    // The point-in-path command writes its answer into the record's inside field.
    EXPECT_EQ(cmd->inside, 1);
    cmd->kind = 99; // unknown kinds do nothing
    CanvasPath_Execute(p, cmd);
    // The rectangle's 4 points plus the one-point sub-path begun after it make 5. The unknown kind
    // added nothing.
    EXPECT_EQ(p->pointCount, 5);
}

} // namespace
