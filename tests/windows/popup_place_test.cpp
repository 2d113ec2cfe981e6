// Pop-ups on the work area: below their anchor, above it, shortened or moved
// in; the work area of the display under the anchor; child pop-ups held to
// their top-level window as well.
#include "host/display.h"
#include "tests/support/window_test_util.h"
#include "windows/popup_place.h"

namespace {

std::vector<int> Rect(const WINDOWRECT& r) { return {r.x, r.y, r.width, r.height}; }

} // namespace

TEST(PopupPlace, BelowAboveShortenedOrMovedIn)
{
    const WINDOWRECT area = {0, 30, 1000, 770}; // a panel takes the top 30 pixels
    const u32 list = POPUP_FLIP | POPUP_SHORTEN;
    const struct {
        const char* what;
        WINDOWRECT anchor;
        int width, height;
        u32 flags;
        std::vector<int> placed;
    } cases[] = {
        {"fits below", {100, 100, 40, 20}, 37, 400, list, {100, 120, 37, 400}},
        {"just fits below", {100, 380, 40, 20}, 37, 400, list, {100, 400, 37, 400}},
        {"above when not below", {100, 700, 40, 20}, 37, 400, list, {100, 300, 37, 400}},
        {"shortened below, the roomier side", {100, 300, 40, 20}, 37, 600, list, {100, 320, 37, 480}},
        {"shortened above, the roomier side", {100, 500, 40, 20}, 37, 600, list, {100, 30, 37, 470}},
        {"moved left onto the area", {980, 100, 20, 20}, 150, 100, list, {850, 120, 150, 100}},
        {"moved right onto the area", {-50, 100, 20, 20}, 150, 100, list, {0, 120, 150, 100}},
        {"an anchor below the area flips", {100, 900, 40, 20}, 37, 200, list, {100, 600, 37, 200}},
        {"an anchor above the area opens at its top", {100, -200, 40, 20}, 37, 200, list, {100, 30, 37, 200}},
        {"taller than the area, shortened to it", {100, 1000, 40, 20}, 37, 900, list, {100, 30, 37, 770}},
        {"at the pointer: moved up", {500, 780, 0, 0}, 80, 70, 0, {500, 730, 80, 70}},
        {"at the pointer: kept", {500, 400, 0, 0}, 80, 70, 0, {500, 400, 80, 70}},
        {"not shortened: moved up over its anchor", {100, 500, 40, 20}, 200, 600, POPUP_FLIP, {100, 200, 200, 600}},
        {"taller than the area, not shortened", {100, 500, 40, 20}, 80, 900, 0, {100, 30, 80, 900}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rect(Window_PlacePopup(c.anchor, c.width, c.height, area, c.flags)), c.placed) << c.what;
    // Without an area (no display known) it opens below.
    EXPECT_EQ(Rect(Window_PlacePopup({100, 700, 40, 20}, 37, 400, {}, list)), (std::vector<int>{100, 720, 37, 400}));
    // Rectangles at the limits: the result stays on the area.
    WINDOWRECT far = Window_PlacePopup({INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX}, 37, 400, area, list);
    EXPECT_EQ(Rect(far), (std::vector<int>{963, 400, 37, 400}));
}

TEST_F(WindowTest, PopupsKeepToTheWorkAreaOfTheirDisplayAndTheirWindow)
{
    static const HOSTDISPLAY displays[] = {
        {1, "", 0, 0, 1000, 800, 0, 25, 1000, 775, 0, 0, 1.0f, true},
        {2, "", 1000, -100, 500, 400, 1000, -100, 500, 380, 0, 0, 1.0f, false},
    };
    static const HOSTDISPLAY_BACKEND two = {[] { return 2; },
                                            [](int i, HOSTDISPLAY* out) {
                                                if (i < 0 || i > 1) return false;
                                                *out = displays[i];
                                                return true;
                                            }};
    HostDisplay_SetBackend(&two);
    EXPECT_EQ(Rect(Window_GetWorkAreaAt({1100, 0, 40, 20}, nullptr)), (std::vector<int>{1000, -100, 500, 380}));
    EXPECT_EQ(Rect(Window_GetWorkAreaAt({5000, 5000, 40, 20}, nullptr)), (std::vector<int>{0, 25, 1000, 775}));

    // A window hanging off the bottom of the main display, its client area
    // below a 20-pixel title and scrolled by 10: a pop-up under an anchor near
    // the screen's edge opens above it.
    WINDOW* top = Make(nullptr, 100, 600, 400, 300);
    top->clientRect = {0, 20, 400, 280};
    top->scrollY = 10;
    Window_UpdateScreenTransform(top);
    WINDOWRECT placed = Window_PlaceChildPopup(top, {150, 760, 40, 20}, 100, 80, POPUP_FLIP);
    EXPECT_EQ(Rect(placed), (std::vector<int>{50, 680 - 620 + 10, 100, 80}));
    // Not flipped: moved up to end at the work area's bottom (screen 800).
    placed = Window_PlaceChildPopup(top, {150, 760, 0, 0}, 100, 80, 0);
    EXPECT_EQ(placed.y, 720 - 620 + 10);
    // The window's own client area holds it too: its top is at screen 620.
    placed = Window_PlaceChildPopup(top, {150, 630, 0, 0}, 100, 200, 0);
    EXPECT_EQ(placed.y, 10);
    HostDisplay_SetBackend(nullptr);
}
