// The resource manager and label view that the window system uses.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/mem.h"
#include "tests/support/recording_driver.h"
#include "render/resource.h"
#include "tests/support/test_fonts.h"

namespace {
// Counts only loads that return a font, so the test can tell a shared resource from a fresh load.
int g_loads = 0;

// "good" is a valid font, "short" a truncated one; any other name is absent.
int Load(RESOURCESOURCE*, u32 kind, const char* name, int, int, void** data, u32* bytes)
{
    // Any other kind or name returns 0, which is how "absent" yields a null resource.
    if (kind != RESOURCE_FONT || (strcmp(name, "good") && strcmp(name, "short"))) return 0;
    g_loads++;
    std::vector<u8> file = MakeTestFont();
    // Cut to 1000 bytes so the font check made on load fails.
    if (!strcmp(name, "short")) file.resize(1000);
    *data = Sys_Malloc(file.size());
    memcpy(*data, file.data(), file.size());
    *bytes = u32(file.size());
    return 1;
}
} // namespace

TEST(ResourceManager, FontsAreSharedWhileReferencedAndCheckedOnLoad)
{
    RESOURCESOURCE source = {Load, nullptr, nullptr};
    Resource_AddSource(&Resource_Manager, &source);
    Resource_SetDefaultFontName(&Resource_Manager, "good");
    g_loads = 0;
    // A null name takes the default "good"; the same name and size share one resource (a == b,
    // refs 2), while size 12 is a second load.
    RESOURCE* a = Resource_GetFont(&Resource_Manager, nullptr, 11, 0);
    RESOURCE* b = Resource_GetFont(&Resource_Manager, "good", 11, 0);
    RESOURCE* c = Resource_GetFont(&Resource_Manager, "good", 12, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(g_loads, 2);
    EXPECT_EQ(a->refs, 2u);
    EXPECT_NE(a->font, nullptr);
    EXPECT_STREQ(a->name, "good");

    // A truncated file still gets a resource, but with no font.
    RESOURCE* bad = Resource_GetFont(&Resource_Manager, "short", 11, 0);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->font, nullptr); // never handed to the text code
    EXPECT_EQ(Resource_GetFont(&Resource_Manager, "absent", 11, 0), nullptr);

    Resource_Release(&Resource_Manager, a);
    Resource_Release(&Resource_Manager, b);
    Resource_Release(&Resource_Manager, c);
    Resource_Release(&Resource_Manager, bad);
    // Once every reference is released, nothing stays loaded.
    EXPECT_EQ(Resource_Manager.loaded, nullptr);
    RESOURCE* again = Resource_GetFont(&Resource_Manager, "good", 11, 0);
    // Two loads before, plus this one and "short".
    EXPECT_EQ(g_loads, 4); // freed with its last reference, loaded anew
    Resource_Release(&Resource_Manager, again);
    Resource_RemoveSource(&Resource_Manager, &source);
    Resource_SetDefaultFontName(&Resource_Manager, nullptr);
    EXPECT_STREQ(Resource_Manager.defaultFontName, "");
    i32 level = -1;
    // Option 0 reads back 1 with level 0 here.
    EXPECT_EQ(Resource_GetOption(&Resource_Manager, 0, &level), 1);
    EXPECT_EQ(level, 0);
}
