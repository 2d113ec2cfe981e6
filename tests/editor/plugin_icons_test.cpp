// The bundle's product images and skin: every image the plug-in loads, drawn
// by mkicons into Bitmaps/ at 1x and 2x and checked by pngcheck, and the
// object skin as the folder skin "Pixel" that start-up selects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/tavik/icon_names.h"
#include "objects/skin_names.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "render/resources/skins.h"
#include "render/resources/sources.h"

namespace {

// Root of the built resources, taken from the build definition; both tests read folders under it.
const std::string Bundle = TAVIK_BUILD_RESOURCES;

struct SIZE {
    int width, height;
};

// Loads a bitmap by name and returns its size, or 0x0 when the entry or its data is missing. Every
// entry obtained is released, so repeated loads hold nothing.
SIZE Load(const char* name)
{
    RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, name);
    SIZE size = {0, 0};
    if (e && e->data) {
        const BITMAP* b = static_cast<const BITMAP*>(e->data);
        size = {b->width, b->height};
    }
    if (e) Resource_Release(&Resource_Manager, e);
    return size;
}

// Adds a directory source handler only once. Later calls find the handler list non-empty and add
// none, so the two tests can run in either order.
void UseFolders()
{
    if (!Resource_Manager.handlers.first) Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
}

} // namespace

TEST(PluginIcons, EveryNameLoadsAtBothScalesAsAWellFormedPng)
{
    UseFolders();
    std::string folder = Bundle + "/Bitmaps";
    ASSERT_TRUE(Resource_AddSourcePath(&Resource_Manager, folder.c_str()));
    struct CASE {
        const char* name;
        SIZE size;
    } cases[] = {
        {"tavikplugin/vond_variable", {16, 16}},
        {"tavikplugin/connect_on", {24, 24}},
        {"tavikplugin/palette_fader", {32, 32}},
        {"tavikplugin/icon_button_down", {16, 16}},
    };
    // Fixed sizes at the default scale for a few known names.
    for (const CASE& c : cases) {
        SIZE s = Load(c.name);
        EXPECT_EQ(s.width, c.size.width) << c.name;
        EXPECT_EQ(s.height, c.size.height) << c.name;
    }
    // single keeps each 1x size in the order of the name table, so the 2x pass below can compare
    // by index.
    std::vector<SIZE> single;
    for (const char* name : TavikPlugin_IconNames) {
        single.push_back(Load(name));
        EXPECT_GT(single.back().width, 0) << name;
    }
    // Scale option 1 followed by a reload doubles every size; for example, 16x16 becomes 32x32.
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    Resource_ReloadAll(&Resource_Manager);
    for (int i = 0; i < TAVIK_ICON_COUNT; i++) {
        SIZE s = Load(TavikPlugin_IconNames[i]);
        EXPECT_EQ(s.width, single[i].width * 2) << TavikPlugin_IconNames[i];
        EXPECT_EQ(s.height, single[i].height * 2) << TavikPlugin_IconNames[i];
    }
    // Scale and source are reset so later tests load from the same sources as before.
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
    Resource_RemoveSourceNamed(&Resource_Manager, folder.c_str());
    // pngcheck exits with 0 only when every file passes; its output is discarded.
    std::string command = "pngcheck -q " + folder + "/tavikplugin/*.png >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(PluginIcons, TheObjectSkinIsTheFolderSkinPixel)
{
    UseFolders();
    SKINMANAGER skins;
    SkinManager_Construct(&skins);
    Skin_AddFolder(&skins.folders, (Bundle + "/Skins").c_str());
    EXPECT_GE(Skin_Count(&skins), 1);
    // Selecting the skin puts its folder first among the resource sources, ahead of every other
    // folder.
    ASSERT_TRUE(Skin_Select(&skins, "Pixel"));
    cstring<64> current;
    Skin_GetCurrent(&skins, &current);
    EXPECT_STREQ(current.text, "Pixel");
    // The skin's folder stands in front of every other source and serves the object images.
    ASSERT_NE(Resource_Manager.sources.first, nullptr);
    EXPECT_EQ(std::string(Resource_Manager.sources.first->name.text), Bundle + "/Skins/Pixel");
    const SKIN_IMAGE& image = Skin_FaderImages[0];
    SIZE s = Load(image.name);
    EXPECT_EQ(s.width, image.width);
    EXPECT_EQ(s.height, image.height);
    // Selecting no skin and clearing the folder list undo this test's setup for later tests.
    EXPECT_TRUE(Skin_Select(&skins, nullptr));
    Skin_ClearPathList(&skins.folders);
}
