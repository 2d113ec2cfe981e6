// The look of the controls through the GL driver on Mesa llvmpipe, against
// tests/controls/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1 rewrites them).
#include "controls/frame.h"
#include "controls/keyrec.h"
#include "controls/scrollbar.h"
#include "controls/skin_names.h"
#include "controls/static.h"
#include "foundation/keys.h"
#include "render/resources/resource_manager.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/panel_fixture.h"

namespace {

struct GlEnv : GlTest {
    void TestBody() override {}
    using GlTest::ExpectGolden;
    using GlTest::OpenWindow;
    using GlTest::SetUp;
    using GlTest::TearDown;
};

class ControlsGoldenTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        TestFonts_UseBundleFonts();
        UseDefaultFont(12);
        KeyRec_Register();
        gl.SetUp();
    }
    void TearDown() override
    {
        // The skins stay acquired: their textures go with this context.
        auto drop = [](const CONTROL_SKIN_IMAGE& image) {
            RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, image.name);
            Resource_ReleaseGpuData(e);
            Resource_Release(&Resource_Manager, e);
        };
        for (const auto& i : Skin_FrameImages) drop(i);
        for (const auto& i : Skin_ScrollBarImages) drop(i);
        drop(Skin_EditCorner);
        Window_DestroyChildren(root);
        gl.TearDown();
        PanelTest::TearDown();
    }

    // Paints the window and its subtree at their screen places.
    void Paint(WINDOW* w)
    {
        if (!(w->flags & WINDOW_VISIBLE)) return;
        Gfx_SetOrigin(&Gfx_Driver, w->screenX, w->screenY);
        WINDOW_REDRAWPROC redraw = w->Redraw ? w->Redraw : (w->klass ? w->klass->Redraw : nullptr);
        if (redraw) redraw(w, w->rect.width, w->rect.height);
        for (WINDOW* c = w->first; c; c = c->next) Paint(c);
    }
    void PaintAll(int width, int height)
    {
        gl.OpenWindow(width, height);
        Gfx_Driver.ClearRect(0, 0, width, height, 0x101010);
        for (WINDOW* w = root->first; w; w = w->next) Paint(w);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    }
    WINDOW* Create(const char* cls, const char* text, WINDOW* parent, int x, int y, int w, int h, int id = 0)
    {
        return Window_Create(cls, text, parent, id, {}, Window_MakeLayout(x, y, w, h, 0));
    }
    // The goldens of this folder, named from the render helper's folder.
    void Expect(const std::string& name) { gl.ExpectGolden("../../controls/golden/" + name); }

    GlEnv gl;
};

TEST_F(ControlsGoldenTest, FramesStaticAndRecorder)
{
    WINDOW* desk = Make(nullptr, 0, 0, 420, 300);
    WINDOW* a = Create("FRAME", "Settings", desk, 10, 10, 200, 150);
    Frame_SetStyle(a, 0x85 | 0x20 | 0x8);           // title, icons, resizable, border
    Window_SendMessage(a, MSG_MOUSEMOVE, 0, 10, 5); // hover the close icon
    WINDOW* label = Create("STATIC", "A framed label", a, 8, 8, 120, 24);
    Static_SetStyle(label, 1);
    WINDOW* keys = Create("KEYREC", "", a, 8, 44, 120, 22);
    KeyRec_SetStyle(keys, 1);
    KeyRec_SetKey(keys, 'S');
    KeyRec_SetModifiers(keys, 3);
    Window_SetFocus(keys, 1);
    WINDOW* b = Create("FRAME", "Skinned", desk, 220, 10, 190, 130);
    Frame_SetStyle(b, 0x201);
    WINDOW* c = Create("FRAME", "", desk, 10, 170, 190, 120);
    Frame_SetStyle(c, 0x100 | 0x80);
    for (WINDOW* w : {a, b, c, label, keys}) ASSERT_NE(w, nullptr);
    PaintAll(420, 300);
    Expect("frames");
}

TEST_F(ControlsGoldenTest, BothScrollBars)
{
    WINDOW* w = Make(nullptr, 10, 10, 200, 150);
    w->Redraw = [](WINDOW* win, int width, int height) {
        Gfx_Driver.FillRect(0, 0, width, height, 0x404040);
        return ScrollBar_Redraw(win, width, height);
    };
    ScrollBar_HandleMessage(w, MSG_CREATE, 0, 0, 0);
    Window_SetScrollSize(w, 600, 450);
    Window_SetScrollX(w, 200);
    Window_SetScrollY(w, 300);
    PaintAll(220, 170);
    Expect("scroll_bars");
}

} // namespace
