#include <algorithm>

#include "render/resources/resource_manager.h"
#include "winsys_fixture.h"

using namespace live;

using Lines = std::vector<std::string>;

namespace {

int Painter(WINDOW* w, int width, int height)
{
    RecordingDriver_Log().push_back(std::string("paint ") + w->text.text);
    return 0;
}

int Overlay(WINDOW* w, int width, int height)
{
    RecordingDriver_Log().push_back(std::string("overlay ") + w->text.text);
    return 0;
}

// Paint and overlay lines only, in order.
Lines PaintLog()
{
    Lines out;
    for (const std::string& line : RecordingDriver_Log())
        if (line.rfind("paint ", 0) == 0 || line.rfind("overlay ", 0) == 0) out.push_back(line);
    return out;
}

} // namespace

class RenderTest : public LiveTest {
protected:
    WINDOW* Painted(WINDOW* parent, const char* name, int x, int y, int w, int h)
    {
        WINDOW* win = Make(parent, name, x, y, w, h);
        win->Redraw = Painter;
        return win;
    }

    // One frame that paints everything pending, then a clean log.
    void Settle()
    {
        Window_RenderFrame(0);
        RecordingDriver_Clear();
    }
};

TEST_F(RenderTest, NothingDirtyDrawsNothingWhileTimersRun)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    Painted(top, "A", 0, 0, 100, 100);
    Settle();
    u32 presents = top->osWindow->presentCount;
    Window_SetTimer(top, 10, 0);
    AdvanceMs(11);
    Window_RenderFrame(0);
    EXPECT_TRUE(RecordingDriver_Log().empty());
    EXPECT_EQ(top->osWindow->presentCount, presents);
    EXPECT_EQ(Only({"TIMER"}), Lines{"TIMER T"});
}

TEST_F(RenderTest, FirstFramePaintsInPaintersOrderAndPresents)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* a = Painted(top, "A", 0, 0, 100, 100);
    Painted(a, "A1", 10, 10, 10, 10);
    Painted(top, "B", 150, 0, 100, 100);
    Window_SetOverlayPainter(a, Overlay);
    Window_RenderFrame(0);
    EXPECT_EQ(PaintLog(), (Lines{"paint T", "paint A", "paint A1", "overlay A", "paint B"}));
    EXPECT_EQ(top->osWindow->presentCount, 1u);
    EXPECT_EQ(top->osWindow->presentRectCount, 0); // all of it was repainted
    EXPECT_EQ(top->flags & WINDOW_DIRTY, 0u);
    EXPECT_FALSE(top->dirtyValid);
}

// A dirty window under an opaque sibling that overlaps it: what lies below
// it inside the pending rectangle is painted first, the sibling above is
// painted again after it; one that does not overlap is left alone.
TEST_F(RenderTest, OverlappingLaterSiblingRepaintsOnTop)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* a = Painted(top, "A", 0, 0, 100, 100);
    Painted(top, "B", 50, 50, 100, 100);
    Painted(top, "C", 200, 200, 50, 50);
    Settle();
    Window_Invalidate(a);
    Window_RenderFrame(0);
    EXPECT_EQ(PaintLog(), (Lines{"paint T", "paint A", "paint B"}));
    // What was not repainted goes to the host: the top-level window less A's area.
    EXPECT_EQ(top->osWindow->presentRectCount, 2);
}

TEST_F(RenderTest, WindowOutsideTheClipKeepsItsDirtyFlag)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* x = Painted(top, "X", 0, 0, 10, 10);
    WINDOW* y = Painted(top, "Y", 100, 100, 10, 10);
    Settle();
    Window_Invalidate(x); // the pending rectangle covers X only
    y->flags |= WINDOW_DIRTY;
    Window_RenderFrame(0);
    EXPECT_EQ(PaintLog(), (Lines{"paint T", "paint X"}));
    EXPECT_TRUE(y->flags & WINDOW_DIRTY);
    RecordingDriver_Clear();
    Window_RenderFrame(1); // forced: everything, whatever the pending rectangle
    EXPECT_EQ(PaintLog(), (Lines{"paint T", "paint X", "paint Y"}));
}

// A window marked without a pending rectangle (a lost layer texture does
// that): the partial frame paints what lies in the dirty windows' bounds, from
// the top-level window up, and a top-level window with nothing dirty is
// neither painted nor presented.
TEST_F(RenderTest, PartialFrameWithoutPendingRectPaintsTheDirtyBounds)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* a = Painted(top, "A", 0, 0, 100, 100);
    Painted(top, "B", 150, 150, 50, 50);
    Settle();
    a->flags |= WINDOW_DIRTY;
    Window_Globals.repaint = 1;
    Window_RenderFrame(0);
    EXPECT_EQ(PaintLog(), (Lines{"paint T", "paint A"}));
    EXPECT_EQ(top->osWindow->presentRectCount, 2); // all but A's area was kept
    RecordingDriver_Clear();
    u32 presents = top->osWindow->presentCount;
    Window_Globals.repaint = 1;
    Window_RenderFrame(0);
    EXPECT_TRUE(PaintLog().empty());
    EXPECT_EQ(top->osWindow->presentCount, presents);
}

TEST_F(RenderTest, DrawingStateFollowsEachWindow)
{
    WINDOW* top = Painted(nullptr, "T", 100, 50, 300, 300);
    WINDOW* child = Make(top, "C", 20, 30, 100, 100);
    GFXCONTEXT seen = {};
    static GFXCONTEXT* out;
    out = &seen;
    child->Redraw = [](WINDOW*, int, int) {
        *out = Gfx_Driver.context;
        return 0;
    };
    Window_RenderFrame(0);
    EXPECT_EQ(seen.originX, 120); // the window's screen position
    EXPECT_EQ(seen.originY, 80);
    EXPECT_FLOAT_EQ(seen.viewOffsetX, -100.0f); // drawn relative to its top-level window
    EXPECT_FLOAT_EQ(seen.viewOffsetY, -50.0f);
    EXPECT_EQ(seen.clip.x, 120);
    EXPECT_EQ(seen.clip.width, 100);
    EXPECT_EQ(seen.surfaceWidth, 300);
}

TEST_F(RenderTest, PaintProcedureDestroyingWindowsEndsOnlyItsBranch)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* a = Make(top, "A", 0, 0, 100, 100);
    Painted(a, "A1", 0, 0, 10, 10);
    Painted(top, "B", 150, 0, 100, 100);
    a->Redraw = [](WINDOW* w, int, int) {
        Window_Destroy(w);
        return 0;
    };
    Window_RenderFrame(0);
    EXPECT_FALSE(Window_IsWindow(a));
    EXPECT_EQ(PaintLog(), (Lines{"paint T", "paint B"}));
    EXPECT_EQ(top->osWindow->presentCount, 1u);
}

TEST_F(RenderTest, MinimisedOrHiddenWindowsAreNotRendered)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* other = Painted(nullptr, "O", 400, 0, 300, 300);
    Mac_MinimizeOSWindow(&Gfx_Driver, top->osWindow);
    Window_Show(other, 0, 0);
    Window_RenderFrame(1);
    EXPECT_TRUE(PaintLog().empty());
    EXPECT_EQ(top->osWindow->presentCount, 0u);
    EXPECT_EQ(other->osWindow->presentCount, 0u);
}

TEST_F(RenderTest, RenderOSWindowPresentsEvenWithNothingDirty)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    Settle();
    u32 presents = top->osWindow->presentCount;
    Window_RenderOSWindow(top);
    EXPECT_TRUE(PaintLog().empty());
    EXPECT_EQ(top->osWindow->presentCount, presents + 1);
    EXPECT_EQ(top->osWindow->presentRectCount, 1);
}

TEST_F(RenderTest, FrameStatisticsOverlay)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 600, 600);
    Window_SetFrameStats(1);
    AdvanceMs(20);
    Window_RenderFrame(0);
    Window_SetFrameStats(0);
    Lines boxes;
    int glyphRuns = 0;
    for (const std::string& line : RecordingDriver_Log()) {
        if (line.rfind("FillRect(400,", 0) == 0) boxes.push_back(line);
        glyphRuns += line.rfind("DrawGlyphRun", 0) == 0;
    }
    EXPECT_EQ(boxes, (Lines{"FillRect(400,400,95,20,0x000000)", "FillRect(400,415,95,20,0x000000)",
                            "FillRect(400,430,95,20,0x000000)", "FillRect(400,445,95,20,0x000000)"}));
    EXPECT_EQ(glyphRuns, 8);                       // shadow and text of four lines
    EXPECT_EQ(top->osWindow->presentRectCount, 0); // the overlay's box was never part of the region
}

TEST_F(RenderTest, EnumVisibleRectsSkipsCoveredParts)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* w = Painted(top, "W", 0, 0, 100, 100);
    Painted(w, "left", 0, 0, 50, 100); // opaque child over the left half
    WINDOW* glass = Painted(w, "glass", 50, 0, 50, 50);
    Window_SetTransparent(glass, 1);
    Painted(top, "above", 50, 50, 100, 100); // a later sibling over the lower right quarter
    static Lines scissors;
    scissors.clear();
    Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    Gfx_Driver.context.clip = {0, 0, 1000, 1000};
    Window_EnumVisibleRects(w, [](WINDOW*, int width, int height) {
        const GFXRECT& s = Gfx_Driver.context.scissor;
        scissors.push_back(std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.width) + "," +
                           std::to_string(s.height));
        return 0;
    });
    EXPECT_EQ(scissors, Lines{"50,0,50,50"});
}

namespace {
int g_texture;
void MakeTarget(BITMAP* b)
{
    RecordingDriver_Log().push_back("target " + std::to_string(b->width) + "x" + std::to_string(b->height) + " shift " +
                                    std::to_string(b->scaleShift));
    b->texture = &g_texture;
}
} // namespace

TEST_F(RenderTest, ZoomLayersRenderOnceAndRespectSizeLimits)
{
    Gfx_Driver.CreateRenderTarget = MakeTarget;
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    WINDOW* top = Painted(nullptr, "T", 0, 0, 600, 600);
    WINDOW* zoomed = Painted(top, "Z", 0, 0, 200, 200);
    Painted(zoomed, "inside", 0, 0, 20, 20);
    Window_SetScale(zoomed, 2.0f);
    Window_SetLayer(zoomed, 1, 100, 100);
    Window_RenderFrame(0);
    Lines expected = {"target 200x200 shift 1", "paint inside"};
    Lines got;
    for (const std::string& l : RecordingDriver_Log())
        if (l.rfind("target", 0) == 0 || l == "paint inside" || l.rfind("DrawBitmapScaled", 0) == 0)
            got.push_back(l.rfind("DrawBitmapScaled", 0) == 0 ? "scaled" : l);
    // Rendered into the layer, then the layer is shown (the next frame
    // shows it again after the layer marked its window dirty).
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1], expected[1]);
    EXPECT_EQ(zoomed->layerScaleLevel, 1);
    RecordingDriver_Clear();
    Window_RenderFrame(0);
    Window_RenderFrame(0);
    for (const std::string& l : RecordingDriver_Log()) EXPECT_NE(l, "paint inside"); // the layer is reused

    WINDOW* huge = Painted(top, "H", 300, 0, 100, 100);
    Window_SetScale(huge, 2.0f);
    Window_SetLayer(huge, 1, 40000, 40000);
    RecordingDriver_Clear();
    Window_RenderFrame(1);
    for (const std::string& l : RecordingDriver_Log()) EXPECT_EQ(l.rfind("target", 0), std::string::npos) << l;
    EXPECT_EQ(huge->layer, nullptr);
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
}

TEST(RegionSubtract, Cases)
{
    struct CASE {
        const char* what;
        std::vector<GFXRECT> region;
        int capacity;
        GFXRECT cut;
        int count; // afterwards
        i64 area;  // covered afterwards
    } cases[] = {
        {"covered completely", {{10, 10, 20, 20}}, 8, {0, 0, 100, 100}, 0, 0},
        {"hole in the middle", {{0, 0, 30, 30}}, 8, {10, 10, 10, 10}, 4, 800},
        {"apart", {{0, 0, 10, 10}}, 8, {20, 20, 5, 5}, 1, 100},
        {"edges touch only", {{0, 0, 10, 10}}, 8, {10, 0, 10, 10}, 1, 100},
        {"corner", {{0, 0, 10, 10}}, 8, {5, 5, 10, 10}, 2, 75},
        {"pieces beyond the capacity are dropped", {{0, 0, 30, 30}}, 3, {10, 10, 10, 10}, 3, 500},
        {"a full region takes no cut", {{0, 0, 10, 10}, {20, 0, 10, 10}}, 2, {0, 0, 5, 5}, 2, 200},
        {"every overlapped rectangle is cut", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 16, {5, 0, 10, 10}, 2, 100},
        {"empty region", {}, 8, {0, 0, 5, 5}, 0, 0},
    };
    for (const CASE& c : cases) {
        std::vector<GFXRECT> r = c.region;
        r.resize(std::max<size_t>(r.size(), size_t(c.capacity)));
        int n = Region_Subtract(r.data(), int(c.region.size()), c.capacity, c.cut);
        EXPECT_EQ(n, c.count) << c.what;
        bool full = int(c.region.size()) >= c.capacity;
        i64 area = 0;
        for (int i = 0; i < n; i++) {
            const GFXRECT& p = r[i];
            area += i64(p.width) * p.height;
            bool overlaps = p.x < c.cut.x + c.cut.width && c.cut.x < p.x + p.width && p.y < c.cut.y + c.cut.height &&
                            c.cut.y < p.y + p.height;
            if (!full) {
                EXPECT_FALSE(overlaps) << c.what;
            }
        }
        EXPECT_EQ(area, c.area) << c.what;
    }
}

// Moves mark every sibling once per frame; after the frame has painted them
// the next move marks them again.
TEST_F(RenderTest, MovesMarkTheSiblingsAgainAfterEachFrame)
{
    WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
    WINDOW* a = Painted(top, "A", 0, 0, 50, 50);
    WINDOW* b = Painted(top, "B", 100, 100, 50, 50);
    WINDOW* c = Painted(top, "C", 200, 0, 50, 50);
    Settle();
    for (int frame = 0; frame < 3; frame++) {
        ASSERT_FALSE(b->flags & WINDOW_DIRTY);
        Window_Move(a, 10 + frame, 10, 1);
        Window_Move(c, 210 + frame, 0, 1);
        EXPECT_TRUE(b->flags & WINDOW_DIRTY);
        EXPECT_TRUE(a->flags & WINDOW_DIRTY);
        EXPECT_TRUE(c->flags & WINDOW_DIRTY);
        Window_RenderFrame(0);
        EXPECT_NE(std::find(RecordingDriver_Log().begin(), RecordingDriver_Log().end(), "paint B"),
                  RecordingDriver_Log().end());
        RecordingDriver_Clear();
    }
}

// Whatever the mode, a frame clears what it repaints before painting it: the
// host's buffer still holds the last frame, and a window painted
// translucently over it would grow brighter with every frame. With full
// redraws (mode 0) a change inside marks the top-level window, which is then
// cleared and painted whole.
TEST_F(RenderTest, WhatAFrameRepaintsIsClearedFirstInEitherMode)
{
    struct CASE {
        u32 mode;
        const char* clear;
    } cases[] = {{1, "ClearRect(0,0,100,100,0x000000)"}, {0, "ClearRect(0,0,1920,1080,0x000000)"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        Window_SetInvalidateMode(c.mode);
        WINDOW* top = Painted(nullptr, "T", 0, 0, 300, 300);
        WINDOW* a = Painted(top, "A", 0, 0, 100, 100);
        Settle();
        Window_Invalidate(a);
        Window_RenderFrame(0);
        const auto& log = RecordingDriver_Log();
        auto clear = std::find(log.begin(), log.end(), std::string(c.clear));
        auto paint = std::find(log.begin(), log.end(), std::string("paint T"));
        EXPECT_NE(clear, log.end()) << ::testing::PrintToString(log);
        EXPECT_LT(clear, paint);
        Window_Destroy(top);
        Window_SetInvalidateMode(1);
    }
}
