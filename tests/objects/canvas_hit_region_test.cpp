// The point-in-path test, the transform matrix and hit regions.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/canvas/canvas_hit_region.h"
#include "tests/objects/canvas_test_util.h"

using namespace canvas_test;

namespace {

// Starts a sub-path at the first point with MoveTo and extends it with LineTo through the rest,
// without closing it. An empty list adds nothing, and a single point leaves a one-point sub-path.
void Polygon(CanvasPath* p, std::initializer_list<CanvasPoint> pts)
{
    bool first = true;
    for (CanvasPoint q : pts) {
        if (first)
            MoveTo(p, q.x, q.y);
        else
            LineTo(p, q.x, q.y);
        first = false;
    }
}

// The rightward ray from (2,5) passes the diamond's vertex (10,5). Traced through RuleCrossing
// below, the edge that starts at that vertex counts once and the edge that ends there counts zero,
// so the count is odd. From (-2,5) both vertices count, so the count is even. Points on an edge or
// a vertex count as inside, and non-finite points never do.
TEST(CanvasPointInPathTest, VertexRulesAndEvenOddCounting)
{
    // A diamond whose left and right vertices lie on the ray y = 5, and a
    // square with horizontal edges.
    CanvasPath diamond, square;
    Polygon(&diamond, {{0, 5}, {5, 0}, {10, 5}, {5, 10}});
    Polygon(&square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Each case names a path, a query point and the expected answer, so one loop covers both
    // shapes.
    struct Case {
        const char* name;
        CanvasPath* path;
        float x, y;
        bool inside;
    } cases[] = {
        {"ray through the far vertex only", &diamond, 2, 5, true},
        {"ray through both vertices", &diamond, -2, 5, false},
        {"right of the shape", &diamond, 12, 5, false},
        {"inside", &diamond, 5, 3, true},
        {"outside a corner", &diamond, 1, 1, false},
        {"on the bottom edge", &square, 5, 0, true},
        {"on a vertex of a horizontal edge", &square, 0, 0, true},
        {"inside square", &square, 5, 5, true},
        {"right of square", &square, 11, 5, false},
        {"NaN", &square, NAN, 5, false},
        {"infinity", &square, INFINITY, INFINITY, false},
    };
    for (const Case& c : cases) {
        // The trace names the failing case, because the EXPECT alone would only show the two
        // booleans.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanvasPath_ContainsPoint(c.path, c.x, c.y), c.inside);
    }
}

// The point (7,7) lies in both squares. An even-odd count over the whole path would see two
// crossings and report a hole, so the expected true shows that each sub-path is tested on its own
// and a hit in any one is enough.
TEST(CanvasPointInPathTest, SubPathsDoNotCombine)
{
    // Overlapping squares leave no hole, and an open sub-path counts as closed.
    CanvasPath p;
    Rect(&p, 0, 0, 10, 10);
    Rect(&p, 5, 5, 10, 10);
    EXPECT_TRUE(CanvasPath_ContainsPoint(&p, 7, 7));
    // This point lies only in the second square, which spans 5..15.
    EXPECT_TRUE(CanvasPath_ContainsPoint(&p, 12, 12));
    CanvasPath open;
    Polygon(&open, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(CanvasPath_ContainsPoint(&open, 2, 2));
    CanvasPath line;
    Polygon(&line, {{0, 0}, {10, 10}});
    // Two points enclose no area, so even a point on the segment is outside.
    EXPECT_FALSE(CanvasPath_ContainsPoint(&line, 5, 5));
}

TEST(CanvasMatrixTest, OperationsMapPointsAsTheCanvasExpects)
{
    CanvasMatrix m, t, r, inv;
    CanvasMatrix_Translate(&m, 10, 20);
    CanvasMatrix_Scale(&t, 2, 3);
    // The test expects Multiply to set m to m times t, so t applies first: (1,1) scales to (2,3)
    // and then translates to (12,23).
    CanvasMatrix_Multiply(&m, &t); // scale first, then translate
    float x, y;
    CanvasMatrix_Map(&m, 1, 1, &x, &y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 23);
    CanvasMatrix_Rotate(&r, float(M_PI / 2));
    // A quarter turn maps (1,0) to (0,1). The tolerance allows for pi/2 not being exact as a
    // float.
    CanvasMatrix_Map(&r, 1, 0, &x, &y); // clockwise on screen: +x turns to +y
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    CanvasMatrix_Multiply(&m, &r);
    CanvasMatrix_Invert(&inv, &m);
    // An inverse times the matrix it came from should give the identity, checked entry by entry
    // over all nine cells.
    CanvasMatrix_Multiply(&inv, &m);
    CanvasMatrix id;
    CanvasMatrix_Identity(&id);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(inv.m[i], id.m[i], 1e-6) << i;
    // A zero x-scale makes the matrix singular. The test expects its inverse to map (1,1) to NaN
    // in both coordinates, and the first test shows NaN is never inside.
    CanvasMatrix_Scale(&t, 0, 1);
    CanvasMatrix_Invert(&inv, &t);
    CanvasMatrix_Map(&inv, 1, 1, &x, &y);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
}

// Shares one pool between the scratch path and every region's stored shape, so a leak in either
// shows in pool.pointsInUse.
struct Regions : testing::Test {
    CanvasSubPathPool pool;
    CanvasHitRegionList active, freeList;
    CanvasPath path{&pool};
    CanvasMatrix identity;
    void SetUp() override { CanvasMatrix_Identity(&identity); }
    // Clears the path and frees both lists before checking that nothing still holds pool points.
    // The pool itself is freed last, because both the path and the regions hold records from it.
    void TearDown() override
    {
        CanvasPath_Clear(&path);
        CanvasHitRegions_FreeAll(&active);
        CanvasHitRegions_FreeAll(&freeList);
        EXPECT_EQ(active.count, 0u);
        EXPECT_EQ(freeList.count, 0u);
        EXPECT_EQ(pool.pointsInUse, 0);
        CanvasSubPathPool_Free(&pool);
    }
    // Passing no matrix registers the region untransformed. The result is 1 when the region was
    // stored and 0 when it was refused.
    int Add(i32 id, const CanvasMatrix* m = nullptr)
    {
        return CanvasHitRegions_Add(&active, &freeList, &pool, id, &path, m ? m : &identity);
    }
};

TEST_F(Regions, FirstRegionAddedWinsAndNoneGivesZero)
{
    Rect(&path, 0, 0, 10, 10);
    EXPECT_EQ(Add(1), 1);
    CanvasPath_Clear(&path);
    Rect(&path, 5, 5, 10, 10);
    // Adding returns 1 even though the new square overlaps the first one.
    EXPECT_EQ(Add(2), 1);
    // (7,7) lies in both squares, and the earlier region wins.
    EXPECT_EQ(CanvasHitRegions_Find(&active, 7, 7), 1);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 12, 12), 2);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 20, 20), 0);
    // Redefining id 1 keeps its place in the list.
    CanvasPath_Clear(&path);
    Rect(&path, 100, 100, 10, 10);
    EXPECT_EQ(Add(1), 1);
    EXPECT_EQ(active.first->id, 1);
    // The new square for id 1 no longer covers (7,7), so id 2 is found there. Id 1 still heads the
    // list because redefining it kept its place.
    EXPECT_EQ(CanvasHitRegions_Find(&active, 7, 7), 2);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 105, 105), 1);
    // Find reports no hit as 0, and Add refuses id 0, leaving the count at 2.
    EXPECT_EQ(Add(0), 0);
    EXPECT_EQ(active.count, 2u);
}

TEST_F(Regions, TransformedRegionTestsInPathCoordinates)
{
    Rect(&path, 0, 0, 10, 10);
    CanvasMatrix m, s;
    CanvasMatrix_Translate(&m, 100, 50);
    CanvasMatrix_Scale(&s, 2, 2);
    // The test expects the path to reach the device as translate(100,50) after scale(2,2), so the
    // 10 by 10 square covers 100..120 by 50..70.
    CanvasMatrix_Multiply(&m, &s);
    Add(7, &m);
    // (119,69) maps back to (9.5,9.5), which is inside. (5,5) maps back to (-47.5,-22.5), and
    // (121,60) maps back to (10.5,5), both outside.
    EXPECT_EQ(CanvasHitRegions_Find(&active, 119, 69), 7);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 5, 5), 0);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 121, 60), 0);
}

TEST_F(Regions, SingularTransformIsNeverHit)
{
    Rect(&path, 0, 0, 10, 10);
    CanvasMatrix zero;
    // Scaling by zero is singular, so no device point maps back into path space, not even the
    // origin.
    CanvasMatrix_Scale(&zero, 0, 0);
    Add(3, &zero);
    for (float x : {0.f, 1.f, 5.f, -1.f})
        for (float y : {0.f, 1.f, 5.f}) EXPECT_EQ(CanvasHitRegions_Find(&active, x, y), 0) << x << "," << y;
}

TEST_F(Regions, EmptyPathGivesAnInvertedBoxThatNothingHits)
{
    Add(4);
    ASSERT_EQ(active.count, 1u);
    // An empty path still makes a region. Its box has minX above maxX, so every point fails the
    // box test before the path test runs.
    EXPECT_GT(active.first->minX, active.first->maxX);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 0, 0), 0);
}

TEST_F(Regions, ClearMovesRegionsToTheFreeListForReuse)
{
    // FillFree preallocates two records into the free list and returns how many it added.
    ASSERT_EQ(CanvasHitRegions_FillFree(&freeList, &pool, 2), 2u);
    Rect(&path, 0, 0, 10, 10);
    Add(1);
    Add(2);
    Add(3);
    // The first two adds take records from the free list and the third allocates a new one.
    EXPECT_EQ(freeList.count, 0u);
    CanvasHitRegions_Clear(&active, &freeList);
    EXPECT_EQ(active.count, 0u);
    EXPECT_EQ(freeList.count, 3u);
    // Cleared regions give their points back to the pool but keep their records. Only the
    // fixture's own path still holds points.
    EXPECT_EQ(pool.pointsInUse, path.pointCount);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 5, 5), 0);
    Add(9);
    // Adding after the clear reuses a free record instead of allocating one.
    EXPECT_EQ(freeList.count, 2u);
    EXPECT_EQ(CanvasHitRegions_Find(&active, 5, 5), 9);
}

TEST_F(Regions, RegionCountIsBounded)
{
    Rect(&path, 0, 0, 1, 1);
    for (u32 id = 1; id <= CANVAS_MAX_HIT_REGIONS; id++) ASSERT_EQ(Add(i32(id)), 1);
    // One past the bound is refused and the count stays at the bound.
    EXPECT_EQ(Add(i32(CANVAS_MAX_HIT_REGIONS) + 1), 0);
    EXPECT_EQ(active.count, CANVAS_MAX_HIT_REGIONS);
    // Redefining an existing id needs no new record, so it succeeds even at the bound.
    EXPECT_EQ(Add(5), 1); // an existing id may still be redefined
}

TEST_F(Regions, FreeingBothListsFreesEveryRecordOnce)
{
    // Regions in the active and the free list with paths holding sub-paths:
    // the fixture's teardown frees both lists; ASan reports any double free.
    CanvasHitRegions_FillFree(&freeList, &pool, 3);
    Rect(&path, 0, 0, 5, 5);
    Add(1);
    Add(2);
    CanvasHitRegions_Clear(&active, &freeList);
    Add(3);
    // Of the three preallocated records, two served ids 1 and 2 and went back on clear. Id 3 took
    // one of them, leaving two free and one active.
    EXPECT_EQ(active.count, 1u);
    EXPECT_EQ(freeList.count, 2u);
}

} // namespace

namespace {

// The rules as written, one branch per rule, to check the branch-free test.
int RuleCrossing(float px, float py, float nx, float ny)
{
    // Tolerance for a vertex on the ray: a y within 0.0001 of the point's y counts as on it.
    const float e = 0.0001f;
    // Coordinates are relative to the query point, so the ray is the positive x-axis. An edge that
    // ends on the ray, at or right of the point, adds nothing.
    if (std::fabs(ny) < e && nx >= 0) return 0;
    // An edge that starts on the ray adds one. Together with the rule above, a vertex on the ray
    // counts exactly once, through the edge that leaves it.
    if (std::fabs(py) < e && px >= 0) return 1;
    // Both ends on the same side of the ray's line means the edge cannot cross it.
    if ((py >= 0) == (ny >= 0)) return 0;
    if (px >= 0 && nx >= 0) return 1;
    // An edge wholly left of the point crosses only the leftward part of the line.
    if (px < 0 && nx < 0) return 0;
    // The edge runs from above the line to below it with x values of both signs. The crossing x
    // equals (px*ny - nx*py)/(ny - py), and the denominator is negative here, so x >= 0 exactly
    // when py*nx - ny*px >= 0.
    if (py >= 0) return py * nx - ny * px >= 0 ? 1 : 0;
    // Here the edge runs upward, the denominator is positive, and the sign test flips.
    return ny * px - py * nx >= 0 ? 1 : 0;
}

TEST(CanvasPointInPathTest, AgreesWithTheRulesEdgeByEdge)
{
    // Points on a small grid hit vertices, edges and rays exactly.
    unsigned s = 7;
    // A linear congruential step on unsigned wraparound, seeded with 7, so every run builds the
    // same shapes and a failure repeats.
    auto next = [&s] { return s = s * 1103515245u + 12345u; };
    for (int shape = 0; shape < 200; shape++) {
        CanvasPath p;
        // Each polygon gets 3 to 10 vertices on the integer grid 0..8. The vertices may repeat or
        // cross each other.
        int n = 3 + int(next() % 8);
        for (int i = 0; i < n; i++) {
            float x = float(next() % 9), y = float(next() % 9);
            if (i == 0)
                MoveTo(&p, x, y);
            else
                LineTo(&p, x, y);
        }
        // No close or rectangle was issued, so the path holds exactly one open sub-path.
        const CanvasSubPath* sub = p.subPaths.first;
        for (int q = 0; q < 100; q++) {
            // next() % 21 gives 0..20, so query points run from -0.5 to 9.5 in steps of 0.5. They
            // fall exactly on grid vertices, on edges and on rays through vertices, as well as
            // between them.
            float x = float(next() % 21) / 2 - 0.5f, y = float(next() % 21) / 2 - 0.5f;
            int c = 0;
            for (int i = 0; i < sub->count; i++) {
                // Pairs each vertex with the one before it, wrapping the first to the last, so the
                // open sub-path is tested as if closed.
                CanvasPoint a = sub->points[(i + sub->count - 1) % sub->count], b = sub->points[i];
                c += RuleCrossing(a.x - x, a.y - y, b.x - x, b.y - y);
            }
            // An odd crossing count means inside. On failure the shape index and point are printed
            // to reproduce the case.
            ASSERT_EQ(CanvasPath_ContainsPoint(&p, x, y), (c & 1) != 0) << shape << " " << x << "," << y;
        }
    }
}

} // namespace
