// The Fader's two inspector pages (the common block included) drawn through
// the GL driver on Mesa llvmpipe with the bundle's fonts and the toolkit skin,
// held against tests/editor/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1
// rewrites them; look at each one before committing it).
#include <cstdlib>

#include "render/gl/gles.h"
#include "tests/editor/inspector_fixture.h"
#include "tests/objects/object_golden.h"
#include "tests/support/golden_image.h"
#include "windows/input.h"

namespace {

class InspectorGoldenTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        gl.SetUp(); // the GL driver replaces the recording one
    }
    void TearDown() override
    {
        InspectorTest::TearDown();
        gl.TearDown();
    }
    // A window, then its children, each at its screen place and cut to it.
    static void Paint(WINDOW* window)
    {
        if (!Window_IsVisible(window)) return;
        WINDOWRECT r;
        Window_GetScreenRect(window, &r);
        Gfx_SetOrigin(&Gfx_Driver, r.x, r.y);
        Mac_SetViewport(&Gfx_Driver, {0, 0, r.width, r.height});
        if (window->Redraw)
            window->Redraw(window, r.width, r.height);
        else if (window->klass && window->klass->Redraw)
            window->klass->Redraw(window, r.width, r.height);
        for (WINDOW* c = window->first; c; c = c->next) Paint(c);
    }
    void Expect(WINDOW* page, const std::string& name)
    {
        // Only this page is drawn: the other one is hidden meanwhile.
        for (WINDOW* p : pages) Window_Show(p, p == page, 0);
        int w = Window_GetWidth(page), h = Window_GetHeight(page);
        gl.OpenWindow(w, h);
        Gfx_Driver.context.clip = {0, 0, w, h};
        Gfx_Driver.ClearRect(0, 0, w, h, 0x101010);
        Paint(page);
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Mac_SetViewport(&Gfx_Driver, {0, 0, w, h});
        Gles_EndFrame();
        std::string path = std::string(TAVIK_SOURCE_DIR) + "/tests/editor/golden/" + name + ".png";
        std::vector<u8> frame = gl.ReadFrame();
        Golden_MakeOpaque(&frame);
        Golden_Expect(path, frame, w, h, 3, name);
    }

    ObjectGlEnv gl;
};

TEST_F(InspectorGoldenTest, FaderPages)
{
    WINDOW* f = Add(R"(<WINDOW class="Fader" text="fader" x="10" y="20" width="40" height="120" zoom="1" )"
                    R"(value="1" unit=" dB" precision="2" grid="1" grid_steps="5" cursor="2"></WINDOW>)");
    ASSERT_NE(f, nullptr);
    Select({f});
    Expect(pages[0], "inspector_fader_properties");
    Expect(pages[1], "inspector_fader_behavior");
}

// The Pads' Properties page in the "Colored Bitmap" style: the image rows
// and the On colour shown, the Off colour hidden by the per-pad colours.
TEST_F(InspectorGoldenTest, PadsProperties)
{
    WINDOW* p = Add(R"(<WINDOW class="Pads" text="pads" x="10" y="20" width="120" height="120" row="4" column="3" )"
                    R"(label="3" multicolor="1" style="2" bitmap_off="pad_off" color="865343,16711680"></WINDOW>)");
    ASSERT_NE(p, nullptr);
    Select({p});
    Expect(pages[0], "inspector_pads_properties");
}

} // namespace
