#include <filesystem>
#include <unistd.h>
#include <string>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/frame.h"
#include "controls/keyrec.h"
#include "controls/list.h"
#include "controls/registration.h"
#include "controls/scrollbar.h"
#include "controls/skin_images.h"
#include "controls/skin_names.h"
#include "controls/static.h"
#include "controls/text_field.h"
#include "controls/tree.h"
#include "render/resources/resource_manager.h"
#include "tests/support/control_stand_in.h"
#include "tests/support/panel_fixture.h"
#include "tests/support/recording_driver.h"
#include "windows/builder.h"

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

TEST_F(RegistrationTest, TheTextFieldCarriesItsTag)
{
    WINDOW* field = Create("TEXTFIELD");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(Window_IsClass(field, FOURCC("_TXT")));
    EXPECT_EQ(TextField_Check(field), field);
}

// A skin folder lacking one image (at both scales) stands in for the build's
// while the classes register again from an empty class list; the build's
// folder and the classes as they were come back afterwards.
class MissingSkinTest : public RegistrationTest {
protected:
    void RegisterWithout(const char* image)
    {
        folder = std::filesystem::temp_directory_path() /
                 ("tavik_skin_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::copy(TestControls_SkinPath(), folder, std::filesystem::copy_options::recursive);
        for (const char* suffix : {".png", "@2x.png"})
            ASSERT_TRUE(std::filesystem::remove(folder / (std::string(image) + suffix))) << image;
        ASSERT_TRUE(Resource_AddSourcePath(&Resource_Manager, folder.c_str()));
        Resource_RemoveSourceNamed(&Resource_Manager, TestControls_SkinPath());
        for (WINDOW* p = Window_ClassList.first; p; p = p->next) saved.push_back(p);
        for (WINDOW* p : saved) Window_Unlink(p);
        Controls_RegisterClasses();
        KeyRec_Register(); // as the editor does after the others
    }
    void TearDown() override
    {
        if (!saved.empty()) {
            Resource_AddSourcePath(&Resource_Manager, TestControls_SkinPath());
            Resource_RemoveSourceNamed(&Resource_Manager, folder.c_str());
            while (WINDOW* p = Window_ClassList.first) Window_Unlink(p);
            for (auto p = saved.rbegin(); p != saved.rend(); ++p) List_Prepend<WINDOW, WINDOW>(&Window_ClassList, *p);
            Controls_RegisterClasses();
            saved.clear();
        }
        if (!folder.empty()) std::filesystem::remove_all(folder);
        RegistrationTest::TearDown();
    }
    // Held by the skins: the probe's reference and theirs.
    static bool Held(const char* image)
    {
        RESOURCE_ENTRY* probe = Resource_GetBitmap(&Resource_Manager, image);
        bool held = probe->refCount > 1 && probe->data;
        Resource_Release(&Resource_Manager, probe);
        return held;
    }
    bool Registered(const char* cls)
    {
        WINDOW* w = Create(cls);
        if (w) Window_Destroy(w);
        return w != nullptr;
    }

    std::filesystem::path folder;
    std::vector<WINDOW*> saved;
    static inline int counter = 0;
};

// The images of the classes only decorate: without any one of them every
// class still registers and draws the rest, so a dialog that holds the
// control opens (a missing list image used to abort the editor). Registering
// again lets the images fetched before go, so the folder without the image is
// the one read.
TEST_F(MissingSkinTest, ControlsRegisterAndDrawWithoutTheirImages)
{
    const char* images[] = {SKIN_ARROW_DOWN,           SKIN_ARROW_RIGHT,      SKIN_TREECHECK_ON,
                            "api/frame_icon_close_on", "api/frame_topcorner", "api/frame_bottomcorner",
                            "api/button_top",          "api/checkbox_tick",   "api/checkbox_small_tick",
                            "api/checkbox_box",        Skin_EditCorner.name};
    for (const char* image : images) {
        SCOPED_TRACE(image);
        RegisterWithout(image);
        for (const char* cls :
             {"FRAME", "STATIC", "EDIT", "KEYREC", "BUTTON", "CHECKBOX", "PROGRESS", "LIST", "TREE", "DOCK"})
            ASSERT_TRUE(Registered(cls)) << cls;
        WINDOW *list = nullptr, *tree = nullptr, *skinTop = nullptr, *skinBorder = nullptr, *button = nullptr,
               *small = nullptr, *large = nullptr, *edit = nullptr, *keyrec = nullptr;
        {
            StackBuilder b = StackBuilder::vertical(root, 0, Window_MakeLayout(0, 0, 300, 900, 0));
            b.control("LIST", 1).capture(&list).fixed(200);
            b.control("TREE", 2).capture(&tree).fixed(200);
            b.control("FRAME", 3).capture(&skinTop).fixed(100);
            b.control("FRAME", 4).capture(&skinBorder).fixed(100);
            b.control("BUTTON", 5).capture(&button).fixed(30);
            b.control("CHECKBOX", 6).capture(&small).fixed(14);
            b.control("CHECKBOX", 7).capture(&large).fixed(20);
            b.control("EDIT", 8).capture(&edit).fixed(20);
            b.control("KEYREC", 9).capture(&keyrec).fixed(20);
        }
        for (WINDOW* w : {list, tree, skinTop, skinBorder, button, small, large, edit, keyrec}) ASSERT_NE(w, nullptr);
        ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
        ListBox_AddRow(list, "b", nullptr, 0, 0, nullptr);
        ListBox_AddRow(list, "a", nullptr, 0, 0, nullptr);
        Window_SendMessage(list, MSG_LBUTTONDOWN, 0, 10, 2); // a header press sorts: the arrow is drawn
        TreeView_SetStyle(tree, TREE_STYLE_ARROWS | TREE_STYLE_CHECKBOXES);
        TREEITEM* parent = TreeView_AddItem(tree, "parent", nullptr, nullptr, nullptr, 0, 0);
        TreeView_AddItem(tree, "child", nullptr, nullptr, parent, 0, 0);
        Frame_SetStyle(skinTop, 0x129);    // title, icons, grip, skinned body
        Frame_SetStyle(skinBorder, 0x209); // title, grip, skinned border
        Button_SetStyle(button, BUTTON_STYLE_SKIN);
        for (WINDOW* box : {small, large}) {
            Checkbox_SetStyle(box, CHECKBOX_STYLE_BOX);
            Checkbox_SetCheck(box, 1);
        }
        KeyRec_SetKey(keyrec, 65);
        RecordingDriver_Clear();
        struct SIZED {
            WINDOW* window;
            int height;
        };
        for (SIZED w : {SIZED{list, 200},
                        {tree, 200},
                        {skinTop, 100},
                        {skinBorder, 100},
                        {button, 30},
                        {small, 14},
                        {large, 20},
                        {edit, 20},
                        {keyrec, 20}})
            Window_CallClassRedraw(w.window, 300, w.height);
        // What is missing is left out, never handed to the driver.
        for (const std::string& call : RecordingDriver_Log())
            EXPECT_TRUE(call.find("Bitmap") == std::string::npos || call.find("(nil)") == std::string::npos) << call;
        TearDown();
        SetUp();
    }
}

// The scroll bars keep the images before the missing one and none after it.
TEST_F(MissingSkinTest, AMissingScrollImageStopsTheLoadThere)
{
    for (int missing : {0, 2, 5, 7}) {
        SCOPED_TRACE(Skin_ScrollBarImages[missing].name);
        RegisterWithout(Skin_ScrollBarImages[missing].name);
        for (int i = 0; i < 8; i++) EXPECT_EQ(Held(Skin_ScrollBarImages[i].name), i < missing) << i;
        // The bar is as wide as the vertical thumb cap, the third image.
        WINDOW* w = Make(nullptr, 0, 0, 100, 100);
        ScrollBar_HandleMessage(w, MSG_CREATE, 0, 0, 0);
        EXPECT_EQ(int(w->scrollBarSize), missing > 2 ? Skin_ScrollBarImages[2].width : 0);
        EXPECT_TRUE(Registered("FRAME"));
        TearDown();
        SetUp();
    }
}

} // namespace
