// The controls' golden fixture: the control classes with the build's toolkit
// skin and fonts, painted through the GL driver on Mesa llvmpipe and held
// against tests/controls/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1 rewrites
// them; look at each one before committing it).
#pragma once

#include <string>
#include <vector>

#include "controls/keyrec.h"
#include "controls/skin_images.h"
#include "controls/skin_names.h"
#include "render/resources/resource_manager.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/panel_fixture.h"

struct GlEnv : GlTest {
    void TestBody() override {}
    using GlTest::height;
    using GlTest::OpenWindow;
    using GlTest::ReadFrame;
    using GlTest::SetUp;
    using GlTest::TearDown;
    using GlTest::width;
};

// The skins stay acquired: their textures go with the test's GL context.
inline void ControlsGolden_DropSkinTextures()
{
    auto drop = [](const CONTROL_SKIN_IMAGE& image) {
        RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, image.name);
        Resource_ReleaseGpuData(e);
        Resource_Release(&Resource_Manager, e);
    };
    for (const auto& i : Skin_FrameImages) drop(i);
    for (const auto& i : Skin_ScrollBarImages) drop(i);
    drop(Skin_EditCorner);
    for (const auto& i : Skin_ListTreeDockImages) drop(i);
}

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
        ControlsGolden_DropSkinTextures();
        Window_DestroyChildren(root);
        gl.TearDown();
        PanelTest::TearDown();
    }

    // Paints the window, its subtree and then its overlay (as a frame does)
    // at their screen places.
    void Paint(WINDOW* w)
    {
        if (!(w->flags & WINDOW_VISIBLE)) return;
        Gfx_SetOrigin(&Gfx_Driver, w->screenX, w->screenY);
        WINDOW_REDRAWPROC redraw = w->Redraw ? w->Redraw : (w->klass ? w->klass->Redraw : nullptr);
        if (redraw) redraw(w, w->rect.width, w->rect.height);
        for (WINDOW* c = w->first; c; c = c->next) Paint(c);
        if (w->OverlayPainter) {
            Gfx_SetOrigin(&Gfx_Driver, w->screenX, w->screenY);
            w->OverlayPainter(w, w->rect.width, w->rect.height);
        }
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
    // The frame, made opaque, against this folder's golden.
    void Expect(const std::string& name)
    {
        std::vector<u8> frame = gl.ReadFrame();
        Golden_MakeOpaque(&frame);
        Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/controls/golden/" + name + ".png", frame, gl.width,
                      gl.height, 2, name);
    }

    GlEnv gl;
};
