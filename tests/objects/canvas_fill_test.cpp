// Fan fills and stroke geometry, recorded at the polygon fill.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/canvas/canvas_fill.h"
#include "objects/canvas/canvas_stroke.h"
#include "tests/objects/canvas_test_util.h"

using namespace canvas_test;

namespace {

// One call recorded from the painter's polygon callback: the fan's points, rebuilt from the
// interleaved x, y floats, and its colour.
struct Polygon {
    std::vector<CanvasPoint> points;
    COLOR color;
};

// Filled by Record, and cleared in SetUp and at the start of each loop pass. It is global because
// the callback receives only the driver pointer, not a test object.
std::vector<Polygon> g_polygons;
// Only its address is used: Record checks that the painter hands back the same driver it was built
// with.
GFX_DRIVER g_driver;

// Every fan must have between 3 and CANVAS_FAN_MAX_POINTS points. The loop reads count x, y pairs,
// so points holds 2 * count floats.
void Record(GFX_DRIVER* driver, i32 count, const float* points, COLOR color)
{
    EXPECT_EQ(driver, &g_driver);
    EXPECT_GE(count, 3);
    EXPECT_LE(count, CANVAS_FAN_MAX_POINTS);
    Polygon p{{}, color};
    for (i32 i = 0; i < count; i++) p.points.push_back({points[2 * i], points[2 * i + 1]});
    g_polygons.push_back(p);
}

struct Paint : testing::Test {
    CANVAS_PAINTER painter{Record, &g_driver};
    CanvasPath path;
    void SetUp() override { g_polygons.clear(); }
};

// The tolerance applies to each axis separately, so the accepted region is a square around b.
bool Same(CanvasPoint a, CanvasPoint b, float tol = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Wrapped in do/while so the macro acts as one statement after an if; a is evaluated once into p_.
#define EXPECT_POINT(a, bx, by)                                                                                        \
    do {                                                                                                               \
        CanvasPoint p_ = (a);                                                                                          \
        EXPECT_NEAR(p_.x, (bx), 1e-4);                                                                                 \
        EXPECT_NEAR(p_.y, (by), 1e-4);                                                                                 \
    } while (0)

TEST_F(Paint, FillPaintsEachSubPathOfThreePointsInOrder)
{
    // An L (its fan from the first point covers outside the L), a line, two
    // overlapping squares (painted twice where they overlap).
    MoveTo(&path, 0, 0);
    LineTo(&path, 10, 0);
    LineTo(&path, 10, 5);
    LineTo(&path, 5, 5);
    LineTo(&path, 5, 10);
    LineTo(&path, 0, 10);
    // A two-point sub-path has too few points for a polygon, so it adds nothing.
    MoveTo(&path, 0, 0);
    LineTo(&path, 3, 3);
    Rect(&path, 20, 20, 10, 10);
    Rect(&path, 25, 25, 10, 10);
    CanvasFill_Path(&painter, &path, 0x5F7F0000);
    // The three polygons are the L and one per square. Each fan keeps all of its sub-path's
    // points, so the L has six and its fourth is (5, 5).
    ASSERT_EQ(g_polygons.size(), 3u);
    EXPECT_EQ(g_polygons[0].points.size(), 6u);
    EXPECT_POINT(g_polygons[0].points[3], 5, 5);
    EXPECT_EQ(g_polygons[0].color, 0x5F7F0000u);
    EXPECT_POINT(g_polygons[1].points[0], 20, 20);
    EXPECT_POINT(g_polygons[2].points[0], 25, 25);
}

// Long sub-paths: every fan within the limit, all sharing the first point, and
// together exactly the triangles (P0, Pi, Pi+1) of the whole fan, each once.
TEST_F(Paint, LongSubPathsAreDrawnAsSeveralFansWithTheSameTriangles)
{
    // Counts sit on both sides of the fan size boundaries. The expected fan count follows from the
    // first fan covering 2046 triangles and each later fan at most 2046 more. For example, 4094
    // points give 4092 triangles and 2 fans, while 4095 points give 4093 triangles and 3 fans.
    for (i32 count : {3, 1024, 1025, 2047, 2048, 2049, 2050, 4094, 4095, 4096, 10000}) {
        SCOPED_TRACE(count);
        g_polygons.clear();
        CanvasPath_Clear(&path);
        // The anchor (0, -1) differs from every later point, whose x is its index of at least 1,
        // so the checks below can tell it apart.
        MoveTo(&path, 0, -1);
        // y = i % 7 ties each y to its x, so a point paired with the wrong partner fails the y
        // check.
        for (i32 i = 1; i < count; i++) LineTo(&path, float(i), float(i % 7)); // x is the index
        CanvasFill_Path(&painter, &path, 1);
        std::vector<i32> seconds;
        for (const Polygon& p : g_polygons) {
            ASSERT_TRUE(Same(p.points[0], {0, -1}));
            // Each adjacent pair after the anchor is one triangle (P0, Pj, Pj+1); a records the
            // index of its first non-anchor point.
            for (size_t j = 1; j + 1 < p.points.size(); j++) {
                i32 a = i32(p.points[j].x), b = i32(p.points[j + 1].x);
                ASSERT_EQ(b, a + 1);
                ASSERT_EQ(p.points[j].y, float(a % 7));
                seconds.push_back(a);
            }
        }
        // There must be exactly count - 2 triangles, in the order 1, 2, ..., count - 2, so no
        // triangle is lost or drawn twice where fans meet.
        ASSERT_EQ(seconds.size(), size_t(count - 2));
        for (i32 i = 0; i < count - 2; i++) ASSERT_EQ(seconds[size_t(i)], i + 1);
        EXPECT_EQ(g_polygons.size(), size_t(count <= 2048 ? 1 : 1 + (count - 2048 + 2045) / 2046));
    }
    // The staging buffer stays at least as large as the largest path filled, 10000 points.
    EXPECT_GE(CanvasStaging_Capacity(), 10000);
}

TEST_F(Paint, StagingGrowsOnlyUpToThePathBound)
{
    // Earlier tests may already have grown the buffer, so the checks are relative to its current
    // capacity.
    i32 before = CanvasStaging_Capacity();
    EXPECT_TRUE(CanvasStaging_Reserve(before));
    EXPECT_EQ(CanvasStaging_Capacity(), before);
    // Asking for more than CANVAS_PATH_MAX_POINTS fails and leaves the capacity unchanged; asking
    // for exactly the bound sets the capacity to it.
    EXPECT_FALSE(CanvasStaging_Reserve(CANVAS_PATH_MAX_POINTS + 1));
    EXPECT_EQ(CanvasStaging_Capacity(), before);
    EXPECT_TRUE(CanvasStaging_Reserve(CANVAS_PATH_MAX_POINTS));
    EXPECT_EQ(CanvasStaging_Capacity(), CANVAS_PATH_MAX_POINTS);
}

TEST_F(Paint, TexturedFansCarryThePointsAsTextureCoordinates)
{
    Arc(&path, 50, 50, 40, 0, 6, false);
    for (int i = 0; i < 40; i++) BezierTo(&path, 0, 0, 100, 0, float(i), 100); // 64 + 40 * 128 points
    struct Seen {
        i32 fans = 0, points = 0;
        bool same = true;
    } seen;
    // Passing true asks for texture coordinates, which the callback receives in tex beside the
    // points in pts, n points each.
    ASSERT_TRUE(CanvasFill_Fans(
        path.subPaths.first, true,
        [](void* ctx, const float* pts, const float* tex, i32 n) {
            auto* s = static_cast<Seen*>(ctx);
            s->fans++;
            s->points += n;
            // This is also false if tex is null, so a missing coordinate array fails the test.
            for (i32 i = 0; i < 2 * n; i++) s->same = s->same && tex && tex[i] == pts[i];
        },
        &seen));
    // The 5184 points need 3 fans. Each of the two later fans repeats the anchor and the previous
    // fan's last point, which adds the 2 * 2 to the total.
    EXPECT_EQ(seen.fans, 3);
    EXPECT_EQ(seen.points, 64 + 40 * 128 + 2 * 2);
    EXPECT_TRUE(seen.same);
}

TEST_F(Paint, TwoPointStrokeWithRoundCapsHasAHalfDiscAtEachEnd)
{
    MoveTo(&path, 0, 0);
    LineTo(&path, 10, 0);
    CanvasStroke_SubPath(&painter, path.subPaths.first, 2, CANVAS_LINE_CAP_ROUND, 7);
    ASSERT_EQ(g_polygons.size(), 3u);
    const auto& band = g_polygons[0].points;
    // The band is one-sided: it runs along the segment and is offset by the whole width 2 toward
    // +y.
    ASSERT_EQ(band.size(), 4u);
    EXPECT_POINT(band[0], 0, 0);
    EXPECT_POINT(band[1], 10, 0);
    EXPECT_POINT(band[2], 10, 2); // below the line: y points down
    EXPECT_POINT(band[3], 0, 2);
    const auto& start = g_polygons[1].points;
    const auto& end = g_polygons[2].points;
    // Each round cap is a 64-point half disc. The start cap has radius 1, half the width, about
    // the point (0, 1).
    ASSERT_EQ(start.size(), 64u);
    ASSERT_EQ(end.size(), 64u);
    EXPECT_POINT(start[0], 0, 0);
    EXPECT_POINT(start[63], 0, 2);
    EXPECT_POINT(end[0], 10, 2);
    EXPECT_POINT(end[63], 10, 0);
    for (int i = 0; i < 64; i++) {
        EXPECT_LE(start[size_t(i)].x, 1e-4f);    // behind the start
        EXPECT_GE(end[size_t(i)].x, 10 - 1e-4f); // beyond the end
        EXPECT_NEAR(std::hypot(start[size_t(i)].x, start[size_t(i)].y - 1), 1, 1e-4);
    }
    // Point i of a cap lies at angle pi * i / 63, since 63 steps span the half turn; point 32 is
    // just past the middle.
    float t = float(M_PI) * 32 / 63;
    EXPECT_POINT(start[32], -std::sin(t), 1 - std::cos(t));
    for (const Polygon& p : g_polygons) EXPECT_EQ(p.color, 7u);
}

TEST_F(Paint, ButtAndSquareCapsDrawOnlyBands)
{
    MoveTo(&path, 0, 0);
    LineTo(&path, 10, 0);
    LineTo(&path, 10, 10);
    // Butt and square caps add no polygon of their own, leaving one band per segment.
    for (i32 cap : {CANVAS_LINE_CAP_BUTT, CANVAS_LINE_CAP_SQUARE}) {
        g_polygons.clear();
        CanvasStroke_SubPath(&painter, path.subPaths.first, 2, cap, 1);
        EXPECT_EQ(g_polygons.size(), 2u);
    }
    g_polygons.clear();
    CanvasStroke_SubPath(&painter, path.subPaths.first, 2, CANVAS_LINE_CAP_ROUND, 1);
    ASSERT_EQ(g_polygons.size(), 4u); // band, start cap, band, end cap
    EXPECT_EQ(g_polygons[1].points.size(), 64u);
    EXPECT_EQ(g_polygons[3].points.size(), 64u);
}

TEST_F(Paint, OpenPolylineMeetsAtTheMiter)
{
    // Right, then down: the bands lie below, then to the left of the line, so
    // the offset lines y = 2 and x = 8 meet at (8, 2).
    MoveTo(&path, 0, 0);
    LineTo(&path, 10, 0);
    LineTo(&path, 10, 10);
    CanvasStroke_SubPath(&painter, path.subPaths.first, 2, CANVAS_LINE_CAP_BUTT, 1);
    ASSERT_EQ(g_polygons.size(), 2u);
    EXPECT_POINT(g_polygons[0].points[2], 8, 2); // far corner of the first band
    EXPECT_POINT(g_polygons[1].points[3], 8, 2); // near corner of the second
    // The far end of the second band is not extended: with a butt cap it stops at y = 10.
    EXPECT_POINT(g_polygons[1].points[2], 8, 10);
}

// Width 3 again gives full-width one-sided bands. At a straight joint the shared corner is the
// plain offset point (5, 3), not a degenerate miter.
TEST_F(Paint, CollinearPointsKeepTheirBandCorners)
{
    MoveTo(&path, 0, 0);
    LineTo(&path, 5, 0);
    LineTo(&path, 10, 0);
    CanvasStroke_SubPath(&painter, path.subPaths.first, 3, CANVAS_LINE_CAP_BUTT, 1);
    ASSERT_EQ(g_polygons.size(), 2u);
    EXPECT_POINT(g_polygons[0].points[2], 5, 3);
    EXPECT_POINT(g_polygons[0].points[3], 0, 3);
    EXPECT_POINT(g_polygons[1].points[2], 10, 3);
    EXPECT_POINT(g_polygons[1].points[3], 5, 3);
}

TEST_F(Paint, ClosedTriangleIsMitredAllRoundWithoutCaps)
{
    MoveTo(&path, 0, 0);
    LineTo(&path, 10, 0);
    LineTo(&path, 0, 10);
    ClosePath(&path);
    // A closed sub-path draws no caps even though a round cap is requested, so only the three
    // bands appear.
    CanvasStroke_SubPath(&painter, path.subPaths.first, 1, CANVAS_LINE_CAP_ROUND, 1);
    ASSERT_EQ(g_polygons.size(), 3u);
    // Bands P1 -> P2, P2 -> P0, P0 -> P1; each far corner is the next band's near corner.
    CanvasPoint pts[3] = {{0, 0}, {10, 0}, {0, 10}};
    for (int i = 0; i < 3; i++) {
        const auto& band = g_polygons[size_t(i)].points;
        ASSERT_EQ(band.size(), 4u);
        EXPECT_TRUE(Same(band[0], pts[(i + 1) % 3]));
        EXPECT_TRUE(Same(band[1], pts[(i + 2) % 3]));
        EXPECT_TRUE(Same(band[2], g_polygons[size_t((i + 1) % 3)].points[3])) << i;
    }
    // With this winding the bands lie inside: the offset lines y = 1 and x = 1 meet at (1, 1).
    EXPECT_POINT(g_polygons[2].points[3], 1, 1);
}

TEST_F(Paint, HairpinTurnDrawsALongMiterSpike)
{
    MoveTo(&path, 0, 0);
    LineTo(&path, 100, 0);
    LineTo(&path, 0, 1);
    CanvasStroke_SubPath(&painter, path.subPaths.first, 2, CANVAS_LINE_CAP_BUTT, 1);
    ASSERT_EQ(g_polygons.size(), 2u);
    // The joint corner lands more than 100 units from x = 100, so the sharp turn is not cut short.
    EXPECT_GT(std::fabs(g_polygons[0].points[2].x - 100), 100);
}

TEST_F(Paint, NonFiniteWidthsAndPointsStillEnd)
{
    float values[] = {NAN, INFINITY, -INFINITY, 0, -3};
    for (float v : values) {
        g_polygons.clear();
        CanvasPath_Clear(&path);
        MoveTo(&path, 0, 0);
        LineTo(&path, v, 1);
        LineTo(&path, 2, v);
        LineTo(&path, 2, 2);
        // Whatever the width and coordinates, the stroke still makes five polygons: three bands
        // and two caps. The fill and the second stroke below only have to return.
        CanvasStroke_SubPath(&painter, path.subPaths.first, v, CANVAS_LINE_CAP_ROUND, 1);
        EXPECT_EQ(g_polygons.size(), 5u);
        ClosePath(&path);
        CanvasFill_Path(&painter, &path, 1);
        CanvasStroke_SubPath(&painter, path.subPaths.first, 1, CANVAS_LINE_CAP_ROUND, 1);
    }
}

} // namespace
