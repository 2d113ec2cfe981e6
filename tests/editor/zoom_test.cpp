// The canvas zoom on the root design window: the fit scale and centring,
// the steps, the point under the wheel, the combo, the logo and the order of
// the procedures (zoom, then the runtime, then the container filter).
#include <cmath>

#include "controls/combo.h"
#include "editor/canvas.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/zoom.h"
#include "foundation/keys.h"
#include "runtime/engine.h"
#include "runtime/project_header.h"
#include "tests/editor/editor_fixture.h"

namespace {

class ZoomTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // What start-up does: the root's container record, the runtime's
        // procedures in front of it, then the zoom's.
        EditorWindowHandle_New(&Editor_Document, host, nullptr, nullptr, 0);
        engine->savedHostMessage = Window_GetMessageProc(host);
        engine->savedHostRedraw = Window_GetRedrawProc(host);
        Window_SetProcs(host, Engine_HostMessage, Engine_HostRedraw, 0);
        Zoom_Install(&zoom, engine);
    }
    void TearDown() override
    {
        Sys_SetKeyDown(CANVAS_KEY_COMMAND, false);
        Zoom_Uninstall(&zoom);
        if (EditorWindowHandle* h = Editor_GetHandle(host)) EditorWindowHandle_Discard(h);
        engine->savedHostMessage = nullptr;
        engine->savedHostRedraw = nullptr;
        EditorTest::TearDown();
    }
    void Project(u32 w, u32 h, int viewW, int viewH)
    {
        engine->width = w;
        engine->height = h;
        Window_SetRect(host, 0, 0, viewW, viewH);
        Zoom_Apply(&zoom);
    }
    // The content point under a view point.
    void ContentAt(int ax, int ay, double* px, double* py)
    {
        *px = (host->scrollX + ax - host->clientRect.x) / double(host->zoom);
        *py = (host->scrollY + ay - host->clientRect.y) / double(host->zoom);
    }

    CANVAS_ZOOM zoom;
};

TEST_F(ZoomTest, FitScalesDownAndCentres)
{
    zoom.selection = ZOOM_FIT;
    Project(1024, 768, 700, 500);
    EXPECT_NEAR(host->zoom, 0.6146f, 0.0001f);
    EXPECT_EQ(host->contentWidth, 630);
    EXPECT_EQ(host->contentHeight, 472);
    EXPECT_EQ(host->clientRect.x, 35);
    EXPECT_EQ(host->clientRect.y, 14);
    EXPECT_EQ(host->clientRect.width, 630);
    EXPECT_EQ(host->clientRect.height, 472);
    // Fit never enlarges; applying again changes nothing.
    Project(300, 200, 700, 500);
    EXPECT_FLOAT_EQ(host->zoom, 1.0f);
    EXPECT_EQ(host->clientRect.x, 200);
    Zoom_Apply(&zoom);
    EXPECT_EQ(host->clientRect.x, 200);
    // A project without size leaves the view as it is.
    Project(0, 200, 700, 500);
    EXPECT_EQ(host->clientRect.x, 200);
}

TEST_F(ZoomTest, StepsFollowTheTable)
{
    struct CASE {
        i32 from;
        int direction;
        i32 to;
    };
    // A fit of 61 %: the view's width minus the margins is 610 for a 1000-wide project.
    const CASE cases[] = {
        {ZOOM_FIT, 1, 75}, {ZOOM_FIT, -1, 50}, {ZOOM_FIT, 0, 50}, {25, -1, 25}, {200, 1, 200},
        {100, 1, 125},     {100, -1, 75},      {150, 1, 200},     {50, -1, 25},
    };
    for (const CASE& t : cases) {
        Project(1000, 800, 638, 900);
        Zoom_Set(&zoom, t.from, -1, -1);
        Zoom_Step(&zoom, t.direction, -1, -1);
        EXPECT_EQ(zoom.selection, t.to) << t.from << " " << t.direction;
    }
    // Values outside the table are never applied.
    Zoom_Set(&zoom, 100, -1, -1);
    Zoom_Set(&zoom, 110, -1, -1);
    EXPECT_EQ(zoom.selection, 100);
    EXPECT_FLOAT_EQ(host->zoom, 1.0f);
    zoom.selection = 110;
    Zoom_Step(&zoom, 1, -1, -1);
    EXPECT_EQ(zoom.selection, 110);
}

TEST_F(ZoomTest, TheWheelKeepsThePointUnderThePointer)
{
    Project(1000, 800, 700, 500);
    Zoom_Set(&zoom, 100, -1, -1);
    Sys_SetKeyDown(CANVAS_KEY_COMMAND, true);
    const int anchors[][2] = {{350, 250}, {100, 80}, {620, 410}};
    for (auto& p : anchors) {
        for (int message : {MSG_VWHEELUP, MSG_VWHEELUP, MSG_VWHEELDOWN, MSG_VWHEELUP, MSG_VWHEELDOWN}) {
            double x0, y0, x1, y1;
            ContentAt(p[0], p[1], &x0, &y0);
            EXPECT_EQ(Window_SendMessage(host, message, 0, p[0], p[1]), 1);
            ContentAt(p[0], p[1], &x1, &y1);
            SCOPED_TRACE(std::to_string(zoom.selection));
            // Up to rounding, where the scroll limits allow it.
            if (host->contentWidth > Window_GetViewWidth(host)) EXPECT_LE(std::fabs(x1 - x0) * host->zoom, 1.0);
            if (host->contentHeight > Window_GetViewHeight(host)) EXPECT_LE(std::fabs(y1 - y0) * host->zoom, 1.0);
        }
    }
    // Without Ctrl the wheel is not a zoom.
    Sys_SetKeyDown(CANVAS_KEY_COMMAND, false);
    i32 before = zoom.selection;
    Window_SendMessage(host, MSG_VWHEELUP, 0, 10, 10);
    EXPECT_EQ(zoom.selection, before);
    // The keys: Ctrl with "=", "-" and "0".
    Zoom_Set(&zoom, 100, -1, -1);
    Sys_SetKeyDown(CANVAS_KEY_COMMAND, true);
    EXPECT_EQ(Zoom_HandleKey(&zoom, '='), 1);
    EXPECT_EQ(zoom.selection, 125);
    EXPECT_EQ(Zoom_HandleKey(&zoom, '-'), 1);
    EXPECT_EQ(Zoom_HandleKey(&zoom, '-'), 1);
    EXPECT_EQ(zoom.selection, 75);
    EXPECT_EQ(Zoom_HandleKey(&zoom, '0'), 1);
    EXPECT_EQ(zoom.selection, ZOOM_FIT);
    EXPECT_EQ(Zoom_HandleKey(&zoom, 'A'), 0);
}

TEST_F(ZoomTest, ComboListsTheTableAndFollowsTheSelection)
{
    WINDOW* combo = Window_Create("COMBO", "", host, 'zoom', nullptr, Window_MakeLayout(0, 0, 100, 20, 0));
    if (!combo) {
        Combo_Register();
        combo = Window_Create("COMBO", "", host, 'zoom', nullptr, Window_MakeLayout(0, 0, 100, 20, 0));
    }
    ASSERT_NE(combo, nullptr);
    Combo_AddItem(combo, "old", nullptr, 5, 0);
    Zoom_FillCombo(&zoom, combo);
    std::vector<std::string> texts;
    for (COMBOITEM* i = Combo_GetFirstItem(combo); i; i = ComboItem_GetNext(i)) texts.push_back(i->text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Fit", "25%", "50%", "75%", "100%", "125%", "150%", "200%"}));
    ASSERT_NE(Combo_GetSelectedItem(combo), nullptr);
    EXPECT_EQ(i64(ComboItem_GetData(Combo_GetSelectedItem(combo))), 100);
    Zoom_Set(&zoom, ZOOM_FIT, -1, -1);
    EXPECT_EQ(i64(ComboItem_GetData(Combo_GetSelectedItem(combo))), -1);
    zoom.combo = nullptr;
}

// The toolbar's 'zoom' combo reaches the product plug-in: the chosen item's
// value is applied about the view's middle; a choice without an item, and
// other ids, change nothing.
TEST_F(ZoomTest, TheComboChoiceZoomsAboutTheMiddle)
{
    Zoom_Uninstall(&zoom);
    TavikPlugin plugin;
    Zoom_Install(&plugin.zoom, engine);
    engine->width = 1000;
    engine->height = 800;
    Window_SetRect(host, 0, 0, 700, 500);
    Zoom_Set(&plugin.zoom, 100, -1, -1);
    Window_SetScrollPos(host, 120, 90);
    WINDOW* combo = Window_Create("COMBO", "", host, int(ZOOM_COMBO_ID), nullptr, Window_MakeLayout(0, 0, 100, 20, 0));
    if (!combo) {
        Combo_Register();
        combo = Window_Create("COMBO", "", host, int(ZOOM_COMBO_ID), nullptr, Window_MakeLayout(0, 0, 100, 20, 0));
    }
    ASSERT_NE(combo, nullptr);
    Zoom_FillCombo(&plugin.zoom, combo);
    const int mx = Window_GetWidth(host) / 2, my = Window_GetHeight(host) / 2;
    for (i32 value : {200, 50, ZOOM_FIT}) {
        SCOPED_TRACE(value);
        COMBOITEM* item = Combo_FindItemByData(combo, u64(i64(value)));
        ASSERT_NE(item, nullptr);
        double x0, y0, x1, y1;
        ContentAt(mx, my, &x0, &y0);
        ComboItem_Select(item);
        EXPECT_EQ(plugin.OnItemSelected(long(ZOOM_COMBO_ID), long(item)), 1u);
        EXPECT_EQ(plugin.zoom.selection, value);
        if (value != ZOOM_FIT) EXPECT_FLOAT_EQ(host->zoom, float(value) / 100.0f);
        ContentAt(mx, my, &x1, &y1);
        if (host->contentWidth > Window_GetViewWidth(host)) EXPECT_LE(std::fabs(x1 - x0) * host->zoom, 1.0);
        if (host->contentHeight > Window_GetViewHeight(host)) EXPECT_LE(std::fabs(y1 - y0) * host->zoom, 1.0);
    }
    // No item, or another id: nothing changes.
    float before = host->zoom;
    EXPECT_EQ(plugin.OnItemSelected(long(ZOOM_COMBO_ID), 0), 0u);
    EXPECT_EQ(plugin.OnItemSelected(long(FOURCC("what")), long(Combo_FindItemByData(combo, 25))), 1u);
    EXPECT_EQ(plugin.zoom.selection, ZOOM_FIT);
    EXPECT_FLOAT_EQ(host->zoom, before);
    Zoom_Uninstall(&plugin.zoom);
    plugin.zoom.combo = nullptr;
    Zoom_Install(&zoom, engine);
}

// Back to a zoom at which the project fits, from anywhere it was scrolled to
// (the wheel's anchor or the view's middle): it is centred again, unscrolled,
// without scroll bars; where it fits one way only, the other way keeps the
// view inside the content.
TEST_F(ZoomTest, ZoomingOutToAFitLeavesNoScrollBars)
{
    struct CASE {
        i32 w, h, from, to, sx, sy;
        int ax, ay;
    };
    const CASE cases[] = {
        {600, 400, 200, 100, 9999, 9999, -1, -1}, // the far corner, anchored in the middle
        {600, 400, 200, 100, 300, 0, -1, -1},     {600, 400, 200, 75, 9999, 9999, 650, 450},
        {600, 400, 150, 50, 9999, 9999, 20, 30},  {900, 400, 200, 100, 9999, 9999, -1, -1},
    };
    for (const CASE& t : cases) {
        SCOPED_TRACE(std::to_string(t.w) + " x " + std::to_string(t.h) + ", " + std::to_string(t.from) + " to " +
                     std::to_string(t.to));
        Project(u32(t.w), u32(t.h), 700, 500);
        Zoom_Set(&zoom, t.from, -1, -1);
        Window_SetScrollX(host, t.sx);
        Window_SetScrollY(host, t.sy);
        Zoom_Set(&zoom, t.to, t.ax, t.ay);
        bool fitsAcross = t.w * t.to / 100 <= Window_GetViewWidth(host);
        EXPECT_LE(host->scrollX, std::max(host->contentWidth - Window_GetViewWidth(host), 0));
        EXPECT_LE(host->scrollY, std::max(host->contentHeight - Window_GetViewHeight(host), 0));
        EXPECT_FALSE(host->flags & WINDOW_VSCROLL);
        EXPECT_EQ(host->scrollY, 0);
        if (fitsAcross) {
            EXPECT_FALSE(host->flags & WINDOW_HSCROLL);
            EXPECT_EQ(host->scrollX, 0);
        }
    }
}

// The paint calls that tell the logo's black fill and the frame apart.
std::vector<std::array<int, 5>> g_fills;
void RecordFill(int x, int y, int w, int h, COLOR color) { g_fills.push_back({x, y, w, h, int(color)}); }

TEST_F(ZoomTest, EmptyProjectsShowTheLogoOnlyAwayFromFullSize)
{
    Window_Destroy(iface);
    iface = nullptr;
    Project(400, 300, 700, 500);
    GFX_DRIVER saved = Gfx_Driver;
    Gfx_Driver.FillRect = RecordFill;
    auto blackFills = [&]() {
        int n = 0;
        for (auto& f : g_fills)
            if (f[0] == 0 && f[1] == 0 && f[2] == 700 && f[3] == 500 && f[4] == 0) n++;
        return n;
    };
    for (i32 value : {100, 50, 150}) {
        Zoom_Set(&zoom, value, -1, -1);
        g_fills.clear();
        Window_GetRedrawProc(host)(host, 700, 500);
        EXPECT_EQ(blackFills(), value == 100 ? 0 : 1) << value;
        // The 0x404040 frame just outside the client rectangle.
        WINDOWRECT r = host->clientRect;
        bool top = false;
        for (auto& f : g_fills)
            if (f[0] == r.x - 2 && f[1] == r.y - 2 && f[2] == r.width + 4 && f[3] == 2 && f[4] == 0x404040) top = true;
        EXPECT_TRUE(top) << value;
    }
    Gfx_Driver = saved;
}

TEST_F(ZoomTest, RubberBandsAndDropsStillReachTheContainerFilter)
{
    Window_Destroy(iface);
    iface = nullptr;
    Project(1000, 800, 1000, 800);
    Zoom_Set(&zoom, 50, -1, -1);
    EXPECT_EQ(Window_GetMessageProc(host), ZoomView_Message);
    CURSOR* c = Down(300, 300);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(host->OverlayPainter, Editor_RubberBandPainter);
    Move(c, 320, 330);
    Move(c, 400, 400);
    Up(c);
    EXPECT_EQ(host->OverlayPainter, nullptr);
    ASSERT_EQ(Editor_Document.selectionCount, 1u);
    EXPECT_EQ(Editor_Document.selection[0]->window, host);
    // A drop of a palette kind on the zoomed root creates it there.
    EDITOR_DRAGDATA drag = {EDITOR_DRAG_OBJECT, 0, nullptr, 0, 0, &interfaceKind};
    EXPECT_EQ(Window_SendMessage(host, MSG_DRAG_ENTER, long(&drag), 300, 300), 1);
    int lx = host->clientRect.x + 100 - host->scrollX, ly = host->clientRect.y + 60 - host->scrollY;
    EXPECT_EQ(Window_SendMessage(host, MSG_DRAG_DROP, long(&drag), lx, ly), 1);
    EXPECT_NE(host->first, nullptr) << LastAlert();
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(std::string(Undo_TopUndo(&Editor_Document.history)->label.text), "Create Object");
}

} // namespace
