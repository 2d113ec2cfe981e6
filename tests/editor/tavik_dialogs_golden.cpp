// "Edit Resource" and "Manage Resolutions" drawn by the window system's
// render pass through the GL driver on Mesa llvmpipe, held against
// tests/editor/golden/<name>.png (TAVIK_UPDATE_GOLDENS=1 rewrites them; look
// at each one before committing it).
#include "controls/list.h"
#include "controls/text_field.h"
#include "editor/tavik/resolutions.h"
#include "editor/tavik/resource_editor.h"
#include "foundation/base64.h"
#include "render/gl/gles.h"
#include "tests/editor/inspector_fixture.h"
#include "tests/objects/object_golden.h"
#include "tests/render/resource_fixtures.h"
#include "tests/support/golden_image.h"
#include "windows/render_pass.h"

namespace {

// Builds on the inspector fixture and swaps in the GL driver, so dialogs are drawn by the real
// render pass. TearDown undoes the set-up steps in reverse order.
class TavikDialogGoldenTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        gl.SetUp(); // the GL driver replaces the recording one
        // EditResource takes the first resource of this source, which is the one AddPicture reads
        // in.
        Resource_AddSource(&Resource_Manager, &engine->resourceSource);
    }
    void TearDown() override
    {
        // ManageResolutions destroys its frame itself, so the frame is checked before it is
        // destroyed here.
        if (Window_IsWindow(frame)) Window_Destroy(frame);
        // Clears the editor's resource before the source that holds it is removed.
        ResEdit_SetResource(nullptr);
        Resource_RemoveSource(&Resource_Manager, &engine->resourceSource);
        InspectorTest::TearDown();
        gl.TearDown();
    }
    // The frame at the top-left corner, drawn whole by the render pass.
    void Expect(const std::string& name)
    {
        // Puts the frame at the framebuffer's origin, so its rectangle is exactly the w by h area
        // that is read back.
        Window_Move(frame, 0, 0, 1);
        int w = frame->rect.width, h = frame->rect.height;
        gl.OpenWindow(w, h);
        Gfx_Driver.context.clip = {0, 0, w, h};
        // Clears the whole area to one fixed colour first, so pixels the tree leaves uncovered are
        // the same on every run.
        Gfx_Driver.ClearRect(0, 0, w, h, 0x101010);
        GFXRECT region[64];
        // The region array holds 64 rectangles, and 64 is passed as its capacity.
        Window_RenderTree(frame, region, 0, 64, {0, 0, w, h}, 1, RENDERTARGET{0, 0, 1, nullptr});
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
        Mac_SetViewport(&Gfx_Driver, {0, 0, w, h});
        Gles_EndFrame();
        std::vector<u8> pixels = gl.ReadFrame();
        Golden_MakeOpaque(&pixels);
        Golden_Expect(std::string(TAVIK_SOURCE_DIR) + "/tests/editor/golden/" + name + ".png", pixels, w, h, 3, name);
    }
    // A 300 x 100 picture: a blue band over grey.
    void AddPicture()
    {
        const u32 w = 300, h = 100;
        fixtures::Bytes pixels(size_t(w) * h * 4);
        for (u32 y = 0; y < h; y++)
            for (u32 x = 0; x < w; x++) {
                u8* p = &pixels[(size_t(y) * w + x) * 4];
                // Rows 30 to 69 form the 40-row band. For example, pixel (0, 30) starts at byte
                // (30 * 300 + 0) * 4 = 36000 and gets 40, 90, 220, 255 in RGBA order.
                bool band = y >= 30 && y < 70;
                p[0] = band ? 40 : 150, p[1] = band ? 90 : 150, p[2] = band ? 220 : 150, p[3] = 255;
            }
        fixtures::Bytes bytes = fixtures::SimplePng(w, h, PNG_FORMAT_RGBA, pixels);
        dstring text(8192);
        // The PNG bytes go base64-encoded into the data attribute of a single RESOURCE element,
        // which the host reads as project XML.
        text.Append("<RESOURCE name=\"background\" type=\"png\" data=\"");
        Mac_Base64Encode(&text, bytes.data(), u32(bytes.size()));
        text.Append("\"/>");
        ASSERT_EQ(Window_ReadXml(host, text.text, nullptr, nullptr, nullptr, 0, 0, 0), 1);
    }

    ObjectGlEnv gl;
    WINDOW* frame = nullptr;
};

TEST_F(TavikDialogGoldenTest, EditResource)
{
    AddPicture();
    ResEdit_SetResource(ProjectResource_First(&engine->resourceSource));
    frame = ResEdit_Create(root);
    ASSERT_NE(frame, nullptr);
    Expect("tavik_edit_resource");
}

TEST_F(TavikDialogGoldenTest, ManageResolutions)
{
    DEVICE_RESOLUTIONS resolutions;
    Resolution_LinkFactory(&resolutions);
    Resolution_AddUser(&resolutions, "Studio tablet", 1280, 800);
    Resolution_AddUser(&resolutions, "Wall screen", 1920, 1080);
    frame = Resolution_CreateManager(&resolutions, root);
    ASSERT_NE(frame, nullptr);
    for (WINDOW* c = frame->first; c; c = c->next)
        if (auto* panel = dynamic_cast<DeviceResolutionManagerWindow*>(c)) {
            // Selects a row of the user list and types a width that is not a plain number, so the
            // golden shows the dialog in the state validateFields leaves it.
            ListBox_SelectRow(ListBox_GetFirstRow(panel->userList), 1);
            TextField_SetText(panel->widthField, "12ab");
            panel->validateFields(0);
        }
    Expect("tavik_manage_resolutions");
    // Destroyed here while the resolutions are still alive, before the users are freed; the
    // factory entries are only detached from the list.
    Window_Destroy(frame);
    Resolution_FreeUser(&resolutions);
    List_DetachAll<DEVICE_RESOLUTION_LIST, DeviceResolution>(&resolutions.factory);
}

} // namespace
