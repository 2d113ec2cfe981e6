// Dirty marking (flags, pending rectangles, stale layers) and the background fill.
#include "tests/support/window_test_util.h"

namespace {
void ClearDirt(WINDOW* w)
{
    w->flags &= ~WINDOW_DIRTY;
    w->dirtyValid = 0;
    w->layerStale = 0;
    for (WINDOW* c = w->first; c; c = c->next) ClearDirt(c);
}

bool Dirty(WINDOW* w) { return (w->flags & WINDOW_DIRTY) != 0; }
} // namespace

TEST_F(WindowTest, DirtClimbsByInvalidationMode)
{
    WINDOW* top = Make(nullptr, 0, 0, 100, 100);
    WINDOW* mid = Make(top, 0, 0, 50, 50);
    WINDOW* leaf = Make(mid, 0, 0, 10, 10);
    const struct {
        u32 mode;
        bool leafTransparent, midTransparent;
        bool top, mid, leaf;
    } cases[] = {
        {1, false, false, false, false, true}, // an opaque window repaints alone
        {0, false, false, true, true, true},   // every visible ancestor
        {1, true, false, false, true, true},   // a transparent window drags its parent
        {1, true, true, true, true, true},     // ... up to the first opaque ancestor
        {7, false, false, true, true, true},   // any mode but 1 climbs
    };
    for (const auto& c : cases) {
        ClearDirt(root);
        root->flags &= ~WINDOW_DIRTY;
        Window_SetInvalidateMode(c.mode);
        leaf->flags = (leaf->flags & ~WINDOW_TRANSPARENT) | (c.leafTransparent ? u32(WINDOW_TRANSPARENT) : 0u);
        mid->flags = (mid->flags & ~WINDOW_TRANSPARENT) | (c.midTransparent ? u32(WINDOW_TRANSPARENT) : 0u);
        Window_Globals.repaint = 0;
        Window_Invalidate(leaf);
        EXPECT_EQ(Dirty(leaf), c.leaf) << c.mode;
        EXPECT_EQ(Dirty(mid), c.mid) << c.mode << c.leafTransparent;
        EXPECT_EQ(Dirty(top), c.top) << c.mode << c.leafTransparent << c.midTransparent;
        EXPECT_EQ(Window_Globals.repaint, 1);
    }
}

TEST_F(WindowTest, MarkingADirtyWindowOnlyRaisesTheRepaintFlag)
{
    Window_SetInvalidateMode(0);
    WINDOW* top = Make(nullptr, 0, 0, 100, 100);
    WINDOW* leaf = Make(top, 0, 0, 10, 10);
    ClearDirt(root);
    leaf->flags |= WINDOW_DIRTY;
    Window_Globals.repaint = 0;
    Window_MarkDirty(leaf, 1);
    EXPECT_EQ(Window_Globals.repaint, 1);
    EXPECT_FALSE(Dirty(top)); // the climb stops at the window already dirty
}

TEST_F(WindowTest, PendingRectanglesUniteOnTheTopLevelWindow)
{
    WINDOW* top = Make(nullptr, 200, 100, 300, 300);
    WINDOW* a = Make(top, 0, 0, 10, 10);
    WINDOW* b = Make(top, 50, 50, 10, 10);
    ClearDirt(root);
    Window_MarkDirty(a, 1);
    Window_MarkDirty(b, 1);
    EXPECT_EQ(top->dirtyValid, 1);
    const WINDOWRECT& d = top->dirtyRect;
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height}), (std::vector<int>{0, 0, 60, 60}));

    // A zoomed parent marks in device pixels.
    ClearDirt(root);
    top->zoom = 2.0f;
    Window_UpdateScreenTransform(top);
    Window_MarkDirty(b, 1);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height}), (std::vector<int>{100, 100, 20, 20}));

    // Marking the root itself marks no rectangle.
    Window_MarkDirty(root, 1);
    EXPECT_EQ(root->dirtyValid, 0);
}

TEST_F(WindowTest, HiddenWindowsStillMarkTheirAncestorsLayersStale)
{
    WINDOW* top = Make(nullptr, 0, 0, 100, 100);
    WINDOW* zoomed = Make(top, 0, 0, 50, 50);
    WINDOW* leaf = Make(zoomed, 0, 0, 10, 10);
    zoomed->layerOn = 1;
    top->layerOn = 1;
    ClearDirt(root);
    leaf->flags &= ~WINDOW_VISIBLE;
    Window_Globals.repaint = 0;
    Window_MarkDirty(leaf, 1);
    EXPECT_FALSE(Dirty(leaf));
    EXPECT_EQ(top->dirtyValid, 0);
    EXPECT_EQ(Window_Globals.repaint, 0);
    EXPECT_EQ(zoomed->layerStale, 1);
    EXPECT_EQ(top->layerStale, 1);

    // Without layer marking the window's own layer stays as it is.
    ClearDirt(root);
    Window_MarkDirty(zoomed, 0);
    EXPECT_EQ(zoomed->layerStale, 0);
    EXPECT_EQ(top->layerStale, 1);
}

TEST_F(WindowTest, FillSkipsOpaqueChildrenAndWindowsAbove)
{
    WINDOW* top = Make(nullptr, 0, 0, 100, 100);
    WINDOW* w = Make(top, 10, 10, 60, 60);
    WINDOW* child = Make(w, 20, 20, 20, 20);
    WINDOW* above = Make(top, 50, 0, 50, 100); // covers w's right part
    RecordingDriver_Clear();
    Window_FillRect(w, 0, 0, 60, 60, 0x515151);
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{
                                         "FillRect(0,20,20,20,0x515151)",
                                         "FillRect(0,40,40,20,0x515151)",
                                         "FillRect(0,0,40,20,0x515151)",
                                     }));

    // Transparent or hidden windows hide nothing.
    child->flags |= WINDOW_TRANSPARENT;
    above->flags &= ~WINDOW_VISIBLE;
    RecordingDriver_Clear();
    Window_FillRect(w, 0, 0, 60, 60, 0x515151);
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{"FillRect(0,0,60,60,0x515151)"}));

    // A child covering the whole client area leaves nothing inside it.
    child->flags &= ~WINDOW_TRANSPARENT;
    child->rect = {-5, -5, 100, 100};
    Window_UpdateScreenTransform(child);
    RecordingDriver_Clear();
    Window_FillRect(w, 0, 0, 60, 60, 0);
    EXPECT_TRUE(RecordingDriver_Log().empty());

    // Windows above the window whose layer is being painted do not count.
    child->flags |= WINDOW_TRANSPARENT;
    above->flags |= WINDOW_VISIBLE;
    Window_Globals.layerWindow = w;
    RecordingDriver_Clear();
    Window_FillRect(w, 0, 0, 60, 60, 0);
    EXPECT_EQ(RecordingDriver_Log().size(), 1u);
    Window_Globals.layerWindow = nullptr;
}

TEST_F(WindowTest, FillConvertsWindowsAboveThroughTheZoomedTransform)
{
    // Under a zoomed parent the windows carry a screen offset; a window above
    // must be taken back through it, or its cut lands beside the right place.
    WINDOW* top = Make(nullptr, 100, 0, 200, 200);
    top->zoom = 2.0f;
    WINDOW* w = Make(top, 10, 10, 40, 40);
    Make(top, 30, 10, 20, 40); // above w, over its right half
    Window_UpdateScreenTransform(top);
    ASSERT_NE(w->screenOffsetX, 0.0f);
    RecordingDriver_Clear();
    Window_FillRect(w, 0, 0, 40, 40, 0);
    EXPECT_EQ(RecordingDriver_Log(), (std::vector<std::string>{"FillRect(0,0,20,40,0x000000)"}));
}

TEST_F(WindowTest, FillRegionNeverHoldsMoreThan1024Rectangles)
{
    WINDOW* w = Make(nullptr, 0, 0, 4000, 10);
    for (int i = 0; i < 2000; i++) Make(w, 2 * i, 0, 1, 5); // each cut splits one strip into more
    RecordingDriver_Clear();
    Window_FillRect(w, 0, 0, 4000, 10, 0);
    EXPECT_LE(RecordingDriver_Log().size(), 1024u);
    EXPECT_GT(RecordingDriver_Log().size(), 1000u);
}

TEST(Region, SubtractSplitsOverlappedRectangles)
{
    WINDOWRECT r[8] = {{0, 0, 30, 30}};
    int n = Region_Subtract(r, 1, 8, {10, 10, 10, 10});
    ASSERT_EQ(n, 4);
    int area = 0;
    for (int i = 0; i < n; i++) area += r[i].width * r[i].height;
    EXPECT_EQ(area, 900 - 100);
    n = Region_Subtract(r, n, 8, {-5, -5, 100, 100}); // covers everything
    EXPECT_EQ(n, 0);
    WINDOWRECT full[2] = {{0, 0, 10, 10}, {20, 0, 10, 10}};
    EXPECT_EQ(Region_Subtract(full, 2, 2, {0, 0, 5, 5}), 2); // a full region takes no more cuts
    EXPECT_EQ(full[0].width, 10);
}
