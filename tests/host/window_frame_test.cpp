/*
 * Checks the host window-frame code against a fake display backend and a temporary preferences
 * folder. It covers where the first window opens (from a saved "WindowV2" value or the main
 * display), how a window is kept on the desktop, how its frame is saved relative to its display,
 * and which window's geometry and backing scale count. It also covers the desktop union, which
 * edges a press grabs, and how sizing moves them. Before each test the fixture installs two
 * displays: a 1440x900 main one whose visible frame starts 25 pixels down, and a 1920x1080 one to
 * its right. After each test it removes the backend, the minimum-size query and the folder. Tests
 * edit g_displays to change what the host reports.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "host/display.h"
#include "host/oswindow.h"
#include "host/prefs.h"
#include "host/window_frame.h"

namespace {

// Displays the tests set up: frame and visible frame per entry.
std::vector<HOSTDISPLAY> g_displays;

// Both fake calls read g_displays at the moment of the call, so a test that edits or clears the
// vector changes what the host code sees on its next query without installing the backend again.
int FakeCount() { return int(g_displays.size()); }
// Returns false for any index outside the vector; with g_displays cleared, every index fails.
bool FakeGet(int i, HOSTDISPLAY* out)
{
    if (i < 0 || i >= int(g_displays.size())) return false;
    *out = g_displays[size_t(i)];
    return true;
}
// Lives at namespace scope, so the pointer handed to HostDisplay_SetBackend stays valid for as
// long as any test uses it.
const HOSTDISPLAY_BACKEND FAKE = {FakeCount, FakeGet};

// Builds a display from its full frame and its visible frame; only id 1 is marked main, and the
// scale starts at 1 for tests that do not set their own.
HOSTDISPLAY Display(u32 id, const char* uuid, GFXRECT frame, GFXRECT visible)
{
    HOSTDISPLAY d = {};
    d.id = id;
    // The zero-initialised struct plus copying at most size-1 bytes leaves the last byte of uuid
    // as NUL, even for a long identifier.
    strncpy(d.uuid, uuid, sizeof d.uuid - 1);
    d.x = frame.x, d.y = frame.y, d.width = frame.width, d.height = frame.height;
    d.visibleX = visible.x, d.visibleY = visible.y, d.visibleWidth = visible.width, d.visibleHeight = visible.height;
    d.scale = 1;
    d.main = id == 1;
    return d;
}

// Minimum size the fake query reports; it is zero except while
// KeepOnScreenLeavesSixtyTwoPixelsInside runs, which resets it at its end.
int g_minW, g_minH;
void MinimumSize(WINDOW*, int* w, int* h)
{
    *w = g_minW;
    *h = g_minH;
}

class WindowFrame : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        // mkdtemp replaces the trailing X's in place, so name must be a writable array, and a null
        // return means no folder was made.
        char name[] = "/tmp/tavik-frame-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        // Preferences go to this fresh folder, so each test starts with no saved WindowV2 value.
        Prefs_UseFolder(folder.c_str(), "frame");
        // Main: the visible frame starts at y 25 and is 875 high (900 - 25). Side: the visible
        // frame equals the full frame. Most expected numbers below derive from these two.
        g_displays = {Display(1, "Main 0,0 1440x900", {0, 0, 1440, 900}, {0, 25, 1440, 875}),
                      Display(2, "Side 1440,0 1920x1080", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080})};
        HostDisplay_SetBackend(&FAKE);
        HostWindow_SetMinimumSizeQuery(MinimumSize);
    }
    void TearDown() override
    {
        // Unhooking the fakes keeps later suites from reaching this fixture's displays and
        // minimum-size function.
        HostDisplay_SetBackend(nullptr);
        HostWindow_SetMinimumSizeQuery(nullptr);
        std::filesystem::remove_all(folder);
    }
};

// Builds a stored WINDOWFRAME whose x and y are relative to the display named by uuid, as
// SaveStoresTheFrameRelativeToItsDisplay shows.
WINDOWFRAME Saved(const char* uuid, i32 x, i32 y, i32 w, i32 h)
{
    WINDOWFRAME f = {};
    strncpy(f.uuid, uuid, sizeof f.uuid - 1);
    f.x = x, f.y = y, f.width = w, f.height = h;
    return f;
}

} // namespace

TEST_F(WindowFrame, InitialFramesFollowTheSavedValueOrTheMainDisplay)
{
    // Worked numbers: with no preferred size, the frame is the main visible frame inset by 16 (16,
    // 25+16, 1440-32, 875-32). Centring 800x500 gives x (1440-800)/2 = 320 and y 25 + 375/2 = 212
    // after truncation. A saved 100,50 on the side display lands at 1440+100 = 1540. For a gone
    // display, the same offset is applied to the main visible frame, giving y 25+50 = 75.
    struct {
        const char* what;
        bool save;
        WINDOWFRAME saved;
        int pw, ph, mw, mh;
        GFXRECT want;
        int wantMinW, wantMinH;
    } cases[] = {
        {"no value, no preferred size", false, {}, 0, 0, 600, 360, {16, 41, 1408, 843}, 600, 360},
        {"preferred size centred", false, {}, 800, 500, 600, 360, {320, 212, 800, 500}, 600, 360},
        {"preferred size larger than the display", false, {}, 3000, 2000, 600, 360, {0, 25, 1440, 875}, 600, 360},
        {"saved on the side display",
         true,
         Saved("Side 1440,0 1920x1080", 100, 50, 800, 600),
         0,
         0,
         600,
         360,
         {1540, 50, 800, 600},
         600,
         360},
        {"saved larger than its display",
         true,
         Saved("Side 1440,0 1920x1080", -50, -50, 5000, 4000),
         0,
         0,
         600,
         360,
         {1440, 0, 1920, 1080},
         600,
         360},
        {"gone display falls back to the main one",
         true,
         Saved("Gone", 100, 50, 800, 600),
         0,
         0,
         600,
         360,
         {100, 75, 800, 600},
         600,
         360},
        {"minimum cut to the visible frame", false, {}, 0, 0, 3000, 2000, {0, 25, 1440, 875}, 1440, 875},
        {"saved value of zero width is not used",
         true,
         Saved("Side 1440,0 1920x1080", 1, 1, 0, 10),
         800,
         500,
         600,
         360,
         {320, 212, 800, 500},
         600,
         360},
        // Stored i32 extremes must not overflow the sums.
        {"extreme saved values",
         true,
         Saved("Main 0,0 1440x900", INT_MAX, INT_MIN, INT_MAX, INT_MAX),
         0,
         0,
         600,
         360,
         {0, 25, 1440, 875},
         600,
         360},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round so a value saved by an earlier case cannot reach a case whose save is
        // false.
        Mac_ClearPreferences();
        if (c.save) Mac_WritePrefData("WindowV2", &c.saved, sizeof c.saved);
        WINDOWLAYOUT out;
        // Every case expects success, the INT_MAX width cap and zero flags, so only the frame and
        // the minimum vary.
        ASSERT_TRUE(Mac_GetInitialWindowFrame(&out, c.pw, c.ph, c.mw, c.mh));
        EXPECT_EQ(out.x, c.want.x);
        EXPECT_EQ(out.y, c.want.y);
        EXPECT_EQ(out.width, c.want.width);
        EXPECT_EQ(out.height, c.want.height);
        EXPECT_EQ(out.minWidth, c.wantMinW);
        EXPECT_EQ(out.minHeight, c.wantMinH);
        EXPECT_EQ(out.maxWidth, INT_MAX);
        EXPECT_EQ(out.flags, 0u);
    }
}

TEST_F(WindowFrame, RefusesBadRequestsAndMissingDisplays)
{
    WINDOWLAYOUT out;
    // A null output and a zero minimum width are both refused.
    EXPECT_FALSE(Mac_GetInitialWindowFrame(nullptr, 0, 0, 600, 360));
    EXPECT_FALSE(Mac_GetInitialWindowFrame(&out, 0, 0, 0, 360));
    EXPECT_FALSE(Mac_GetInitialWindowFrame(&out, 500, 500, 600, 360)); // preferred below minimum
    // A host that lists an id twice ends the walk all the same.
    g_displays[1].id = g_displays[0].id;
    WINDOWFRAME f = Saved("Nowhere", 10, 10, 700, 400);
    // WindowFrame_Initial takes the raw stored bytes and their size. "Nowhere" matches no display,
    // so the main visible frame is used and y becomes 25 + 10 = 35.
    ASSERT_TRUE(WindowFrame_Initial(&f, sizeof f, &out, 0, 0, 600, 360));
    EXPECT_EQ(out.y, 35);
    g_displays.clear();
    // With no display at all there is nowhere to place the window, so the call fails.
    EXPECT_FALSE(Mac_GetInitialWindowFrame(&out, 0, 0, 600, 360));
}

TEST_F(WindowFrame, UntrustedValuesAreReadSafely)
{
    WINDOWLAYOUT out;
    // 527 bytes: not a WINDOWFRAME.
    std::vector<u8> shortValue(527, 0);
    // The 527-byte value is refused on its size alone, so the preferred 800x500 is centred
    // instead.
    ASSERT_TRUE(WindowFrame_Initial(shortValue.data(), shortValue.size(), &out, 800, 500, 600, 360));
    EXPECT_EQ(out.x, 320); // centred on the main display: the value was refused
    // An identifier without a NUL within its 512 bytes is ended there.
    WINDOWFRAME f;
    // With uuid filled with 'S', the identifier matches no display, so the frame falls back to the
    // main display: x 0+10, y 25+10.
    memset(f.uuid, 'S', sizeof f.uuid);
    f.x = 10, f.y = 10, f.width = 700, f.height = 400;
    ASSERT_TRUE(WindowFrame_Initial(&f, sizeof f, &out, 0, 0, 600, 360));
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 35);
}

TEST_F(WindowFrame, KeepOnScreenLeavesSixtyTwoPixelsInside)
{
    // The fake query returns these for the window, as the last case's height raised to 360 shows.
    g_minW = 600, g_minH = 360;
    WINDOW* owner = reinterpret_cast<WINDOW*>(&g_minW); // only its presence matters here
    // The first window created becomes the main window.
    OSWindow* w = Mac_CreateOSWindow(nullptr, "main", 0, 0, 800, 600, owner);
    ASSERT_EQ(Mac_GetMainOSWindow(), w);
    // Worked cases against a desktop 0..3360 wide. x 3350 becomes 3360-62 = 3298. x -790 becomes
    // -738, leaving -738+800 = 62 columns. y -300 is raised to the visible top, 25. y 880 becomes
    // 838, leaving 62 rows above the main display's bottom at 900. A 2000-wide window is cut to
    // the main display's 1440, and its height 100 is raised to the minimum 360.
    struct {
        GFXRECT from, want;
    } cases[] = {
        {{3350, 100, 800, 600}, {1440 + 1920 - 62, 100, 800, 600}}, // almost off the right edge
        {{1400, 100, 800, 600}, {1400, 100, 800, 600}},
        {{-790, 100, 800, 600}, {-738, 100, 800, 600}},    // almost off the left edge
        {{100, -300, 800, 600}, {100, 25, 800, 600}},      // above the visible frame
        {{100, 880, 800, 600}, {100, 900 - 62, 800, 600}}, // below: 62 pixels stay
        {{10, 30, 2000, 100}, {10, 30, 1440, 360}},        // too wide, below the minimum height
    };
    for (auto& c : cases) {
        // The fields are set directly to give each starting frame; the call then adjusts them in
        // place.
        w->x = c.from.x, w->y = c.from.y, w->width = c.from.width, w->height = c.from.height;
        Mac_KeepOSWindowOnScreen(w);
        EXPECT_EQ(w->x, c.want.x) << c.from.x << "," << c.from.y;
        EXPECT_EQ(w->y, c.want.y) << c.from.x << "," << c.from.y;
        EXPECT_EQ(w->width, c.want.width);
        EXPECT_EQ(w->height, c.want.height);
    }
    Mac_DestroyOSWindow(nullptr, w);
    // Reset so windows in later tests see no minimum.
    g_minW = g_minH = 0;
}

TEST_F(WindowFrame, SaveStoresTheFrameRelativeToItsDisplay)
{
    // Created at 1600,100, which lies on the side display starting at x 1440.
    OSWindow* w = Mac_CreateOSWindow(nullptr, "main", 1600, 100, 800, 600, nullptr);
    Mac_SaveWindowFrame(w);
    WINDOWFRAME f;
    ASSERT_EQ(Mac_ReadPrefData("WindowV2", &f, sizeof f), 1);
    EXPECT_STREQ(f.uuid, "Side 1440,0 1920x1080");
    // Stored relative to the side display: 1600 - 1440 = 160.
    EXPECT_EQ(f.x, 160);
    EXPECT_EQ(f.y, 100);
    EXPECT_EQ(f.width, 800);
    EXPECT_EQ(f.height, 600);
    WINDOWLAYOUT out;
    // Reading the value back adds the side display's origin again, giving 1600.
    ASSERT_TRUE(Mac_GetInitialWindowFrame(&out, 0, 0, 600, 360));
    EXPECT_EQ(out.x, 1600);
    EXPECT_EQ(out.y, 100);
    // Nothing is saved without a display.
    Mac_ClearPreferences();
    g_displays.clear();
    Mac_SaveWindowFrame(w);
    // 0 shows that no WindowV2 value exists after the clear.
    EXPECT_EQ(Mac_ReadPrefData("WindowV2", &f, sizeof f), 0);
    Mac_DestroyOSWindow(nullptr, w);
}

TEST_F(WindowFrame, OnlyTheMainWindowsGeometryIsReported)
{
    // Created first, so it is the main window.
    OSWindow* main = Mac_CreateOSWindow(nullptr, "main", 10, 20, 800, 600, nullptr);
    OSWindow* second = Mac_CreateOSWindow(nullptr, "second", 0, 0, 300, 200, nullptr);
    GFXRECT r;
    // Only second's x is changed, so r.x shows that second's geometry is written into r even
    // though false is returned.
    second->x = 5;
    EXPECT_FALSE(Mac_OnOSWindowGeometry(second, &r)); // recorded, not sent
    EXPECT_EQ(r.x, 5);
    EXPECT_TRUE(Mac_OnOSWindowGeometry(main, &r));
    EXPECT_EQ(r.width, 800);
    // When the main OS window goes, the next oldest takes its place.
    Mac_DestroyOSWindow(nullptr, main);
    EXPECT_EQ(Mac_GetMainOSWindow(), second);
    EXPECT_TRUE(Mac_OnOSWindowGeometry(second, &r));
    Mac_DestroyOSWindow(nullptr, second);
    // With no windows left, there is no main window.
    EXPECT_EQ(Mac_GetMainOSWindow(), nullptr);
}

namespace {
// Last scale passed to the backing-scale hook; reset to 0 before the test.
float g_heard;
void Heard(float scale) { g_heard = scale; }
} // namespace

TEST_F(WindowFrame, BackingScaleComesFromTheSavedDisplayOrTheMainOne)
{
    g_displays[0].scale = 1.0f;
    g_displays[1].scale = 2.0f;
    HostWindow_SetBackingScaleHook(Heard);
    g_heard = 0;
    // No saved value, so the main display's scale of 1.0 is used.
    Mac_InitBackingScale();
    EXPECT_EQ(Mac_GetBackingScale(), 1.0f);
    WINDOWFRAME f = Saved("Side 1440,0 1920x1080", 10, 10, 800, 600);
    Mac_WritePrefData("WindowV2", &f, sizeof f);
    // The saved value names the side display, whose scale 2.0 is taken and passed to the hook.
    Mac_InitBackingScale();
    EXPECT_EQ(Mac_GetBackingScale(), 2.0f);
    EXPECT_EQ(g_heard, 2.0f);
    // A window reports its own scale; only the main one counts.
    OSWindow* main = Mac_CreateOSWindow(nullptr, "main", 0, 0, 10, 10, nullptr);
    OSWindow* other = Mac_CreateOSWindow(nullptr, "other", 0, 0, 10, 10, nullptr);
    // A scale reported by a window other than the main one changes nothing.
    HostWindow_BackingScaleSeen(other, 3.0f);
    EXPECT_EQ(Mac_GetBackingScale(), 2.0f);
    HostWindow_BackingScaleSeen(main, 1.0f);
    EXPECT_EQ(Mac_GetBackingScale(), 1.0f);
    EXPECT_EQ(g_heard, 1.0f);
    HostWindow_BackingScaleSeen(main, 0.0f); // not positive: ignored
    EXPECT_EQ(Mac_GetBackingScale(), 1.0f);
    Mac_DestroyOSWindow(nullptr, other);
    Mac_DestroyOSWindow(nullptr, main);
    HostWindow_SetBackingScaleHook(nullptr);
}

// The desktop encloses every display with a frame and stays as it was while
// no display answers (a screen being reconfigured).
TEST_F(WindowFrame, DesktopIsTheUnionOfTheDisplays)
{
    // The left display extends the union to x -800 and y -200; the zero-size one at 5000,5000 adds
    // nothing.
    g_displays.push_back(Display(3, "Left above", {-800, -200, 800, 600}, {-800, -200, 800, 600}));
    g_displays.push_back(Display(4, "No frame", {5000, 5000, 0, 0}, {5000, 5000, 0, 0}));
    Mac_UpdateDesktopRect();
    GFXRECT r;
    ASSERT_TRUE(HostDisplay_GetDesktopRect(&r));
    // Union: x from -800 to 1440+1920 = 3360, width 4160; y from -200 to the side display's 1080,
    // height 1280.
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{-800, -200, 4160, 1280}));
    g_displays.clear();
    Mac_UpdateDesktopRect();
    ASSERT_TRUE(HostDisplay_GetDesktopRect(&r));
    EXPECT_EQ(r.width, 4160);
}

// The border a press grabs on a 400 x 300 window: 6 pixels wide, both edges
// within 16 pixels of a corner, the nearer edge in a window too small for both.
TEST(WindowFrameEdges, APressGrabsTheEdgesItIsOn)
{
    // Bit flags, combined with | for corners.
    constexpr int L = WINDOWFRAME_LEFT, R = WINDOWFRAME_RIGHT, T = WINDOWFRAME_TOP, B = WINDOWFRAME_BOTTOM;
    // For a 400-wide window, the left band is x 0..5 and the right band 394..399. A top press at x
    // 15 is within 16 of the left corner and grabs both edges; at x 16 it grabs only the top. At y
    // 284 on the right edge, 299-284 = 15 gives the corner; 283 does not. In the 8x8 window, x 3
    // is 3 from the left and 4 from the right, so left wins; x 4 mirrors it.
    struct {
        i32 width, height, x, y;
        int edges, cursor;
    } cases[] = {
        {400, 300, 200, 150, 0, -1},                                                            // inside
        {400, 300, 0, 150, L, 2},                                                               // left edge
        {400, 300, 5, 150, L, 2},                                                               // its band's last pixel
        {400, 300, 6, 150, 0, -1},                                                              // past the band
        {400, 300, 399, 150, R, 2},                                                             // right edge
        {400, 300, 394, 150, R, 2},     {400, 300, 393, 150, 0, -1},  {400, 300, 200, 0, T, 3}, // top
        {400, 300, 200, 299, B, 3},                                                             // bottom
        {400, 300, 0, 0, L | T, 5},                                                             // corners
        {400, 300, 399, 299, R | B, 5}, {400, 300, 399, 0, R | T, 6}, {400, 300, 0, 299, L | B, 6},
        {400, 300, 15, 2, L | T, 5},                                // along the top, near the left corner
        {400, 300, 16, 2, T, 3},                                    // past the corner
        {400, 300, 398, 284, R | B, 5},                             // along the right, near the bottom corner
        {400, 300, 398, 283, R, 2},     {400, 300, -1, 150, 0, -1}, // outside
        {400, 300, 400, 150, 0, -1},    {8, 8, 3, 3, L | T, 5},     // too small for both bands: the nearer
        {8, 8, 4, 4, R | B, 5},         {0, 0, 0, 0, 0, -1},
    };
    for (auto& c : cases) {
        int edges = WindowFrame_EdgesAt(c.width, c.height, c.x, c.y);
        EXPECT_EQ(edges, c.edges) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        // The cursor depends only on the edge set: -1 for none, and opposite corners share a value
        // (L|T with R|B, R|T with L|B).
        EXPECT_EQ(WindowFrame_EdgeCursor(edges), c.cursor) << c.x << "," << c.y;
    }
}

// The grabbed edges follow the pointer; the far edge stays put at the minimum.
TEST(WindowFrameEdges, SizingMovesOnlyTheGrabbedEdges)
{
    constexpr int L = WINDOWFRAME_LEFT, R = WINDOWFRAME_RIGHT, T = WINDOWFRAME_TOP, B = WINDOWFRAME_BOTTOM;
    // Every call below passes a minimum of 400x300.
    const GFXRECT start = {100, 50, 800, 600};
    // Worked clamps: the left edge with dx 700 would leave width 100, so width holds at 400 and x
    // becomes 100+800-400 = 500, keeping the right edge at 900. The top with dy 10000 gives height
    // 300 and y = 50+600-300 = 350. R|T with dy 60 moves the top to 110 and shrinks the height to
    // 540.
    struct {
        int edges;
        i32 dx, dy;
        GFXRECT want;
    } cases[] = {
        {R | B, -200, -150, {100, 50, 600, 450}},
        {R | B, 300, 100, {100, 50, 1100, 700}},
        {L, 100, 40, {200, 50, 700, 600}}, // one edge: the other axis stays
        {T, 0, -50, {100, 0, 800, 650}},
        {L | T, -20, -30, {80, 20, 820, 630}},
        {R | T, 50, 60, {100, 110, 850, 540}},
        {L | B, 700, 0, {500, 50, 400, 600}}, // at the minimum width the right edge stays
        {R | B, -900, -900, {100, 50, 400, 300}},
        {T, 0, 10000, {100, 350, 800, 300}},
        {0, 100, 100, {100, 50, 800, 600}}, // nothing grabbed
    };
    for (auto& c : cases) {
        GFXRECT r = WindowFrame_Sized(start, c.edges, c.dx, c.dy, 400, 300);
        EXPECT_EQ((std::vector<i32>{r.x, r.y, r.width, r.height}),
                  (std::vector<i32>{c.want.x, c.want.y, c.want.width, c.want.height}))
            << "edges " << c.edges << " by " << c.dx << "," << c.dy;
    }
    // Far-off pointers do not overflow.
    GFXRECT far = WindowFrame_Sized({INT_MAX - 10, 0, 5, 5}, R | B, INT_MAX, INT_MAX, 1, 1);
    EXPECT_EQ(far.width, INT_MAX);
}
