#include <filesystem>
#include <string>

#include "controls/frame.h"
#include "controls/keyrec.h"
#include "controls/registration.h"
#include "controls/scrollbar.h"
#include "controls/skin_names.h"
#include "controls/static.h"
#include "render/resources/resource_manager.h"
#include "tests/support/panel_fixture.h"

namespace {

class RegistrationTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        KeyRec_Register();
    }
    WINDOW* Create(const char* cls) { return Window_Create(cls, "x", root, 3, {}, Window_MakeLayout(0, 0, 60, 20, 0)); }
};

TEST_F(RegistrationTest, EveryImageIsDrawnAtBothScales)
{
    std::string folder = TestControls_SkinPath();
    auto check = [&](const CONTROL_SKIN_IMAGE& image) {
        for (int scale : {1, 2}) {
            std::string path = folder + "/" + image.name + (scale == 2 ? "@2x.png" : ".png");
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        }
    };
    for (const auto& i : Skin_FrameImages) check(i);
    for (const auto& i : Skin_ScrollBarImages) check(i);
    for (const auto& i : Skin_ButtonImages) check(i);
    for (const auto& i : Skin_CheckboxImages) check(i);
    // The reduce and enlarge icons are as wide as the close icon.
    EXPECT_EQ(Skin_FrameImages[2].width, Skin_FrameImages[1].width);
    EXPECT_EQ(Skin_FrameImages[4].width, Skin_FrameImages[1].width);
}

TEST_F(RegistrationTest, RegisteringAgainKeepsOneReferencePerSkin)
{
    RESOURCE_ENTRY* probe = Resource_GetBitmap(&Resource_Manager, "api/frame_resize");
    ASSERT_NE(probe->data, nullptr);
    int before = probe->refCount;
    Controls_RegisterClasses();
    Controls_RegisterClasses();
    EXPECT_EQ(probe->refCount, before);
    Resource_Release(&Resource_Manager, probe);
}

// Every function of these classes given a window of every other class (the
// tag twins and a plain window among them) does nothing and answers 0.
TEST_F(RegistrationTest, FunctionsCheckTheirOwnClassNotTheTag)
{
    // An EDIT twin: another class under KEYREC's tag.
    static WINDOW editTwin;
    static bool registered = false;
    if (!registered) Control_RegisterStandIn(&editTwin, "EDITTWIN", FOURCC("_WED"));
    registered = true;
    std::vector<WINDOW*> windows = {Create("FRAME"),    Create("STATIC"), Create("KEYREC"),
                                    Create("EDITTWIN"), Create("BUTTON"), Make(nullptr, 0, 0, 10, 10)};
    for (WINDOW* w : windows) ASSERT_NE(w, nullptr);
    for (WINDOW* w : windows) {
        std::string cls = w->klass ? w->klass->text.text : "plain";
        WINDOWRECT rect = w->rect;
        if (cls != "FRAME") {
            Frame_SetStyle(w, 0x1FF);
            Frame_SetBackgroundColor(w, 0x123456);
            Frame_Maximize(w);
        }
        if (cls != "STATIC") {
            Static_SetStyle(w, 0xFFFF);
            Static_SetColors(w, 1, 2);
            Static_SetBackgroundImage(w, nullptr, 3);
        }
        if (cls != "KEYREC") {
            KeyRec_SetStyle(w, 1);
            KeyRec_SetKey(w, 65);
            KeyRec_SetModifiers(w, 7);
            EXPECT_EQ(KeyRec_GetKey(w), 0) << cls;
            EXPECT_EQ(KeyRec_GetModifiers(w), 0u) << cls;
        }
        EXPECT_EQ(w->rect.width, rect.width) << cls;
        EXPECT_EQ(w->rect.x, rect.x) << cls;
    }
    for (auto fn : {KeyRec_GetKey}) EXPECT_EQ(fn(nullptr), 0);
    WINDOW* keyrec = windows[2];
    KeyRec_SetKey(keyrec, 65);
    EXPECT_EQ(KeyRec_GetKey(keyrec), 65);
}

} // namespace
