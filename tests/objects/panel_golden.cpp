// The look of the panel-like classes on real pixels (GL driver on Mesa
// llvmpipe), held against goldens in tests/objects/golden
// (TAVIK_UPDATE_GOLDENS=1 rewrites them): Containers without tabs and with
// one, two and three pages; Pads and Switches in the plain style and with
// pictures; a Menu; the three Surface LCD displays; an Image in its three
// sizing modes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/container.h"
#include "objects/image.h"
#include "objects/menu.h"
#include "objects/pads.h"
#include "objects/surface_lcd.h"
#include "objects/switches.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "runtime/engine.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/object_golden.h"
#include "tests/support/golden_image.h"

namespace {

// A 64 x 48 picture of four coloured quarters with a white diagonal, so that
// stretching, fitting and tinting all show.
struct TestPicture {
    BITMAP bitmap = {};
    std::vector<u32> pixels;
    // Fills w x h pixels row by row; bitmap points into pixels, so the picture must live as long
    // as the bitmap is in use.
    TestPicture(int w, int h, u32 tint)
    {
        pixels.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Quarter index: 0 is top left, 1 top right, 2 bottom left and 3 bottom right.
                u32 quarter = (x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2);
                static const u32 colors[4] = {0xFFD04030, 0xFF30A050, 0xFF3050D0, 0xFFE0C020};
                // The tint is XORed in; lit uses 0x00FFFFFF, which flips the low three bytes and
                // keeps the top byte.
                u32 c = colors[quarter] ^ tint;
                // This marks points near the diagonal from 0,0 to w,h: for 64 x 48 the point 32,24
                // gives 32*48 - 24*64 = 0, and any result under 64 + 48 = 112 turns white.
                if (std::abs(x * h - y * w) < w + h) c = 0xFFFFFFFF;
                pixels[size_t(y) * size_t(w) + size_t(x)] = c;
            }
        bitmap.format = 0x8888;
        bitmap.width = u16(w);
        bitmap.height = u16(h);
        bitmap.pixels = pixels.data();
    }
};

class PanelGoldenTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // An in-memory source serves the two pictures by name and is given the addresses of the
        // fixture's own bitmaps.
        memory = new ResourceSourceMem;
        memory->addBitmap("pictures/quarters", &quarters.bitmap);
        memory->addBitmap("pictures/lit", &lit.bitmap);
        Resource_AddSource(&Resource_Manager, memory);
        Container_Register(engine);
        Tab_Register(engine);
        Pads_Register(engine);
        Switches_Register(engine);
        TavikMenu_Register(engine);
        MackieDisplay_Register(engine);
        Image_Register(engine);
        gl.SetUp();
    }
    void TearDown() override
    {
        // Objects are destroyed first, then GL goes and the classes are unregistered in reverse
        // order of registration; surface texts and editor mode are reset for later tests, the
        // pictures' textures are released, and the source is removed before it is deleted.
        Clear();
        gl.TearDown();
        Image_Unregister();
        MackieDisplay_Unregister();
        TavikMenu_Unregister();
        Switches_Unregister();
        Pads_Unregister();
        Tab_Unregister();
        Container_Unregister();
        Engine_ClearSurfaceTexts();
        engine->editorMode = 0;
        Bitmap_ReleaseTexture(&quarters.bitmap);
        Bitmap_ReleaseTexture(&lit.bitmap);
        Resource_RemoveSource(&Resource_Manager, memory);
        delete memory;
        ObjectTest::TearDown();
    }
    void Paint(int width, int height) { ObjectGolden_Paint(&gl, Parent(), width, height, true); }
    // Compared opaque, as the panel shows on screen: flat fills leave alpha 0.
    void ExpectGolden(const std::string& name, int width, int height)
    {
        std::vector<u8> frame = gl.ReadFrame();
        Golden_MakeOpaque(&frame);
        Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/objects/golden/" + name + ".png", frame, width, height, 3,
                      name);
    }
    static void AddTab(WINDOW* parent, const char* name)
    {
        // Adds a Tab with an empty layout directly inside the container, and each tab becomes a
        // page.
        Window_Create("Tab", name, parent, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 0, 0, 0));
    }

    TestPicture quarters{64, 48, 0};
    TestPicture lit{64, 48, 0x00FFFFFF};
    ResourceSourceMem* memory = nullptr;
    ObjectGlEnv gl;
};

TEST_F(PanelGoldenTest, ContainersWithoutTabsAndWithOneTwoAndThree)
{
    // One container has no tabs, then three with meta="1" at x 170, 330 and 490 hold 1, 2 and 3
    // tabs.
    OBJECT* plain = FromXml("Container", "", 10, 10, 150, 150);
    ASSERT_NE(plain, nullptr);
    const char* names[3] = {"Mix", "Fx", "Keys"};
    for (int tabs = 1; tabs <= 3; tabs++) {
        OBJECT* c = FromXml("Container", "meta=\"1\"", 10 + tabs * 160, 10, 150, 150);
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < tabs; i++) AddTab(c, names[i]);
    }
    Frame();
    Paint(650, 170);
    ExpectGolden("containers_tabs", 650, 170);
}

TEST_F(PanelGoldenTest, PadsAndSwitchesPlainAndWithPictures)
{
    PADS* plain = static_cast<PADS*>(FromXml("Pads", "row=\"2\" column=\"3\"", 10, 10, 180, 120));
    PADS* pictures = static_cast<PADS*>(FromXml(
        "Pads", "row=\"2\" column=\"3\" style=\"2\" bitmap_off=\"pictures/quarters\" bitmap_on=\"pictures/lit\"", 200,
        10, 180, 120));
    SWITCHES* switches =
        static_cast<SWITCHES*>(FromXml("Switches", "row=\"2\" column=\"3\" label=\"2\"", 390, 10, 180, 120));
    SWITCHES* radio = static_cast<SWITCHES*>(
        FromXml("Switches",
                "row=\"1\" column=\"4\" radio=\"1\" style=\"1\" bitmap_off=\"pictures/quarters\" "
                "bitmap_on=\"pictures/lit\"",
                10, 140, 560, 80));
    ASSERT_TRUE(plain && pictures && switches && radio);
    // Elements are written only after a first Frame, since the Pads tests read the row * column
    // elements of x only after one.
    Frame();
    // One cell on in each.
    static_cast<float*>(plain->x.values)[4] = 1.0f;
    static_cast<float*>(pictures->x.values)[1] = 1.0f;
    static_cast<float*>(switches->x.values)[0] = 1.0f;
    // Two switches are on, elements 0 and 5, the first and last of the 2 x 3 grid.
    static_cast<float*>(switches->x.values)[5] = 1.0f;
    static_cast<float*>(radio->x.values)[2] = 1.0f;
    // Each object is flagged as set from outside, so the next Frame's ticks take the written
    // values.
    for (OBJECT* o : {static_cast<OBJECT*>(plain), static_cast<OBJECT*>(pictures), static_cast<OBJECT*>(switches),
                      static_cast<OBJECT*>(radio)})
        o->objectFlags |= OBJECT_PARAM_FROM_OUTSIDE;
    Frame();
    Paint(580, 230);
    ExpectGolden("pads_switches", 580, 230);
}

TEST_F(PanelGoldenTest, MenuAndTheThreeSurfaceDisplays)
{
    engine->editorMode = 1; // the displays show their fixed editor texts
    OBJECT* menu = FromXml("TavikMenu", "content=\"Sine,Saw,Square\"", 10, 10, 140, 40);
    // The display values 0, 1 and 2 choose the three displays, sized 520 x 60, 260 x 50 and 100 x
    // 50.
    OBJECT* lcd = FromXml("SurfaceLCD", "display=\"0\"", 10, 60, 520, 60);
    OBJECT* time = FromXml("SurfaceLCD", "display=\"1\"", 10, 130, 260, 50);
    OBJECT* assignment = FromXml("SurfaceLCD", "display=\"2\"", 280, 130, 100, 50);
    ASSERT_TRUE(menu && lcd && time && assignment);
    Frame();
    Paint(540, 190);
    ExpectGolden("menu_surface_lcd", 540, 190);
}

TEST_F(PanelGoldenTest, ImageInItsThreeSizingModes)
{
    // Natural size, fitted inside the frame keeping proportions, stretched.
    OBJECT* natural = FromXml("Image", "bitmap=\"pictures/quarters\"", 10, 10, 64, 48);
    // resizeable 1 and 2 select fitting and stretching, in the order given by the comment above;
    // the natural one is framed at the picture's own 64 x 48.
    OBJECT* fitted = FromXml("Image", "bitmap=\"pictures/quarters\" resizeable=\"1\"", 90, 10, 160, 60);
    OBJECT* stretched = FromXml("Image", "bitmap=\"pictures/quarters\" resizeable=\"2\"", 260, 10, 90, 120);
    ASSERT_TRUE(natural && fitted && stretched);
    Frame();
    Paint(360, 140);
    ExpectGolden("image_modes", 360, 140);
}

} // namespace
