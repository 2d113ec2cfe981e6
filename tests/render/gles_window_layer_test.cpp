// A zoomed window's offscreen layer on the GL driver: the render pass draws
// its children into a render target, and freeing the layer deletes every GL
// object the driver made for it.
#include "tests/render/gl_counter.h"
#include "tests/render/gl_test_env.h"
#include "windows/render_pass.h"
#include "windows/window.h"

namespace {

// Each test starts from fresh window globals with a 64x64 root. Teardown frees the windows before
// GlTest::TearDown, so whatever they release is released while the GL test environment is still
// set up.
class WindowLayerTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        Window_Globals = WINDOWGLOBALS();
        root = Make(nullptr, 0, 0, 64, 64);
        Window_Globals.root = root;
    }
    void TearDown() override
    {
        Window_DestroyChildren(root);
        delete root;
        Window_Globals = WINDOWGLOBALS();
        GlTest::TearDown();
    }
    // Builds a visible window whose layout, rect and client rect all agree. Only windows with a
    // parent are linked and given a screen transform, so the root has neither.
    WINDOW* Make(WINDOW* parent, int x, int y, int w, int h)
    {
        WINDOW* win = Window_NewPlain();
        win->flags = WINDOW_VISIBLE;
        win->layout = Window_MakeLayout(x, y, w, h, 0);
        win->rect = {x, y, w, h};
        win->clientRect = {0, 0, w, h};
        if (parent) {
            Window_LinkChild(parent, win);
            Window_UpdateScreenTransform(win);
        }
        return win;
    }
    WINDOW* root = nullptr;
};

TEST_F(WindowLayerTest, ChildrenDrawIntoTheLayerAndFreeingDeletesItsGlObjects)
{
    WINDOW* zoomed = Make(root, 0, 0, 32, 32);
    zoomed->zoom = 2.0f;
    Window_SetLayer(zoomed, 1, 32, 32);
    WINDOW* child = Make(zoomed, 8, 8, 8, 8);
    child->Redraw = [](WINDOW*, int width, int height) {
        Gfx_Driver.FillRect(0, 0, width, height, 0x3F7F0000);
        return 0;
    };
    // Drawing the children into the layer turns its bitmap into a render target, and an inTarget
    // of 0 shows that the target was left again afterwards.
    Window_RenderLayer(zoomed);
    ASSERT_NE(zoomed->layer, nullptr);
    BITMAP* layer = &zoomed->layer->bitmap;
    ASSERT_NE(layer->texture, nullptr) << "the layer became a render target";
    EXPECT_EQ(context->inTarget, 0u);

    // Show the layer at its own size: the child sits at (8, 8).
    Gles_BeginFrame(context, width, height);
    Gfx_Driver.ClearRect(0, 0, width, height, 0);
    Gfx_Driver.DrawBitmap(0, 0, layer, 0, 0);
    auto f = ReadFrame();
    // The child covers 8 to 15 on both axes, so (10, 10) shows its fill, while (4, 4) and (20, 20)
    // show only the black clear.
    EXPECT_TRUE(Near(Pixel(f, 10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 4, 4), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(f, 20, 20), {0, 0, 0, 255}));

    // Counting starts only now, so the creates made by the render pass are left out, and each
    // count below is what freeing the layer deleted.
    GlCounter_Install();
    Window_FreeLayer(zoomed, 0, 0, 0);
    EXPECT_EQ(zoomed->layer, nullptr);
    EXPECT_EQ(GlCounter_Get("DeleteTextures"), 1);
    EXPECT_EQ(GlCounter_Get("DeleteFramebuffers"), 1);
    EXPECT_EQ(GlCounter_Get("DeleteRenderbuffers"), 1) << "the layer's stencil";
}

} // namespace
