// The running editor drawn on Mesa through EGL. Every frame of the main loop
// is rendered as the editor renders it (partial repaints, the default) into
// one surface that keeps its pixels between frames, as a window's back buffer
// does, and then as a full redraw into a second surface. A user's session
// runs meanwhile: Fader values sent with oscsend, a click that selects and
// one on the empty page that deselects, a drag, a delete, an undo and a large
// project opened; after every frame the two pictures must be identical. The
// toolbar, with Undo enabled and Redo disabled, is held against its golden
// (tests/apps/golden; TAVIK_UPDATE_GOLDENS=1 rewrites it).
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/alert.h"
#include "host/oswindow.h"
#include "host/pump.h"
#include "runtime/object.h"
#include "runtime/variable.h"
#include "tests/apps/gl_shell_fixture.h"
#include "tests/support/netns.h"
#include "windows/hint.h"
#include "windows/modal.h"
#include "windows/render_pass.h"
#include "windows/window.h"
#include "windows/winsys.h"

namespace {

constexpr long CTRL = 2;

// Two surfaces of the main window's size, each with its driver context.
struct BOTHWAYS {
    GLSURFACE* surface[2] = {};
    GLES_CONTEXT* gles[2] = {};
    int width = 0, height = 0;
    std::string step = "start";
    int compared = 0, differing = 0;
    std::vector<std::string> failures;
    std::vector<u8> last; // the editor's last frame

    void Release()
    {
        for (int i = 0; i < 2; i++) {
            if (gles[i]) Gles_DestroyContext(gles[i]);
            if (surface[i]) GlContext_DestroySurface(surface[i]);
            gles[i] = nullptr;
            surface[i] = nullptr;
        }
        width = height = 0;
    }
    bool Open(int w, int h)
    {
        Release();
        for (int i = 0; i < 2; i++) {
            surface[i] = GlContext_CreateSurface(w, h);
            if (!surface[i] || !GlContext_MakeCurrent(surface[i])) return false;
            gles[i] = Gles_CreateContext(kDesktop);
            if (!gles[i]) return false;
        }
        width = w;
        height = h;
        return true;
    }
    void Use(int i)
    {
        GlContext_MakeCurrent(surface[i]);
        Gles_SetCurrentContext(gles[i]);
        Gles_BeginFrame(gles[i], width, height);
    }
    std::vector<u8> Read(int i)
    {
        std::vector<u8> frame(size_t(width) * height * 4);
        GlContext_ReadPixels(surface[i], frame.data(), width, height);
        Golden_MakeOpaque(&frame);
        return frame;
    }
};

BOTHWAYS g_both;

void Compare(const std::vector<u8>& partial, const std::vector<u8>& full)
{
    g_both.compared++;
    int w = g_both.width, h = g_both.height, off = 0;
    int left = w, top = h, right = -1, bottom = -1;
    std::vector<u8> diff(partial.size(), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t i = (size_t(y) * w + x) * 4;
            diff[i + 3] = 255;
            if (std::memcmp(&partial[i], &full[i], 3) == 0) continue;
            diff[i] = 255;
            off++;
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
    if (!off) return;
    // The first differing frame of each step is kept for a look.
    if (g_both.failures.empty() || g_both.failures.back().rfind(g_both.step, 0) != 0) {
        std::string base = "partial_redraw_" + std::to_string(g_both.failures.size());
        WritePng(base + "_partial.png", partial, w, h);
        WritePng(base + "_full.png", full, w, h);
        WritePng(base + "_diff.png", diff, w, h);
        g_both.failures.push_back(g_both.step + ": " + std::to_string(off) + " pixels differ in (" +
                                  std::to_string(left) + ", " + std::to_string(top) + ") - (" + std::to_string(right) +
                                  ", " + std::to_string(bottom) + "), see " + base + "_*.png");
    }
    g_both.differing++;
}

// The main-loop step's frame: the editor's own, then the full redraw it must equal.
void RenderBothWays(int force)
{
    WINDOW* main = Editor_Document.mainWindow;
    OSWindow* os = Window_IsWindow(main) ? main->osWindow : nullptr;
    if (!os || os->width < 1 || os->height < 1) {
        Window_RenderFrame(force);
        return;
    }
    bool fresh = os->width != g_both.width || os->height != g_both.height;
    // New surfaces hold nothing yet: the first frame on them is a whole one.
    if (fresh && !g_both.Open(os->width, os->height)) {
        ADD_FAILURE() << "no surface of " << os->width << " x " << os->height;
        return;
    }
    u32 presents = os->presentCount;
    g_both.Use(0);
    Window_RenderFrame(fresh ? 1 : force);
    if (os->presentCount == presents) return;
    std::vector<u8> partial = g_both.Read(0);
    g_both.last = partial;
    g_both.Use(1);
    Window_RenderFrame(1);
    Compare(partial, g_both.Read(1));
}

// Runs main-loop steps (each draws a frame both ways) until done answers true.
bool PumpUntil(const std::function<bool()>& done, int steps = 300)
{
    for (int i = 0; i < steps; i++) {
        if (done()) return true;
        // The editor's loop: a step, then the idle work (the runtime's frame).
        Sys_Pump();
        Window_RunIdleHook(Editor_Document.mainWindow);
    }
    return done();
}

void Pump(int steps)
{
    PumpUntil([] { return false; }, steps);
}

float FaderX(WINDOW* fader)
{
    OBJECT* object = fader ? Object_Cast(fader) : nullptr;
    for (VARIABLE* v = object ? object->variables.first : nullptr; v; v = v->next)
        if (v->name.Compare("x") == 0 && v->values) return static_cast<const float*>(v->values)[0];
    return -1;
}

SHELL_POINT Middle(WINDOW* w)
{
    WINDOWRECT r;
    Window_GetScreenRect(w, &r);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

void Click(SHELL_POINT p)
{
    HostPump_Post(MSG_MOUSEMOVE, p.x, p.y);
    HostPump_Post(MSG_LBUTTONDOWN, p.x, p.y);
    HostPump_Post(MSG_LBUTTONUP, p.x, p.y);
}

void Drag(SHELL_POINT from, SHELL_POINT to)
{
    HostPump_Post(MSG_MOUSEMOVE, from.x, from.y);
    HostPump_Post(MSG_LBUTTONDOWN, from.x, from.y);
    for (int i = 1; i <= 8; i++)
        HostPump_Post(MSG_MOUSEMOVE, from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
    HostPump_Post(MSG_LBUTTONUP, to.x, to.y);
}

// Two Faders and a Knob on an interface; the large project has a grid of them.
std::string Project(int columns, int rows)
{
    std::string text =
        "<VDML>\n<PROJECT version=\"5800\" width=\"667\" height=\"331\"/>\n"
        "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"667\" height=\"331\">\n";
    if (!columns) {
        text += "<WINDOW class=\"Fader\" text=\"Fader1\" x=\"60\" y=\"40\" width=\"80\" height=\"200\" "
                "zoom=\"1\"></WINDOW>\n"
                "<WINDOW class=\"Fader\" text=\"Fader2\" x=\"200\" y=\"40\" width=\"80\" height=\"200\" "
                "zoom=\"1\"></WINDOW>\n"
                "<WINDOW class=\"Knob\" text=\"Knob1\" x=\"330\" y=\"60\" width=\"64\" height=\"64\"></WINDOW>\n";
    }
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < columns; x++)
            text += "<WINDOW class=\"Fader\" text=\"F" + std::to_string(y * columns + x) + "\" x=\"" +
                    std::to_string(10 + x * 24) + "\" y=\"" + std::to_string(10 + y * 60) +
                    "\" width=\"80\" height=\"200\" zoom=\"1\"></WINDOW>\n";
    return text + "</WINDOW>\n</VDML>\n";
}

// oscsend to the editor's port; the datagram waits in its socket once it returns.
bool OscSend(const std::string& address, float value)
{
    std::string command = "oscsend 127.0.0.1 8003 " + address + " f " + std::to_string(value) + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

class EditorFramesTest : public GlShellTest {
protected:
    void SetUp() override
    {
        GlShellTest::SetUp();
        if (HasFatalFailure()) return;
        Sys_GetLayers()->renderFrame = RenderBothWays;
        g_both = BOTHWAYS();
    }
    void TearDown() override
    {
        g_both.Release();
        GlShellTest::TearDown();
    }
};

} // namespace

TEST_F(EditorFramesTest, PartialRepaintsEqualAFullRedraw)
{
    IsolatedThread isolated("redraw");
    if (!isolated.inside) GTEST_SKIP() << "no network namespace here";
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string small = folder + "/two-faders.vdml", large = folder + "/large.vdml";
    Shell_WriteFile(small, Project(0, 0));
    Shell_WriteFile(large, Project(24, 5));
    auto step = [](const char* name) { g_both.step = name; };
    int result = Run({[&] {
                         Window_Move(d->mainWindow, 0, 0, 1);
                         Window_SetSize(d->mainWindow, 1024, 640, 0);
                         step("the project opened");
                         Pump(5);
                         WINDOW* fader = FindText("Fader2", d->rootDesign);
                         ASSERT_NE(fader, nullptr);
                         for (float value : {0.2f, 0.9f, 0.35f, 0.65f}) {
                             step("Fader2 moved by OSC");
                             ASSERT_TRUE(OscSend("/Fader2/x", value));
                             EXPECT_TRUE(PumpUntil([&] { return std::fabs(FaderX(fader) - value) < 1e-4f; }))
                                 << "x stays " << FaderX(fader) << ", not " << value;
                             Pump(3);
                         }
                         WINDOW* one = FindText("Fader1", d->rootDesign);
                         ASSERT_NE(one, nullptr);
                         step("Fader1 selected by a click");
                         Click(Middle(one));
                         EXPECT_TRUE(PumpUntil([&] { return d->selectionCount == 1; }));
                         Pump(3);
                         step("deselected by a click on the empty page");
                         Click({Middle(one).x + 350, Middle(one).y});
                         EXPECT_TRUE(PumpUntil([&] { return !Editor_GetHandle(one)->selected; }));
                         Pump(3);
                         step("Fader1 dragged");
                         WINDOWRECT before = one->rect;
                         Drag(Middle(one), {Middle(one).x + 40, Middle(one).y + 30});
                         EXPECT_TRUE(PumpUntil([&] { return one->rect.x != before.x && !HostPump_Pending(); }));
                         Pump(3);
                         step("Fader1 deleted");
                         Editor_Select(one, 1);
                         KeyDown(269);
                         KeyUp(269);
                         EXPECT_TRUE(PumpUntil([&] { return !FindText("Fader1", d->rootDesign); }));
                         Pump(3);
                         step("the delete undone");
                         Chord({CTRL}, 'Z');
                         EXPECT_TRUE(PumpUntil([&] { return FindText("Fader1", d->rootDesign) != nullptr; }));
                         Pump(3);
                         step("a large project opened under the pointer");
                         alertAnswers.push_back(ALERT_NO); // the edits are not saved
                         HostPump_PostDocument(MSG_DOCUMENT_OPEN, large.c_str());
                         EXPECT_TRUE(PumpUntil([&] { return FindText("F119", d->rootDesign) != nullptr; }));
                         Pump(5);
                     }},
                     {small});
    EXPECT_EQ(result, 0);
    EXPECT_GE(g_both.compared, 12);
    EXPECT_EQ(g_both.differing, 0) << g_both.differing << " of " << g_both.compared << " frames differ";
    for (const std::string& f : g_both.failures) ADD_FAILURE() << f;
}

TEST_F(EditorFramesTest, ToolbarShowsEnabledAndDisabledButtons)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Run({[&] {
        Window_Move(d->mainWindow, 0, 0, 1);
        Window_SetSize(d->mainWindow, 1024, 640, 0);
        PasteFader("A", 10, 10); // Undo enabled, Redo not
        Editor_ClearSelection();
        Pump(5);
        WINDOW* undo = Window_FindById(d->mainWindow, FOURCC("undo"));
        WINDOW* redo = Window_FindById(d->mainWindow, FOURCC("redo"));
        ASSERT_TRUE(undo && redo);
        EXPECT_TRUE(Window_IsEnabled(undo));
        EXPECT_FALSE(Window_IsEnabled(redo));
        // The strip from the main window's left edge past the plug-in's buttons.
        WINDOWRECT first;
        Window_GetScreenRect(Window_FindById(d->mainWindow, FOURCC("new ")), &first);
        int top = first.y - 3, height = first.height + 6, width = 480;
        ASSERT_EQ(g_both.last.size(), size_t(g_both.width) * g_both.height * 4);
        ASSERT_LE(top + height, g_both.height);
        std::vector<u8> strip;
        for (int y = top; y < top + height; y++) {
            const u8* row = &g_both.last[(size_t(y) * g_both.width) * 4];
            strip.insert(strip.end(), row, row + width * 4);
        }
        Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/apps/golden/toolbar.png", strip, width, height, 2,
                      "toolbar");
        // The disabled Redo takes no pointer, yet its hint shows.
        Window_EnableHints(1);
        SHELL_POINT p = Middle(redo);
        HostPump_Post(MSG_MOUSEMOVE, p.x, p.y);
        EXPECT_TRUE(PumpUntil([&] { return Window_Globals.hintWindow && Window_GetHintTarget() == redo; }));
        cstring<4096> shown;
        if (Window_Globals.hintWindow) Window_GetText(Window_Globals.hintWindow, &shown);
        EXPECT_STREQ(shown.text, "Redo\n(Ctrl+Y)");
    }});
}
