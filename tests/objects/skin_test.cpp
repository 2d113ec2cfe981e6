/*
 * Checks the skin image tool and the name tables it draws from. ExpectedImages turns every shared
 * table, the pictogram names and the plug-in images into paths with their 1x and @2x sizes. Tests
 * then run the tool at MKSKIN_PATH into a fresh temporary folder, verify each expected file with
 * pngcheck and the style files with xmllint, check that a second run replaces images instead of
 * rewriting them, and check that an unwritable target fails.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "objects/skin_names.h"

namespace {

struct EXPECTED_FILE {
    std::string path; // relative to the resource folder
    int width;
    int height;
};

// Reads the command's whole standard output; callers append 2>&1 to capture errors too. status is
// -1 when popen fails, otherwise pclose's wait status, which is 0 for a clean exit.
std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    return out;
}

// N is taken from the array type, so any table can be passed without a count; each image yields a
// 1x entry and an @2x entry with both sides doubled.
template <size_t N>
void AddImages(std::vector<EXPECTED_FILE>* files, const SKIN_IMAGE (&images)[N])
{
    for (const SKIN_IMAGE& image : images) {
        files->push_back({std::string(image.name) + ".png", image.width, image.height});
        files->push_back({std::string(image.name) + "@2x.png", image.width * 2, image.height * 2});
    }
}

// Every image some object class looks up, from the shared table.
std::vector<EXPECTED_FILE> ExpectedImages()
{
    std::vector<EXPECTED_FILE> files;
    AddImages(&files, Skin_FaderImages);
    AddImages(&files, Skin_MultiballImages);
    AddImages(&files, Skin_RingAreaImages);
    AddImages(&files, Skin_BreakpointImages);
    AddImages(&files, Skin_SignalScopeImages);
    AddImages(&files, Skin_LedsImages);
    AddImages(&files, Skin_MultiSliderImages);
    AddImages(&files, Skin_PadsImages);
    AddImages(&files, Skin_SwitchesImages);
    AddImages(&files, Skin_ContainerImages);
    AddImages(&files, Skin_GestureImages);
    const SKIN_IMAGE corner[] = {Skin_ButtonCorner};
    AddImages(&files, corner);
    // Each pictogram gets 64 and 32 pixel variants, each at both scales, so four files per name.
    for (const char* name : Skin_PictogramNames) {
        for (int size : {64, 32}) {
            std::string base = std::string("object/button_") + name + std::to_string(size);
            files.push_back({base + ".png", size, size});
            files.push_back({base + "@2x.png", size * 2, size * 2});
        }
    }
    // The editor plug-in's images (its "icon_button_" ones are mkicons').
    for (const char* name : {"locked", "unlock", "icon_text"}) {
        std::string base = std::string("tavikplugin/") + name;
        files.push_back({base + ".png", 16, 16});
        files.push_back({base + "@2x.png", 32, 32});
    }
    return files;
}

class SkinToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavik-skin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

TEST(SkinNamesTest, PictogramsAreTheSixtyTwoImagesOfThirtyOneNames)
{
    EXPECT_EQ(SKIN_PICTOGRAM_COUNT, 31u);
    std::set<std::string> names(std::begin(Skin_PictogramNames), std::end(Skin_PictogramNames));
    // A set drops duplicates, so doubling its size to 62 proves the 31 names are distinct.
    EXPECT_EQ(names.size() * 2, 62u);
    EXPECT_STREQ(Skin_PictogramNames[0], "square");
    EXPECT_STREQ(Skin_PictogramNames[30], "plugins");
}

TEST(SkinNamesTest, OneNameHasOneSizeInEveryTable)
{
    std::map<std::string, std::pair<int, int>> sizes;
    for (const EXPECTED_FILE& f : ExpectedImages()) {
        // emplace leaves an existing entry untouched and returns fresh = false, so a path listed
        // twice is compared against its first size.
        auto [it, fresh] = sizes.emplace(f.path, std::make_pair(f.width, f.height));
        if (!fresh) {
            EXPECT_EQ(it->second, std::make_pair(f.width, f.height)) << f.path;
        }
    }
}

TEST_F(SkinToolTest, WritesEveryImageAtBothScalesAndTheStyleFiles)
{
    int status = 0;
    RunCommand(std::string("'") + MKSKIN_PATH + "' '" + folder + "' 2>&1", &status);
    ASSERT_EQ(status, 0);

    std::vector<EXPECTED_FILE> files = ExpectedImages();
    std::map<std::string, EXPECTED_FILE> byPath;
    // Keying by full path collapses a name found in several tables into one entry.
    for (const EXPECTED_FILE& f : files) byPath[folder + "/" + f.path] = f;
    // This asserts 51 distinct table names, 62 pictogram variants and 3 plug-in images, each at
    // two scales.
    ASSERT_EQ(byPath.size(), 2u * (51 + 62 + 3)); // each name once, at 1x and @2x

    std::string command = "pngcheck";
    for (const auto& [path, f] : byPath) {
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        command += " '" + path + "'";
    }
    std::string report = RunCommand(command + " 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    // One line per file: "OK: <path> (<w>x<h>, 32-bit RGB+alpha, ...)".
    size_t checked = 0;
    size_t pos = 0;
    while (pos < report.size()) {
        size_t end = report.find('\n', pos);
        // Takes the text up to the next newline, or the rest of the report when no newline
        // remains.
        std::string line = report.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? report.size() : end + 1;
        // Blank lines and pngcheck's closing summary are skipped; every other line must report one
        // file as OK.
        if (line.empty() || line.rfind("No errors were detected", 0) == 0) continue; // the summary
        ASSERT_EQ(line.rfind("OK: ", 0), 0u) << line;
        size_t open = line.rfind(" (");
        ASSERT_NE(open, std::string::npos) << line;
        // The path lies between the four characters of "OK: " and the last " (" in the line.
        std::string path = line.substr(4, open - 4);
        int w = 0, h = 0;
        // For " (64x64, 32-bit ..." this reads w = 64 and h = 64; anything else fails the test.
        ASSERT_EQ(std::sscanf(line.c_str() + open, " (%dx%d,", &w, &h), 2) << line;
        auto it = byPath.find(path);
        ASSERT_NE(it, byPath.end()) << line;
        EXPECT_EQ(w, it->second.width) << path;
        EXPECT_EQ(h, it->second.height) << path;
        checked++;
    }
    // Equal counts mean every expected file got its own OK line.
    EXPECT_EQ(checked, byPath.size());
    // The plug-in's button icons are drawn once, by mkicons into Bitmaps/.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/tavikplugin"))
        EXPECT_NE(entry.path().filename().string().rfind("icon_button_", 0), 0u) << entry.path();

    for (const char* style : {Skin_KnobStyleFile, Skin_RingAreaStyleFile}) {
        std::string path = folder + "/" + style;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        std::string out = RunCommand("xmllint --xpath 'string(/skin/style/@name)' '" + path + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        // xmllint prints the attribute's string value followed by a newline.
        EXPECT_EQ(out, "Pixel\n") << path;
    }
}

// Drawing the skins again while a program holds or loads the old images
// (a running editor or daemon started from the build folder): each image is
// replaced whole, never emptied and rewritten under the reader. In place, a
// reader saw a truncated "api/arrow_down", the LIST class stayed unregistered
// and the first page with a list aborted.
TEST_F(SkinToolTest, DrawingAgainReplacesImagesWholeInsteadOfRewritingThemInPlace)
{
    int status = 0;
    std::string draw = std::string("'") + MKSKIN_PATH + "' '" + folder + "' 2>&1";
    RunCommand(draw, &status);
    ASSERT_EQ(status, 0);
    std::string image = folder + "/Toolkit/api/frame_icon_close.png", held = folder + "/held";
    ASSERT_TRUE(std::filesystem::is_regular_file(image));
    // A second name for the file the reader has: what happens to it shows in both.
    std::filesystem::create_hard_link(image, held);
    std::FILE* f = std::fopen(held.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("old", f);
    std::fclose(f);

    RunCommand(draw, &status);
    ASSERT_EQ(status, 0);
    // Had the second run rewritten the same inode, held would show the new content's size; a whole
    // replacement leaves it at 3 bytes while image points to a fresh valid file.
    EXPECT_EQ(std::filesystem::file_size(held), 3u) << "the old file was rewritten in place";
    std::string report = RunCommand("pngcheck '" + image + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    // No temporary ".tmp." file may remain anywhere after the run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(SkinToolTest, RefusesAFolderItCannotWrite)
{
    int status = 0;
    std::string blocker = folder + "/file";
    FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // blocker is a regular file, so nothing can be created beneath it; the tool must exit nonzero
    // and say "cannot make".
    std::string out = RunCommand(std::string("'") + MKSKIN_PATH + "' '" + blocker + "/res' 2>&1", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("cannot make"), std::string::npos) << out;
}

} // namespace
