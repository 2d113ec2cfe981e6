// The skin list: folders in byte order, skins counted and named across them,
// selection moving one skin source in front of all others.
#include "render/gfx.h"
#include "render/resources/skins.h"
#include "render/resources/sources.h"
#include "tests/render/resource_fixtures.h"

using namespace fixtures;

namespace {

Bytes Png(u8 mark)
{
    // A single pixel whose red byte is the mark.
    return SimplePng(1, 1, PNG_FORMAT_RGBA, Bytes{mark, 0, 0, 255}); // red tells the files apart
}

// Entries without data read as 0, so an entry that no source serves can be checked with the same
// call.
u8 Mark(RESOURCE_ENTRY* e) { return e->data ? reinterpret_cast<const u8*>(static_cast<BITMAP*>(e->data) + 1)[2] : 0; }

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both handlers are registered, so skins can be folders or .skin archives.
        Resource_AddSourceHandler(&m, new SourceHandlerDir);
        Resource_AddSourceHandler(&m, new SourceHandlerArchive);
        SkinManager_Construct(&skins);
        skins.resources = &m;
        // Folder a: Dark and Pixel as folders, Metal as an archive; folder b: Dark again.
        WriteFile(dir / "bundle/object/knob.png", Png(1));
        WriteFile(dir / "a/Dark/object/knob.png", Png(2));
        WriteFile(dir / "a/Pixel/object/knob.png", Png(3));
        WriteFile(dir / "metal/object/knob.png", Png(4));
        EXPECT_EQ(Shell("cd " + dir.path + "/metal && tar -cf ../a/Metal.skin object"), 0);
        WriteFile(dir / "b/Dark/object/knob.png", Png(5));
        WriteFile(dir / "b/Dark/object/only-b.png", Png(5));
        // The bundle is the base source that serves everything when no skin is selected.
        EXPECT_TRUE(Resource_AddSourcePath(&m, (dir / "bundle").c_str()));
    }
    // Only the folder list is freed here; entries taken by a test are released in that test.
    void TearDown() override { Skin_ClearPathList(&skins.folders); }

    std::vector<std::string> Folders()
    {
        std::vector<std::string> v;
        for (SkinPath* p = skins.folders.first; p; p = p->next) v.push_back(p->text);
        return v;
    }

    TempDir dir;
    RESOURCEMANAGER m;
    SKINMANAGER skins;
};

} // namespace

TEST_F(SkinTest, FoldersAreUniqueAndInByteOrder)
{
    Skin_AddFolder(&skins.folders, (dir / "b").c_str());
    Skin_AddFolder(&skins.folders, (dir / "a").c_str());
    Skin_AddFolder(&skins.folders, (dir / "b").c_str());
    Skin_AddFolder(&skins.folders, "");
    Skin_AddFolder(&skins.folders, nullptr);
    // Duplicates, an empty path and null are dropped, and a comes before b although b was added
    // first.
    EXPECT_EQ(Folders(), (std::vector<std::string>{dir / "a", dir / "b"}));
    // A skin in both folders comes from the first.
    cstring<512> out;
    // The folder node that holds the skin is returned and the full path is written to out.
    EXPECT_EQ(Skin_BuildPath(&skins, "Dark", &out), skins.folders.first);
    EXPECT_EQ(std::string(out.text), dir / "a/Dark");
    EXPECT_EQ(Skin_BuildPath(&skins, "Gold", &out), nullptr);
    EXPECT_EQ(Skin_BuildPath(&skins, nullptr, &out), nullptr);
}

TEST_F(SkinTest, SkinsAreCountedAndNamedFoldersFirstThenArchives)
{
    Skin_AddFolder(&skins.folders, (dir / "a").c_str());
    EXPECT_EQ(Skin_Count(&skins), 3);
    std::vector<std::string> names;
    cstring<64> out;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(Skin_GetName(&skins, i, &out));
        names.push_back(out.text);
    }
    // Only the two folder skins are sorted; the archive must come last.
    std::sort(names.begin(), names.begin() + 2); // sub-folders come in listing order
    EXPECT_EQ(names, (std::vector<std::string>{"Dark", "Pixel", "Metal"}));
    out.Assign("kept");
    // On failure out is left as it was.
    EXPECT_FALSE(Skin_GetName(&skins, 3, &out));
    EXPECT_STREQ(out.text, "kept");
    Skin_AddFolder(&skins.folders, (dir / "b").c_str());
    // Dark in b is counted again, giving 4, though Skin_BuildPath picks the one in a.
    EXPECT_EQ(Skin_Count(&skins), 4);
}

TEST_F(SkinTest, SelectingMovesOneSkinSourceInFront)
{
    Skin_AddFolder(&skins.folders, (dir / "a").c_str());
    Skin_AddFolder(&skins.folders, (dir / "b").c_str());
    // The entries are taken before any skin is chosen; selecting later reloads them in place.
    RESOURCE_ENTRY* knob = Resource_GetBitmap(&m, "object/knob");
    RESOURCE_ENTRY* onlyB = Resource_GetBitmap(&m, "object/only-b");
    EXPECT_EQ(Mark(knob), 1);
    u32 before = m.sources.count;

    ASSERT_TRUE(Skin_Select(&skins, "Dark"));
    EXPECT_EQ(Mark(knob), 2);
    // only-b exists only in b/Dark, so its null data shows the skin came from a.
    EXPECT_EQ(onlyB->data, nullptr); // Dark comes from folder a
    EXPECT_EQ(std::string(skins.currentPath.text), dir / "a/Dark");
    cstring<64> current;
    EXPECT_EQ(Skin_GetCurrent(&skins, &current), 1);
    EXPECT_STREQ(current.text, "Dark");

    ASSERT_TRUE(Skin_Select(&skins, "Metal"));
    EXPECT_EQ(Mark(knob), 4);
    EXPECT_EQ(std::string(skins.currentPath.text), dir / "a/Metal.skin");
    // Switching from Dark to Metal replaces the skin source, so the count rises by one in total
    // rather than two.
    EXPECT_EQ(m.sources.count, before + 1);

    // Unknown and unsafe names keep the current skin.
    for (const char* name : {"Gold", "", "../bundle", "..", "a/b", "a\\b", "Dark/../Pixel"}) {
        EXPECT_FALSE(Skin_Select(&skins, name)) << name;
        EXPECT_STREQ(skins.currentName.text, "Metal");
        EXPECT_EQ(Mark(knob), 4);
    }
    EXPECT_EQ(m.sources.count, before + 1);

    // Null deselects: the skin source is removed and the entries fall back to the bundle.
    ASSERT_TRUE(Skin_Select(&skins, nullptr));
    EXPECT_EQ(Mark(knob), 1);
    EXPECT_EQ(m.sources.count, before);
    EXPECT_STREQ(skins.currentName.text, "");
    EXPECT_STREQ(skins.currentPath.text, "");
    Resource_Release(&m, knob);
    Resource_Release(&m, onlyB);
}

// Selecting the current skin again re-reads its archive's index and reloads.
TEST_F(SkinTest, SelectingTheCurrentSkinAgainRefreshesIt)
{
    Skin_AddFolder(&skins.folders, (dir / "a").c_str());
    ASSERT_TRUE(Skin_Select(&skins, "Metal"));
    RESOURCE_ENTRY* knob = Resource_GetBitmap(&m, "object/knob");
    RESOURCE_ENTRY* extra = Resource_GetBitmap(&m, "object/extra");
    EXPECT_EQ(Mark(knob), 4);
    EXPECT_EQ(extra->data, nullptr);
    WriteFile(dir / "metal/object/knob.png", Png(6));
    WriteFile(dir / "metal/object/extra.png", Png(6));
    // The archive is rebuilt on disk while the Metal source is in use.
    ASSERT_EQ(Shell("cd " + dir.path + "/metal && tar -cf ../a/Metal.skin object"), 0);
    u32 count = m.sources.count;
    ASSERT_TRUE(Skin_Select(&skins, "Metal"));
    // Selecting Metal again keeps the source count, so the source is refreshed and not added a
    // second time.
    EXPECT_EQ(m.sources.count, count);
    EXPECT_EQ(Mark(knob), 6);
    // extra had no data before; after the refresh it loads from the rebuilt archive.
    EXPECT_EQ(Mark(extra), 6);
    Resource_Release(&m, knob);
    Resource_Release(&m, extra);
}
