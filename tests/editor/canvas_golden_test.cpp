// The canvas overlays on real pixels through the GL driver on Mesa llvmpipe:
// selection frames (the anchor's 4 px, the others' 2 px tinted), the eight
// handles with the hovered one inverted, the rubber band, the drop highlight,
// and the zoomed empty view with its frame and logo, drawn with the build's
// editor images (TAVIK_UPDATE_GOLDENS=1 rewrites the images in
// tests/editor/golden).
#include "editor/canvas.h"
#include "editor/tavik/zoom.h"
#include "runtime/engine.h"
#include "render/resources/resource_manager.h"
#include "runtime/project_header.h"
#include "tests/editor/editor_fixture.h"
#include "tests/objects/object_golden.h"
#include "tests/support/test_fonts.h"

namespace {

class CanvasGoldenTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The selection grid and the logos as the editor's bundle has them.
        ASSERT_TRUE(Resource_AddSourcePath(&Resource_Manager, art.c_str()));
        gl.SetUp();
        Paste(R"(<WINDOW class="Fader" text="A" x="20" y="20" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Fader" text="B" x="130" y="20" width="80" height="200" zoom="1"></WINDOW>
<WINDOW class="Knob" text="C" x="250" y="60" width="64" height="64"></WINDOW>
)");
        a = Find("A");
        b = Find("B");
        k = Find("C");
        ASSERT_TRUE(a && b && k);
        Editor_ClearSelection();
    }
    void TearDown() override
    {
        if (pointer) Cursor_Release(pointer);
        gl.TearDown();
        EditorTest::TearDown();
        Resource_RemoveSourceNamed(&Resource_Manager, art.c_str());
    }
    void Expect(const std::string& name, int w, int h) { ObjectGolden_Expect(&gl, name, w, h, "tests/editor/golden"); }

    const std::string art = std::string(TestFonts_ResourcesPath()) + "/Editor";
    ObjectGlEnv gl;
    WINDOW *a = nullptr, *b = nullptr, *k = nullptr;
    CURSOR* pointer = nullptr;
};

TEST_F(CanvasGoldenTest, SelectionHandlesAndBand)
{
    SelectOnly({b, a}); // A, selected last, is the anchor
    ASSERT_EQ(Editor_AnchorEntry()->window, a);
    // The pointer over C's bottom-right handle: the handles show, that one inverted.
    pointer = Cursor_Acquire(250 + 62, 60 + 62, 0, 0);
    ASSERT_NE(pointer, nullptr);
    ASSERT_EQ(Cursor_GetWindow(pointer), k);
    // A band over the interface, as a press on its empty area starts it.
    EditorWindowHandle* band = Editor_GetHandle(iface);
    band->workX = 240;
    band->workY = 160;
    band->workWidth = 100;
    band->workHeight = 50;
    ObjectGolden_Paint(&gl, iface, 360, 240);
    Editor_RubberBandPainter(iface, 360, 240);
    Expect("selection_handles_band", 360, 240);
}

TEST_F(CanvasGoldenTest, DropHighlight)
{
    struct {
        u32 type, reserved, color;
    } colour = {EDITOR_DRAG_COLOR, 0, 0x7F0000};
    ASSERT_EQ(Window_SendMessage(b, MSG_DRAG_ENTER, long(&colour), 5, 5), 1);
    ObjectGolden_Paint(&gl, iface, 360, 240);
    Expect("drop_highlight", 360, 240);
}

TEST_F(CanvasGoldenTest, ZoomedEmptyViewWithFrame)
{
    Window_Destroy(iface);
    iface = nullptr;
    engine->width = 400;
    engine->height = 300;
    Window_SetRect(host, 0, 0, 360, 240);
    Window_SetProcs(host, Engine_HostMessage, Engine_HostRedraw, 0);
    CANVAS_ZOOM zoom;
    zoom.selection = 50;
    Zoom_Install(&zoom, engine);
    EXPECT_EQ(host->clientRect.x, 80);
    EXPECT_EQ(host->clientRect.y, 45);
    gl.OpenWindow(360, 240);
    Gfx_Driver.ClearRect(0, 0, 360, 240, 0x303030);
    ZoomView_Paint(host, 360, 240);
    Expect("zoomed_empty_view", 360, 240);
    Zoom_Uninstall(&zoom);
}

} // namespace
