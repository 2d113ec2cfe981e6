// The resource manager and label view that the window system uses.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/mem.h"
#include "render/bitmap_font.h"
#include "tests/support/recording_driver.h"
#include "render/resources/resource_manager.h"
#include "tests/support/test_fonts.h"

namespace {
// "good" is a valid font, "short" a truncated one; any other name is absent.
class Fonts : public ResourceSource {
public:
    int loads = 0;
    bool open(RESOURCE_ENTRY* entry, const char* name, u32 kind, const RESOURCE_REQUEST*) override
    {
        if (kind != RESOURCE_FONT || (strcmp(name, "good") && strcmp(name, "short"))) return false;
        loads++;
        std::vector<u8> file = MakeTestFont();
        if (!strcmp(name, "short")) file.resize(1000);
        void* data = Sys_Malloc(file.size());
        memcpy(data, file.data(), file.size());
        // Only a block that passes the check is handed to the text code.
        if (!Font_Validate(data, u32(file.size()))) {
            Sys_Free(data);
            return false;
        }
        entry->kind = kind;
        entry->source = this;
        entry->data = data;
        return true;
    }
    void close(RESOURCE_ENTRY* entry) override
    {
        Sys_Free(entry->data);
        entry->data = nullptr;
    }
};
} // namespace

TEST(ResourceManager, FontsAreSharedWhileReferencedAndCheckedOnLoad)
{
    Fonts source;
    Resource_AddSource(&Resource_Manager, &source);
    Resource_SetDefaultFontName(&Resource_Manager, "good");
    RESOURCE_ENTRY* a = Resource_GetFont(&Resource_Manager, nullptr, 11, 0);
    RESOURCE_ENTRY* b = Resource_GetFont(&Resource_Manager, "good", 11, 0);
    RESOURCE_ENTRY* c = Resource_GetFont(&Resource_Manager, "good", 12, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(source.loads, 2);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_NE(a->data, nullptr);
    EXPECT_STREQ(a->name.text, "good");

    RESOURCE_ENTRY* bad = Resource_GetFont(&Resource_Manager, "short", 11, 0);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->data, nullptr); // never handed to the text code
    RESOURCE_ENTRY* absent = Resource_GetFont(&Resource_Manager, "absent", 11, 0);
    ASSERT_NE(absent, nullptr); // never null: a missing entry
    EXPECT_EQ(absent->data, nullptr);
    EXPECT_EQ(absent->source, nullptr);

    for (RESOURCE_ENTRY* e : {a, b, c, bad, absent}) Resource_Release(&Resource_Manager, e);
    EXPECT_EQ(Resource_Manager.resources[RESOURCE_FONT].count, 0u);
    RESOURCE_ENTRY* again = Resource_GetFont(&Resource_Manager, "good", 11, 0);
    EXPECT_EQ(source.loads, 4); // freed with its last reference, loaded anew
    Resource_Release(&Resource_Manager, again);
    Resource_RemoveSource(&Resource_Manager, &source);
    Resource_SetDefaultFontName(&Resource_Manager, nullptr);
    EXPECT_STREQ(Resource_Manager.defaultFontName.text, "");
    i32 level = -1;
    EXPECT_TRUE(Resource_GetOption(&Resource_Manager, 0, &level));
    EXPECT_EQ(level, 0);
}
