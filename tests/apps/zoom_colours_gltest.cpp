// Every kind of object in the running editor, drawn on Mesa through EGL at
// 100, 50, 125 and 200 % zoom (the zoom combo's choices): apart from its size
// each object must look the same at every zoom. A zoomed picture is compared
// with the 100 % one at matching relative positions, allowing for what
// resampling does at edges: each zoomed pixel lies within the colours of the
// 100 % pixels around its place, and each 100 % pixel shows in the zoomed
// picture around its place as far as scaling keeps a detail of one pixel.
// Back at 100 % from 200 % the canvas fits again: no scroll bar stays, and
// the canvas is drawn as it was at first.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controls/combo.h"
#include "editor/tavik/kinds.h"
#include "editor/tavik/plugin.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "runtime/engine.h"
#include "tests/apps/gl_shell_fixture.h"
#include "windows/modal.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

// The editor's frames, drawn as it draws them into one surface of the main
// window's size that keeps its pixels between frames; the last one is read
// back when a check asks for it.
// The surface's context is current from the start, as the program's window's
// is, so that what the project makes at load time has a context to live in.
constexpr int MAIN_W = 1600, MAIN_H = 1080;

struct FRAMES {
    GLSURFACE* surface = nullptr;
    GLES_CONTEXT* gles = nullptr;
    bool drawn = false;

    void Release()
    {
        if (gles) Gles_DestroyContext(gles);
        if (surface) GlContext_DestroySurface(surface);
        gles = nullptr;
        surface = nullptr;
    }
    bool Open()
    {
        surface = GlContext_CreateSurface(MAIN_W, MAIN_H);
        if (!surface || !GlContext_MakeCurrent(surface)) return false;
        gles = Gles_CreateContext(kDesktop);
        if (gles) Gles_SetCurrentContext(gles);
        return gles != nullptr;
    }
};

FRAMES g_frames;

void RenderAndKeep(int force)
{
    WINDOW* main = Editor_Document.mainWindow;
    OSWindow* os = Window_IsWindow(main) ? main->osWindow : nullptr;
    if (!os || os->width < 1 || os->height < 1 || !g_frames.surface) {
        Window_RenderFrame(force);
        return;
    }
    GlContext_MakeCurrent(g_frames.surface);
    Gles_SetCurrentContext(g_frames.gles);
    Gles_BeginFrame(g_frames.gles, os->width, os->height);
    u32 presents = os->presentCount;
    Window_RenderFrame(force);
    // Only frames of the surface's size count; the first steps resize.
    if (os->presentCount != presents) g_frames.drawn = os->width == MAIN_W && os->height == MAIN_H;
}

// The last frame drawn, read back.
std::vector<u8> LastFrame()
{
    std::vector<u8> frame;
    if (!g_frames.drawn) return frame;
    frame.assign(size_t(MAIN_W) * MAIN_H * 4, 0);
    GlContext_ReadPixels(g_frames.surface, frame.data(), MAIN_W, MAIN_H);
    return frame;
}

void Pump(int steps)
{
    for (int i = 0; i < steps; i++) {
        Sys_Pump();
        Window_RunIdleHook(Editor_Document.mainWindow);
    }
}

// Every kind at its palette size, or at the least size it keeps,
// packed in rows, tallest first, so that none overlaps another.
std::string ProjectWithEveryKind(int* width, int* height)
{
    struct ITEM {
        std::string kind;
        int w, h;
    };
    std::vector<ITEM> items;
    for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table) {
        ITEM it = {e.className, e.kind->defaultWidth, e.kind->defaultHeight};
        if (it.kind == "Breakpoint" || it.kind == "RingArea") it.w = it.h = 128;
        if (it.kind == "Fader") it.w = 80, it.h = 200;
        if (it.kind == "StepNote" || it.kind == "StepSwitch") it.w = 384;
        if (it.kind == "SurfaceLCD") it.w = 400; // narrow enough to show whole at 200 %
        items.push_back(it);
    }
    std::stable_sort(items.begin(), items.end(), [](const ITEM& a, const ITEM& b) { return a.h > b.h; });
    constexpr int GAP = 10, ROW = 940;
    std::string objects;
    int x = GAP, y = GAP, rowH = 0;
    *width = 0;
    for (const ITEM& it : items) {
        if (x + it.w + GAP > ROW) {
            x = GAP;
            y += rowH + GAP;
            rowH = 0;
        }
        objects += "<WINDOW class=\"" + it.kind + "\" text=\"o" + it.kind + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                   std::to_string(y) + "\" width=\"" + std::to_string(it.w) + "\" height=\"" + std::to_string(it.h) +
                   "\">";
        // The RingArea's ball at rest in the middle, where its spring pulls it.
        if (it.kind == "RingArea") objects += "<PARAM name=\"x\" value=\"0.5\"/><PARAM name=\"y\" value=\"0.5\"/>";
        objects += "</WINDOW>\n";
        x += it.w + GAP;
        rowH = std::max(rowH, it.h);
        *width = std::max(*width, x);
    }
    *height = y + rowH + GAP;
    std::string size = "width=\"" + std::to_string(*width) + "\" height=\"" + std::to_string(*height) + "\"";
    return "<VDML>\n<PROJECT version=\"5800\" " + size +
           "/>\n<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" " + size + ">\n" + objects +
           "</WINDOW>\n</VDML>\n";
}

struct PICTURE {
    const std::vector<u8>* frame = nullptr; // the whole frame, kept by the caller
    int width = 0, height = 0;
    double left = 0, top = 0, scale = 1; // the object's place on it and its zoom
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the pixels it covers, [x0, x1) x [y0, y1)

    const u8* At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return &(*frame)[(size_t(y) * width + x) * 4];
    }
};

PICTURE Capture(WINDOW* object, const std::vector<u8>& frame)
{
    PICTURE p;
    p.frame = &frame;
    p.width = MAIN_W;
    p.height = MAIN_H;
    p.scale = object->scale;
    p.left = double(object->screenX) * object->scale + object->screenOffsetX;
    p.top = double(object->screenY) * object->scale + object->screenOffsetY;
    p.x0 = int(std::ceil(p.left));
    p.y0 = int(std::ceil(p.top));
    p.x1 = int(std::floor(p.left + object->rect.width * p.scale));
    p.y1 = int(std::floor(p.top + object->rect.height * p.scale));
    return p;
}

// The zoomed picture against the 100 % one: how many pixels break the rules
// (either way), of how many.
struct VERDICT {
    int zoomedOff = 0, zoomedCount = 0, plainOff = 0, plainCount = 0;
};

constexpr int TOLERANCE = 14;

int Distance(const u8* a, const u8* b)
{
    int d = 0;
    for (int c = 0; c < 3; c++) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    return d;
}

// Whether q lies within the colours of the pixels in [i0, i1] x [j0, j1]
// (tolerance added); the pixel nearest the place (ci, cj) is tried alone first.
bool WithinColours(const PICTURE& p, const u8* q, int ci, int cj, int i0, int i1, int j0, int j1)
{
    const u8* c = p.At(ci, cj);
    if (Distance(c, q) <= TOLERANCE) return true;
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int j = j0; j <= j1; j++)
        for (int i = i0; i <= i1; i++) {
            const u8* n = p.At(i, j);
            for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], int(n[k])), hi[k] = std::max(hi[k], int(n[k]));
        }
    for (int k = 0; k < 3; k++)
        if (q[k] + TOLERANCE < lo[k] || q[k] > hi[k] + TOLERANCE) return false;
    return true;
}

// Whether some pixel in [i0, i1] x [j0, j1] comes within limit of q, the one
// nearest the place (ci, cj) tried first.
bool Reaches(const PICTURE& p, const u8* q, int limit, int ci, int cj, int i0, int i1, int j0, int j1)
{
    if (Distance(p.At(ci, cj), q) <= limit) return true;
    for (int j = j0; j <= j1; j++)
        for (int i = i0; i <= i1; i++)
            if (Distance(p.At(i, j), q) <= limit) return true;
    return false;
}

VERDICT Compare(const PICTURE& plain, const PICTURE& zoomed)
{
    VERDICT v;
    double z = zoomed.scale / plain.scale;
    // Each zoomed pixel: within the colours of the 100 % pixels its sample
    // reaches (the footprint of the scaled filter and one more pixel).
    double reach = std::max(0.5 / z, 0.5) + 1.0;
    for (int y = zoomed.y0; y < zoomed.y1; y++)
        for (int x = zoomed.x0; x < zoomed.x1; x++) {
            double u = plain.left + (x + 0.5 - zoomed.left) / z - 0.5;
            double w = plain.top + (y + 0.5 - zoomed.top) / z - 0.5;
            bool in = WithinColours(plain, zoomed.At(x, y), int(std::lround(u)), int(std::lround(w)),
                                    int(std::floor(u - reach)), int(std::ceil(u + reach)), int(std::floor(w - reach)),
                                    int(std::ceil(w + reach)));
            v.zoomedOff += !in;
            v.zoomedCount++;
        }
    if (z <= 1.0) return v;
    // Each 100 % pixel: some zoomed pixel around its place comes nearer to it
    // than halfway to its most different neighbour (a line of one pixel keeps
    // at least that much of its colour when it is enlarged).
    double r = z / 2 + 0.5;
    for (int y = plain.y0; y < plain.y1; y++)
        for (int x = plain.x0; x < plain.x1; x++) {
            const u8* p = plain.At(x, y);
            double u = zoomed.left + (x + 0.5 - plain.left) * z - 0.5;
            double w = zoomed.top + (y + 0.5 - plain.top) * z - 0.5;
            int ci = int(std::lround(u)), cj = int(std::lround(w));
            v.plainCount++;
            if (Distance(p, zoomed.At(ci, cj)) <= TOLERANCE) continue;
            int contrast = 0;
            for (int j = -1; j <= 1; j++)
                for (int i = -1; i <= 1; i++) contrast = std::max(contrast, Distance(p, plain.At(x + i, y + j)));
            bool shown = Reaches(zoomed, p, contrast / 2 + TOLERANCE, ci, cj, int(std::floor(u - r)),
                                 int(std::ceil(u + r)), int(std::floor(w - r)), int(std::ceil(w + r)));
            v.plainOff += !shown;
        }
    return v;
}

// The object's pixels as a picture of their own, for a look at a failure.
void WriteCrop(const PICTURE& p, const std::string& path)
{
    int w = p.x1 - p.x0, h = p.y1 - p.y0;
    if (w < 1 || h < 1) return;
    std::vector<u8> crop;
    for (int y = p.y0; y < p.y1; y++) crop.insert(crop.end(), p.At(p.x0, y), p.At(p.x0, y) + size_t(w) * 4);
    Golden_MakeOpaque(&crop);
    WritePng(path, crop, w, h);
}

class ZoomColoursTest : public GlShellTest {
protected:
    void SetUp() override
    {
        GlShellTest::SetUp();
        if (HasFatalFailure()) return;
        Sys_GetLayers()->renderFrame = RenderAndKeep;
        g_frames = FRAMES();
        ASSERT_TRUE(g_frames.Open()) << "no surface of " << MAIN_W << " x " << MAIN_H;
    }
    void TearDown() override
    {
        g_frames.Release();
        GlShellTest::TearDown();
    }
    // The zoom combo's entry chosen, as a click in its list ends.
    static void ChooseZoom(i32 value)
    {
        WINDOW* combo = Window_FindById(Editor_Document.mainWindow, FOURCC("zoom"));
        ASSERT_NE(combo, nullptr);
        COMBOITEM* item = Combo_FindItemByData(combo, u64(i64(value)));
        ASSERT_NE(item, nullptr) << value;
        Combo_Choose(Combo_Cast(combo), item);
        Pump(4);
        ASSERT_EQ(Tavik_Plugin.zoom.selection, value);
    }
};

} // namespace

TEST_F(ZoomColoursTest, EveryKindLooksTheSameAtEveryZoom)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    int projectW = 0, projectH = 0;
    std::string path = folder + "/every-kind.vdml";
    Shell_WriteFile(path, ProjectWithEveryKind(&projectW, &projectH));
    int result = Run({[&] {
                         Window_Move(d->mainWindow, 0, 0, 1);
                         Window_SetSize(d->mainWindow, MAIN_W, MAIN_H, 0);
                         Pump(5);
                         Editor_ClearSelection();
                         Pump(5);
                         WINDOW* view = Tavik_Plugin.zoom.view;
                         ASSERT_TRUE(Window_IsWindow(view));
                         ASSERT_EQ(Tavik_Plugin.zoom.selection, 100);
                         // The whole project shows at 100 %, and not at 200 %.
                         ASSERT_LE(projectW, Window_GetViewWidth(view));
                         ASSERT_LE(projectH, Window_GetViewHeight(view));
                         ASSERT_GT(2 * projectH, Window_GetViewHeight(view));
                         std::vector<WINDOW*> objects;
                         for (const TAVIK_KIND_ENTRY& e : TavikKinds_Table) {
                             std::string name = std::string("o") + e.className;
                             WINDOW* o = FindText(name.c_str(), d->rootDesign);
                             ASSERT_NE(o, nullptr) << name;
                             for (WINDOW* other : objects) {
                                 WINDOWRECT a = o->rect, b = other->rect;
                                 ASSERT_TRUE(a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height ||
                                             b.y >= a.y + a.height)
                                     << name << " overlaps " << other->text.text;
                             }
                             objects.push_back(o);
                         }
                         std::vector<u8> first = LastFrame();
                         ASSERT_FALSE(first.empty());
                         std::vector<PICTURE> plain;
                         for (WINDOW* o : objects) plain.push_back(Capture(o, first));
                         WINDOWRECT canvas;
                         Window_GetScreenRect(view, &canvas);
                         // Row by row, so that one scroll brings several into view.
                         std::vector<size_t> order;
                         for (size_t k = 0; k < objects.size(); k++) order.push_back(k);
                         std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                             const WINDOWRECT &ra = objects[a]->rect, &rb = objects[b]->rect;
                             return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
                         });
                         for (i32 zoom : {50, 125, 200}) {
                             ChooseZoom(zoom);
                             std::vector<u8> frame = LastFrame();
                             for (size_t k : order) {
                                 const std::string kind = TavikKinds_Table[k].className;
                                 // Scrolled into view where the zoomed project is larger than the view.
                                 int left = canvas.x + view->clientRect.x, top = canvas.y + view->clientRect.y;
                                 PICTURE zoomed = Capture(objects[k], frame);
                                 if (zoomed.x0 < left || zoomed.y0 < top || zoomed.x1 > left + view->clientRect.width ||
                                     zoomed.y1 > top + view->clientRect.height) {
                                     Window_SetScrollX(view, view->scrollX + zoomed.x0 - left - 4);
                                     Window_SetScrollY(view, view->scrollY + zoomed.y0 - top - 4);
                                     Pump(3);
                                     frame = LastFrame();
                                     zoomed = Capture(objects[k], frame);
                                 }
                                 ASSERT_TRUE(zoomed.x0 >= left && zoomed.y0 >= top &&
                                             zoomed.x1 <= left + view->clientRect.width &&
                                             zoomed.y1 <= top + view->clientRect.height)
                                     << kind << " cannot be brought into view at " << zoom << " %";
                                 ASSERT_NEAR(zoomed.scale, zoom / 100.0, 1e-6);
                                 VERDICT v = Compare(plain[k], zoomed);
                                 bool off = v.zoomedOff > v.zoomedCount / 1000 || v.plainOff > v.plainCount / 1000;
                                 EXPECT_FALSE(off)
                                     << kind << " at " << zoom << " %: " << v.zoomedOff << " of " << v.zoomedCount
                                     << " zoomed pixels and " << v.plainOff << " of " << v.plainCount
                                     << " pixels at 100 % differ; see zoom_" << kind << "_*.png";
                                 if (off) {
                                     WriteCrop(plain[k], "zoom_" + kind + "_100.png");
                                     WriteCrop(zoomed, "zoom_" + kind + "_" + std::to_string(zoom) + ".png");
                                 }
                             }
                         }
                         // Straight back from 200 % to 100 %: the canvas fits, no bar stays.
                         ChooseZoom(100);
                         EXPECT_FALSE(view->flags & WINDOW_HSCROLL) << "the horizontal scroll bar stays";
                         EXPECT_FALSE(view->flags & WINDOW_VSCROLL) << "the vertical scroll bar stays";
                         EXPECT_EQ(view->scrollX, 0);
                         EXPECT_EQ(view->scrollY, 0);
                         std::vector<u8> back = LastFrame();
                         ASSERT_EQ(back.size(), first.size());
                         int differ = 0;
                         for (int y = canvas.y; y < canvas.y + canvas.height; y++)
                             for (int x = canvas.x; x < canvas.x + canvas.width; x++) {
                                 size_t i = (size_t(y) * MAIN_W + x) * 4;
                                 differ += std::memcmp(&first[i], &back[i], 3) != 0;
                             }
                         EXPECT_EQ(differ, 0) << "the canvas at 100 % is not drawn as it was at first";
                         if (differ) {
                             Golden_MakeOpaque(&first);
                             Golden_MakeOpaque(&back);
                             WritePng("zoom_first_at_100.png", first, MAIN_W, MAIN_H);
                             WritePng("zoom_back_at_100.png", back, MAIN_W, MAIN_H);
                         }
                     }},
                     {path});
    EXPECT_EQ(result, 0);
}
