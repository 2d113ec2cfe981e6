// The main window in a user's hands, bare on X and under a window manager
// (openbox): it opens over the display's work area, is sized from its edges
// and corners and moved by its title with the pointer, its panels follow, a
// drag above the screen is brought back, each drag's frame is saved at once,
// and the next start opens at the last frame.
#include "tests/apps/editor_x.h"

#include "host/window_frame.h"
#include "tests/support/window_manager.h"

namespace {

struct FRAMERECT {
    int x, y, width, height;
    bool operator==(const FRAMERECT& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};
std::ostream& operator<<(std::ostream& os, const FRAMERECT& r)
{
    return os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

FRAMERECT MainFrame()
{
    const WINDOWRECT& r = Editor_Document.mainWindow->rect;
    return {r.x, r.y, r.width, r.height};
}

// The OS window agrees with the window system.
bool Settled(const FRAMERECT& want)
{
    OSWindow* os = Editor_Document.mainWindow->osWindow;
    return MainFrame() == want && os && FRAMERECT{os->x, os->y, os->width, os->height} == want;
}

// The main window's frame as X has it (xdotool), in the window system's
// coordinates.
FRAMERECT XFrame()
{
    FILE* p = popen(("DISPLAY=" + g_server->display() +
                     " xdotool search --name '^Tavik Editor' getwindowgeometry --shell 2>/dev/null")
                        .c_str(),
                    "r");
    FRAMERECT r = {};
    char line[256];
    while (p && fgets(line, sizeof line, p)) {
        sscanf(line, "X=%d", &r.x);
        sscanf(line, "Y=%d", &r.y);
        sscanf(line, "WIDTH=%d", &r.width);
        sscanf(line, "HEIGHT=%d", &r.height);
    }
    if (p) pclose(p);
    int offsetX = 0, offsetY = 0;
    sscanf(At(0, 0).c_str(), "%d %d", &offsetX, &offsetY);
    return {r.x - offsetX, r.y - offsetY, r.width, r.height};
}

// Where panels sit against the window's right and bottom edges.
struct MARGINS {
    int projectRight, scriptBottom;
    bool operator==(const MARGINS& o) const { return projectRight == o.projectRight && scriptBottom == o.scriptBottom; }
};
MARGINS Margins()
{
    WINDOWRECT main = ScreenRect(Editor_Document.mainWindow);
    WINDOWRECT project = ScreenRect(Find("PROJECT")), script = ScreenRect(Find("SCRIPT"));
    return {main.x + main.width - (project.x + project.width), main.y + main.height - (script.y + script.height)};
}

// A drag of the pointer from a point of the frame by (dx, dy), and the frame
// it leaves.
struct SIZING {
    const char* name;
    POINT (*grab)(const FRAMERECT& r);
    int dx, dy;
    FRAMERECT want;
};

} // namespace

class EditorWindowX : public EditorX {
protected:
    void SizeByTheBorder();
};

void EditorWindowX::SizeByTheBorder()
{
    // Xvfb's screen is 1280 x 800, all of it the work area: less 16 pixels a side.
    const FRAMERECT first = {16, 16, 1248, 768};
    const SIZING sizings[] = {
        {"the bottom-right corner",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width - 2, r.y + r.height - 2};
         },
         -300,
         -200,
         {16, 16, 948, 568}},
        {"the left edge",
         [](const FRAMERECT& r) {
             return POINT{r.x + 1, r.y + r.height / 2};
         },
         100,
         0,
         {116, 16, 848, 568}},
        {"the top edge",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width / 2, r.y + 2};
         },
         0,
         60,
         {116, 76, 848, 508}},
        {"the top-right corner",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width - 3, r.y + 1};
         },
         150,
         -40,
         {116, 36, 998, 548}},
        {"the right edge",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width - 1, r.y + r.height / 3};
         },
         50,
         0,
         {116, 36, 1048, 548}},
        {"the bottom-left corner",
         [](const FRAMERECT& r) {
             return POINT{r.x + 4, r.y + r.height - 4};
         },
         -40,
         90,
         {76, 36, 1088, 638}},
        {"the bottom edge",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width / 2, r.y + r.height - 3};
         },
         0,
         -30,
         {76, 36, 1088, 608}},
        {"the title, moved",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width / 2, r.y + 12};
         },
         -60,
         40,
         {16, 76, 1088, 608}},
        // Let go above the screen's top: the frame comes back to it.
        {"the title, above the screen",
         [](const FRAMERECT& r) {
             return POINT{r.x + r.width / 2, r.y + 12};
         },
         0,
         -88,
         {16, 0, 1088, 608}},
    };

    MARGINS margins = {};
    std::vector<STEP> steps = {{"the first frame", [&] {
                                    if (!Settled(first) || !Editor_Document.mainWindow->osWindow->shown) return false;
                                    if (g_width != first.width) return false; // a frame drawn at it
                                    MeasureOffset();
                                    margins = Margins();
                                    Shot("editor-first-frame.png");
                                    return true;
                                }}};
    // Each drag waits for the window to follow before it lets go: a host
    // that sees the press late must still find the button held. The press
    // and the pull's first tenth are made while the editor's loop is held in
    // the step, so that the press is handled after the pointer has moved on:
    // the drag must still follow from the press.
    FRAMERECT during = {};
    POINT from = {};
    for (const SIZING& s : sizings) {
        steps.push_back({std::string("press on ") + s.name, [&s, &during, &from] {
                             FRAMERECT r = MainFrame();
                             from = s.grab(r);
                             during = s.want;
                             if (!WindowFrame_EdgesAt(r.width, r.height, from.x - r.x, from.y - r.y))
                                 during = {r.x + s.dx, r.y + s.dy, r.width, r.height};
                             EXPECT_EQ(g_server->Run("timeout 30 xdotool mousemove --sync " + At(from.x, from.y) +
                                                     " mousedown 1 mousemove --sync " +
                                                     At(from.x + s.dx / 10, from.y + s.dy / 10)),
                                       0);
                             return true;
                         }});
        steps.push_back({std::string("pull ") + s.name, [&s, &from] {
                             std::string moves;
                             for (int i = 2; i <= 10; i++)
                                 moves += "mousemove --sync " + At(from.x + s.dx * i / 10, from.y + s.dy * i / 10) +
                                          " sleep 0.05 ";
                             Xdo(moves);
                             return true;
                         }});
        steps.push_back({std::string("followed by ") + s.name, [&during] {
                             OSWindow* os = Editor_Document.mainWindow->osWindow;
                             if (!os) return false;
                             // Above the screen's top the window may be kept at it until the release.
                             FRAMERECT want = during;
                             if (want.y < 0) want.y = std::min(0, os->y);
                             FRAMERECT host = {os->x, os->y, os->width, os->height};
                             std::ostringstream saw;
                             saw << "the host's frame " << host << " for " << want;
                             g_stepSaw = saw.str();
                             if (!(host == want)) return false;
                             // X has it there too.
                             FRAMERECT x = want.y >= 0 ? XFrame() : want;
                             saw << ", X's " << x;
                             g_stepSaw = saw.str();
                             if (!(x == want)) return false;
                             Xdo("mouseup 1");
                             return true;
                         }});
        steps.push_back({std::string("sized by ") + s.name, [&s, &margins] {
                             if (!Settled(s.want)) return false;
                             EXPECT_EQ(Margins(), margins) << s.name << ": the panels keep to the edges";
                             WINDOWFRAME saved;
                             EXPECT_EQ(Mac_ReadPrefData("WindowV2", &saved, sizeof saved), 1);
                             EXPECT_EQ((FRAMERECT{saved.x, saved.y, saved.width, saved.height}), s.want)
                                 << s.name << ": saved at the release";
                             return true;
                         }});
    }
    steps.push_back({"quit", [] {
                         Xdo("mousemove --sync " + At(300, 300) + " key ctrl+q");
                         return true;
                     }});
    EXPECT_EQ(Run(steps), 0);
    if (HasFailure()) return;

    const FRAMERECT last = sizings[std::size(sizings) - 1].want;
    EXPECT_EQ(Run({{"the last frame again",
                    [&] {
                        if (!Editor_Document.mainWindow->osWindow->shown) return false;
                        EXPECT_EQ(MainFrame(), last);
                        EXPECT_EQ(Margins(), margins);
                        Xdo("mousemove --sync " + At(300, 300) + " key ctrl+q");
                        return true;
                    }}}),
              0);
}

TEST_F(EditorWindowX, SizedFromEveryEdgeAndCornerWithoutAWindowManager) { SizeByTheBorder(); }

TEST_F(EditorWindowX, SizedFromEveryEdgeAndCornerUnderOpenbox)
{
    XWindowManager openbox(*g_server);
    ASSERT_TRUE(openbox.ready) << "openbox did not start";
    SizeByTheBorder();
}
