#include <filesystem>
#include <unistd.h>
#include <string>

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

// Without one of its images a class stays unregistered and the others work.
TEST_F(MissingSkinTest, OnlyTheClassOfAMissingImageFails)
{
    struct Case {
        const char* image;
        const char* fails;
    };
    for (Case c : {Case{"api/frame_icon_close_on", "FRAME"}, Case{"api/frame_bottomcorner", "FRAME"},
                   Case{"api/button_top", "BUTTON"}}) {
        SCOPED_TRACE(c.image);
        RegisterWithout(c.image);
        for (const char* cls : {"FRAME", "STATIC", "BUTTON", "CHECKBOX", "PROGRESS", "LIST", "TREE", "DOCK"})
            EXPECT_EQ(Registered(cls), std::string(cls) != c.fails) << cls;
        TearDown();
        SetUp();
    }
}

// The list and tree images only decorate: without them both classes still
// register and draw, so a dialog that holds a list opens (it used to abort).
TEST_F(MissingSkinTest, ListsAndTreesRegisterAndDrawWithoutTheirImages)
{
    for (const char* image : {SKIN_ARROW_DOWN, SKIN_ARROW_RIGHT, SKIN_TREECHECK_ON}) {
        SCOPED_TRACE(image);
        RegisterWithout(image);
        ASSERT_TRUE(Registered("LIST"));
        ASSERT_TRUE(Registered("TREE"));
        WINDOW* list = nullptr;
        WINDOW* tree = nullptr;
        {
            StackBuilder b = StackBuilder::vertical(root, 0, Window_MakeLayout(0, 0, 300, 400, 0));
            b.control("LIST", 1).capture(&list).fixed(200);
            b.control("TREE", 2).capture(&tree).fixed(200);
        }
        ASSERT_NE(list, nullptr);
        ASSERT_NE(tree, nullptr);
        ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
        ListBox_AddRow(list, "b", nullptr, 0, 0, nullptr);
        ListBox_AddRow(list, "a", nullptr, 0, 0, nullptr);
        Window_SendMessage(list, MSG_LBUTTONDOWN, 0, 10, 2); // a header press sorts: the arrow is drawn
        TreeView_SetStyle(tree, TREE_STYLE_ARROWS | TREE_STYLE_CHECKBOXES);
        TREEITEM* parent = TreeView_AddItem(tree, "parent", nullptr, nullptr, nullptr, 0, 0);
        TreeView_AddItem(tree, "child", nullptr, nullptr, parent, 0, 0);
        Window_CallClassRedraw(list, 300, 200);
        Window_CallClassRedraw(tree, 300, 200);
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
