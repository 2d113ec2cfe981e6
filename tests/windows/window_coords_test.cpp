// Screen transforms under zoom and scroll, and the conversions built on them.
#include "host/display.h"
#include "host/oswindow.h"
#include "tests/support/window_test_util.h"

// Traced for the zoom-2 rows: the child at 10 is at 110 in screen coordinates and at 100+2*10 =
// 120 in device pixels. A scroll of 5 moves the device position by 5 (to 115) and the logical
// position by 2.5, rounded away to 3 (to 107). At zoom 0.5, a scroll of 10 is 20 logical, so the
// child at 20 lands at 100.
TEST_F(WindowTest, ScreenTransformTable)
{
    const struct {
        float zoom;
        int scrollX, scrollY, clientX, clientY;
        int childX, childY;
        float scale;
        int screenX, screenY;
        int deviceX, deviceY; // the child's origin in device pixels
    } cases[] = {
        {1.0f, 0, 0, 0, 0, 10, 10, 1.0f, 110, 60, 110, 60},  {2.0f, 0, 0, 0, 0, 10, 10, 2.0f, 110, 60, 120, 70},
        {2.0f, 5, 0, 0, 0, 10, 10, 2.0f, 107, 60, 115, 70}, // r = 2.5 rounded away = 3; device moves by 5
        {2.0f, -5, 0, 0, 0, 10, 10, 2.0f, 113, 60, 125, 70}, {1.0f, 7, 3, 4, 2, 0, 0, 1.0f, 97, 49, 97, 49},
        {0.5f, 10, 0, 0, 0, 20, 0, 0.5f, 100, 50, 100, 50}, // scroll 10 zoomed 0.5: r = 20
        {0.0f, 3, 0, 0, 0, 0, 0, 1.0f, 97, 50, 97, 50},     // a zoom that is not positive counts as 1
    };
    for (const auto& c : cases) {
        WINDOW* top = Make(nullptr, 100, 50, 400, 300);
        top->zoom = c.zoom;
        top->scrollX = c.scrollX;
        top->scrollY = c.scrollY;
        top->clientRect = {c.clientX, c.clientY, 400, 300};
        WINDOW* child = Make(top, c.childX, c.childY, 20, 20);
        Window_UpdateScreenTransform(top);
        // The top window keeps scale 1; only its children see its zoom.
        EXPECT_EQ(top->scale, 1.0f);
        EXPECT_EQ(Window_GetScreenX(top), 100);
        EXPECT_EQ(child->scale, c.scale) << c.zoom << " " << c.scrollX;
        EXPECT_EQ(Window_GetScreenX(child), c.screenX) << c.zoom << " " << c.scrollX;
        EXPECT_EQ(Window_GetScreenY(child), c.screenY);
        int dx, dy;
        Window_ClientToScreen(child, 0, 0, &dx, &dy);
        EXPECT_EQ(dx, c.deviceX) << c.zoom << " " << c.scrollX;
        EXPECT_EQ(dy, c.deviceY);
        int bx, by;
        // Converting the device point back must land on the child's origin again.
        Window_ScreenToClient(child, dx, dy, &bx, &by);
        EXPECT_EQ(bx, 0);
        EXPECT_EQ(by, 0);
        Window_Destroy(top);
    }
}

TEST_F(WindowTest, NestedZoomMultipliesScales)
{
    WINDOW* top = Make(nullptr, 0, 0, 400, 300);
    top->zoom = 2.0f;
    WINDOW* mid = Make(top, 10, 0, 100, 100);
    mid->zoom = 1.5f;
    WINDOW* leaf = Make(mid, 4, 0, 10, 10);
    Window_UpdateScreenTransform(top);
    // The leaf's scale is top's zoom times mid's, 2*1.5. Its x is mid's offset at scale 2 plus its
    // own at scale 3, 20+12 = 32, and its 10-pixel size becomes 30.
    EXPECT_EQ(leaf->scale, 3.0f);
    int x, y;
    Window_ClientToScreen(leaf, 0, 0, &x, &y);
    EXPECT_EQ(x, 2 * 10 + 3 * 4);
    WINDOWRECT r;
    Window_GetScreenRect(leaf, &r);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{32, 0, 30, 30}));
}

TEST_F(WindowTest, ConversionsRoundHalfAwayFromZeroAndCopyForDeadWindows)
{
    WINDOW* w = Make(nullptr, 0, 0, 10, 10);
    w->scale = 1.5f;
    int x, y;
    Window_ClientToScreen(w, -1, 1, &x, &y);
    EXPECT_EQ(x, -2); // -1.5
    EXPECT_EQ(y, 2);  // 1.5
    WINDOWRECT r;
    Window_GetScreenRect(w, &r);
    // The 10x10 rect at scale 1.5 becomes 15x15.
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{0, 0, 15, 15}));
    Window_Destroy(w);
    // Once the window is destroyed, conversions pass the coordinates through unchanged, and the
    // screen rect and scale fall back to empty and 1.
    Window_ClientToScreen(w, 7, 8, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    Window_ScreenToClient(w, 9, 10, &x, &y);
    EXPECT_EQ(x, 9);
    Window_GetScreenRect(w, &r);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(Window_GetScreenScale(w), 1.0f);
}

// Rectangles at the int limits give saturated coordinates, never overflow
// (UBSan stops on either); the clamps hold what comes from outside.
TEST_F(WindowTest, SetRectAtTheIntLimits)
{
    const int MAX = INT32_MAX, MIN = INT32_MIN;
    const struct {
        int x, y, width, height;
        int screenX;     // of the child, inside a parent at (100, 50) with client origin (5, 5)
        // screenRight is compared as a 64-bit sum so that the check itself cannot overflow.
        int screenRight; // its screen rect's x + width (-1: float-rounded, not compared)
    } cases[] = {
        {0, 0, 10, 10, 105, 115},
        {MAX, 0, 100, 100, MAX, MAX},
        {0, 0, MAX, 100, 105, MAX},
        {MIN, MIN, 100, 100, MIN + 105, -1},
        {MAX, MAX, MAX, MAX, MAX, MAX},
        {MIN, 0, MAX, 0, MIN + 105, -1},
        {-1000000, 0, 1000000, 1000000, -1000000 + 105, 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.width << "," << c.height);
        WINDOW* top = Make(nullptr, 100, 50, 400, 300);
        top->clientRect = {5, 5, 390, 290};
        WINDOW* child = Make(top, 0, 0, 20, 20);
        // At zoom 2 only the width's sign is checked; those rounds must simply run without
        // overflow.
        for (float zoom : {1.0f, 2.0f}) {
            top->zoom = zoom;
            Window_SetRect(child, c.x, c.y, c.width, c.height);
            Window_UpdateScreenTransform(top);
            if (zoom == 1.0f) EXPECT_EQ(Window_GetScreenX(child), c.screenX);
            WINDOWRECT r;
            Window_GetScreenRect(child, &r);
            EXPECT_GE(r.width, 0);
            if (zoom == 1.0f && c.screenRight != -1) EXPECT_EQ(i64(r.x) + r.width, i64(c.screenRight));
            int x, y;
            // The results are not checked; these calls feed extreme values through both
            // conversions.
            Window_ClientToScreen(child, c.width, c.height, &x, &y);
            Window_ScreenToClient(child, MAX, MIN, &x, &y);
            // Resets the child so the next zoom starts from an ordinary rect.
            Window_SetRect(child, 0, 0, 0, 0);
        }
        Window_Destroy(top);
    }
    // Positions clamp to plus or minus WINDOW_COORD_LIMIT; sizes clamp to between 0 and
    // WINDOW_COORD_LIMIT, and values in range pass through.
    EXPECT_EQ(Window_ClampPosition(i64(MAX) * 4), WINDOW_COORD_LIMIT);
    EXPECT_EQ(Window_ClampPosition(MIN), -WINDOW_COORD_LIMIT);
    EXPECT_EQ(Window_ClampPosition(-12), -12);
    EXPECT_EQ(Window_ClampSize(-1), 0);
    EXPECT_EQ(Window_ClampSize(MAX), WINDOW_COORD_LIMIT);
    EXPECT_EQ(Window_ClampSize(640), 640);
}

TEST_F(WindowTest, OSWindowFramesComeFromTheDisplayShowingTheWindow)
{
    // The union of the two displays spans x 0..1500 and y -100..800, which is the bounds checked
    // below.
    static const HOSTDISPLAY displays[] = {
        {1, "", 0, 0, 1000, 800, 0, 25, 1000, 775, 0, 0, 1.0f, true},
        {2, "", 1000, -100, 500, 400, 1000, -100, 500, 380, 0, 0, 2.0f, false},
    };
    static const HOSTDISPLAY_BACKEND two = {[] { return 2; },
                                            [](int i, HOSTDISPLAY* out) {
                                                // Only indices 0 and 1 exist; any other index
                                                // reports failure.
                                                if (i < 0 || i > 1) return false;
                                                *out = displays[i];
                                                return true;
                                            }};
    HostDisplay_SetBackend(&two);
    WINDOWRECT display = Window_GetDisplayBounds();
    EXPECT_EQ((std::vector<int>{display.x, display.y, display.width, display.height}),
              (std::vector<int>{0, -100, 1500, 900}));

    WINDOW* top = Make(nullptr, 0, 0, 100, 100);
    WINDOW* child = Make(top, 0, 0, 10, 10);
    EXPECT_EQ(Window_GetOSWindowFrame(child).width, 0); // no host window yet
    // The window spans x 950..1150, so most of it lies on the second display, whose frame and work
    // area are returned.
    top->osWindow = Mac_CreateOSWindow(&Gfx_Driver, "t", 950, 0, 200, 100, top);
    WINDOWRECT frame = Window_GetOSWindowFrame(child), work = Window_GetOSWindowContentRect(child);
    EXPECT_EQ((std::vector<int>{frame.x, frame.y, frame.width, frame.height}),
              (std::vector<int>{1000, -100, 500, 400}));
    EXPECT_EQ(work.height, 380);
    Mac_MoveOSWindow(&Gfx_Driver, top->osWindow, 5000, 5000); // on no display: the main one
    EXPECT_EQ(Window_GetOSWindowContentRect(child).y, 25);
    WINDOW* loose = Window_NewPlain(); // not under the root
    EXPECT_EQ(Window_GetOSWindowFrame(loose).width, 0);
    delete loose;
    // Without any display the record backend's own desktop stands in.
    static const HOSTDISPLAY_BACKEND none = {[] { return 0; }, [](int, HOSTDISPLAY*) { return false; }};
    HostDisplay_SetBackend(&none);
    EXPECT_EQ(Window_GetDisplayBounds().width, Mac_Headless.desktop.width);
    EXPECT_EQ(Window_GetOSWindowContentRect(child).y, Mac_Headless.workArea.y);
    Window_Destroy(top);
    // Restores the default backend for the tests that follow.
    HostDisplay_SetBackend(nullptr);
}
