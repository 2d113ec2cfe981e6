// The images mkeditorart draws into the build's bundle: every name the editor
// loads and both logos, at 1x and 2x, read back through the resource manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/editor_bitmaps.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"

namespace {

const std::string Folder = std::string(TAVIK_BUILD_RESOURCES) + "/Editor";

struct SIZE {
    int width, height;
};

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

} // namespace

TEST(EditorArt, EveryNameLoadsAtBothScales)
{
    if (!Resource_Manager.handlers.first) Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    ASSERT_TRUE(Resource_AddSourcePath(&Resource_Manager, Folder.c_str()));
    std::vector<const char*> names(std::begin(Editor_BitmapNames), std::end(Editor_BitmapNames));
    names.insert(names.end(), std::begin(Editor_LogoNames), std::end(Editor_LogoNames));
    std::vector<SIZE> single;
    for (const char* name : names) {
        SIZE s = Load(name);
        EXPECT_GT(s.width, 0) << name;
        single.push_back(s);
    }
    // The toolbar's pictures are 28 high, as its buttons are.
    EXPECT_EQ(single[0].height, 28);
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    Resource_ReloadAll(&Resource_Manager);
    for (size_t i = 0; i < names.size(); i++) {
        SIZE s = Load(names[i]);
        EXPECT_EQ(s.width, single[i].width * 2) << names[i];
        EXPECT_EQ(s.height, single[i].height * 2) << names[i];
    }
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
    Resource_RemoveSourceNamed(&Resource_Manager, Folder.c_str());
    // Every file is a well-formed PNG.
    std::string command = "pngcheck -q " + Folder + "/editor/*.png " + Folder + "/taviklogo/*.png >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
