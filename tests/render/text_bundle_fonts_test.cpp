// The host's font loader and file hooks over the build's bundle resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "foundation/str.h"
#include "host/bundle_fonts.h"
#include "render/text_hooks.h"
#include "tests/support/test_fonts.h"

namespace {

// Read by the getScaleFactor hook that SetUp installs. Tests change it to request atlases at
// another rendering resolution.
float g_scale = 1;

// Mac_LoadBundleFont fills an out-parameter and reports failure by throwing std::runtime_error.
std::shared_ptr<zvinternal::FontAtlas> Load(const zv::Font& font)
{
    std::shared_ptr<zvinternal::FontAtlas> atlas;
    Mac_LoadBundleFont(atlas, font);
    return atlas;
}

// Returns the exception text, or "no error" if the load succeeded.
std::string ErrorOf(const zv::Font& font)
{
    try {
        Load(font);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

class BundleFontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestFonts_UseBundleFonts();
        g_scale = 1;
        Text_Hooks.getScaleFactor = [] { return g_scale; };
    }
    void TearDown() override
    {
        // Resets every hook to a default-constructed TEXT_HOOKS and clears the resource override,
        // so later tests get the default lookup.
        Text_Hooks = TEXT_HOOKS();
        unsetenv("TAVIK_RESOURCES");
    }
};

} // namespace

TEST_F(BundleFontsTest, OneAtlasPerRequest)
{
    EXPECT_EQ(Text_Hooks.loadFont, Mac_LoadBundleFont);
    EXPECT_EQ(Text_Hooks.readFileBytes, Mac_ReadFileBytes);
    auto a = Load({"Tahoma", 11, 400, 0});
    // The same request returns the same shared atlas. A different weight, each of three flag
    // values, and the scale change each create a new atlas, which accounts for the four added.
    EXPECT_EQ(Load({"Tahoma", 11, 400, 0}), a);
    size_t count = Mac_BundleFontCount();
    for (zv::Font f : {zv::Font{"Tahoma", 11, 700, 0}, zv::Font{"Tahoma", 11, 400, 1}, zv::Font{"Tahoma", 11, 400, 2}})
        EXPECT_NE(Load(f), a);
    g_scale = 2;
    auto twice = Load({"Tahoma", 11, 400, 0});
    EXPECT_NE(twice, a);
    // At scale 2 the new atlas renders at 144.
    EXPECT_EQ(twice->resolution().rendering, 144);
    EXPECT_EQ(Mac_BundleFontCount(), count + 4);
    const auto& key = Load({"Menlo-Regular", 9, 400, 3})->fontKey();
    EXPECT_EQ(key.family, "Menlo-Regular");
    EXPECT_EQ(key.size, 9.0f);
    EXPECT_EQ(key.flag0, 1);
    EXPECT_EQ(key.flag1, 1);
    EXPECT_EQ(twice->glyphIndex(0x2026) != 0, true); // the Latin-1 set
}

TEST_F(BundleFontsTest, MissingAndUnsafeFamiliesGiveTheError)
{
    const std::string prefix = "Failed to load TTF font from the application bundle: ";
    // Unknown families, the empty name, and names containing slashes, backslashes or dot
    // components all produce the same message ending in the family name.
    for (const char* family : {"Arial", "", "../ttf/Tahoma", "fonts/Tahoma", "..\\Tahoma", "..", "/etc/passwd"})
        EXPECT_EQ(ErrorOf({family, 12, 400, 0}), prefix + family);
    setenv("TAVIK_RESOURCES", "/nonexistent", 1);
    // With the resources pointed at a missing folder, even an existing family fails.
    EXPECT_EQ(ErrorOf({"Tahoma", 31, 400, 0}), prefix + "Tahoma");
}

TEST_F(BundleFontsTest, PathAndFileHooks)
{
    std::string out;
    // Normalizing resolves "." and ".." and collapses repeated slashes. An embedded NUL makes the
    // result empty.
    Mac_NormalizePath(out, "/a/./b/../c//d");
    EXPECT_EQ(out, "/a/c/d");
    Mac_NormalizePath(out, "");
    EXPECT_EQ(out, "");
    Mac_NormalizePath(out, std::string("a\0b", 3));
    EXPECT_EQ(out, "");
    std::string path = "/x";
    Mac_AppendPathComponent(path, "y.ttf");
    EXPECT_EQ(path, "/x/y.ttf");
    // Appending an empty component changes nothing. A component with a leading slash joins a
    // trailing slash with a single separator.
    Mac_AppendPathComponent(path, "");
    EXPECT_EQ(path, "/x/y.ttf");
    path = "/x/";
    Mac_AppendPathComponent(path, "/z");
    EXPECT_EQ(path, "/x/z");

    // The folder name includes the process id so that concurrent runs do not share it.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavik_bundle_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "f.bin", std::ios::binary) << std::string("ab\0c", 4);
    // The vector starts non-empty to show that a successful read replaces its contents and a
    // failed read leaves it empty.
    std::vector<u8> bytes{9};
    EXPECT_TRUE(Mac_IsRegularFile(zvinternal::FilePath((dir / "f.bin").string())));
    EXPECT_FALSE(Mac_IsRegularFile(zvinternal::FilePath(dir.string())));
    EXPECT_FALSE(Mac_IsRegularFile(zvinternal::FilePath((dir / "none").string())));
    EXPECT_TRUE(Mac_ReadFileBytes(zvinternal::FilePath((dir / "f.bin").string()), bytes));
    EXPECT_EQ(bytes, (std::vector<u8>{'a', 'b', 0, 'c'}));
    EXPECT_FALSE(Mac_ReadFileBytes(zvinternal::FilePath((dir / "none").string()), bytes));
    EXPECT_TRUE(bytes.empty());
    std::filesystem::remove_all(dir);

    // The resource path follows TAVIK_RESOURCES while that variable is set.
    EXPECT_EQ(Mac_BundleResourcesPath(), TestFonts_ResourcesPath());
    unsetenv("TAVIK_RESOURCES");
    // The test program lives in build/tests/render: no resources beside it or one above.
    EXPECT_EQ(Mac_BundleResourcesPath(), "");
}

TEST(BundleResources, BesideTheProgramElseOneFolderUp)
{
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("tavik_layout_" + std::to_string(getpid()));
    std::filesystem::path apps = root / "build" / "apps";
    std::filesystem::create_directories(apps);
    // A resources folder beside the program takes precedence over one a level up. With neither
    // present, or with an empty program path, the result is empty.
    EXPECT_EQ(Mac_FindBundleResources(apps.string()), "");
    // A build: the programs in <build>/apps, the fonts in <build>/resources.
    std::filesystem::create_directories(root / "build" / "resources");
    EXPECT_EQ(Mac_FindBundleResources(apps.string()), (root / "build" / "resources").string());
    std::filesystem::create_directories(apps / "resources");
    EXPECT_EQ(Mac_FindBundleResources(apps.string()), (apps / "resources").string());
    EXPECT_EQ(Mac_FindBundleResources(""), "");
    std::filesystem::remove_all(root);
}

namespace {
std::string g_alert;
// Records its arguments and returns 3, so the test can see the hook's return value pass through
// Alert_String.
int Alert(const char* title, const char* message, u32 flags, void* parent)
{
    g_alert = std::string(title) + "|" + (message ? message : "(none)") + "|" + std::to_string(flags);
    return 3;
}
} // namespace

TEST(AlertString, PassesTheTextToTheInstalledAlert)
{
    cstring<32> text;
    text.Assign("Disk full");
    // With no hook installed, Alert_String returns 0. A null message later reaches the hook as
    // null.
    EXPECT_EQ(Alert_String("T", &text, 1, nullptr), 0); // no alert installed
    Mac_SetAlertHook(Alert);
    EXPECT_EQ(Alert_String("T", &text, 1, nullptr), 3);
    EXPECT_EQ(g_alert, "T|Disk full|1");
    Alert_String("T", nullptr, 0, nullptr);
    EXPECT_EQ(g_alert, "T|(none)|0");
    Mac_SetAlertHook(nullptr);
}
