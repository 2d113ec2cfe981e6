// The bundle's resource folders become resource sources at launch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/bundle.h"
#include "render/resources/sources.h"

namespace {
// Sets TAVIK_RESOURCES for as long as the object lives and unsets it on destruction, so each block
// below gets its own override and the last check runs with none.
struct Env {
    explicit Env(const std::string& value) { setenv("TAVIK_RESOURCES", value.c_str(), 1); }
    ~Env() { unsetenv("TAVIK_RESOURCES"); }
};
} // namespace

TEST(AppBundle, ProgramFolderGoesInFrontOfTheSharedFonts)
{
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array
    // rather than a string literal.
    char t[] = "/tmp/tavik-bundle-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    std::string root = t;
    std::filesystem::create_directories(root + "/Fonts");
    std::filesystem::create_directories(root + "/Editor");
    // A directory handler is registered so that folder sources can be added. It is deleted only at
    // the end, after both sources have been removed.
    SourceHandlerDir* handler = new SourceHandlerDir;
    Resource_AddSourceHandler(&Resource_Manager, handler);
    {
        Env env(root);
        cstring<512> folder;
        ASSERT_TRUE(App_GetBundleFolder(&folder));
        EXPECT_EQ(std::string(folder.text), root);
        u32 before = Resource_Manager.sources.count;
        EXPECT_EQ(App_AddBundleSources("Editor", true), 2);
        EXPECT_EQ(Resource_Manager.watching, 1);
        ASSERT_EQ(Resource_Manager.sources.count, before + 2);
        // The Editor folder comes first in the list, ahead of Fonts, although it is added in the
        // same call.
        EXPECT_EQ(std::string(Resource_Manager.sources.first->name.text), root + "/Editor");
        EXPECT_EQ(std::string(Resource_Manager.sources.first->next->name.text), root + "/Fonts");
        EXPECT_EQ(App_AddBundleSources("Daemon", false), 0); // no such folder; Fonts already added
        // Removing both sources and switching watching off puts the manager back as it was for
        // later tests.
        Resource_RemoveSourceNamed(&Resource_Manager, (root + "/Editor").c_str());
        Resource_RemoveSourceNamed(&Resource_Manager, (root + "/Fonts").c_str());
        Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_WATCH, 0);
    }
    {
        // An override naming a missing folder makes the lookup fail, and no sources are added.
        Env env(root + "/absent");
        cstring<512> folder;
        EXPECT_FALSE(App_GetBundleFolder(&folder));
        EXPECT_EQ(App_AddBundleSources("Editor", false), 0);
    }
    // Without the override: beside the program or one folder up (neither for
    // the test program), else the source tree's folder.
    cstring<512> folder;
    EXPECT_TRUE(App_GetBundleFolder(&folder));
    EXPECT_TRUE(std::filesystem::is_directory(std::string(folder.text) + "/Fonts"));
    delete handler;
    std::filesystem::remove_all(root);
}
