// The text controls end to end: the gallery's Text frame on the suite's own
// Xvfb, typed into with xdotool; every notification the frame hears comes
// back as "CLASS id MESSAGE extra text" (line breaks written "\n").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/controls/gallery_process.h"
#include "tests/support/xvfb.h"

namespace {

XvfbServer* g_server;

const std::string kField = "TEXTFIELD 1001 ";
const std::string kArea = "TEXTAREA 1003 ";
const std::string kCode = "CODEEDITOR 1004 ";

class TextX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_server = new XvfbServer("1280x1120x24");
        ASSERT_FALSE(g_server->display().empty()) << "Xvfb did not start";
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(g_server->Run("setxkbmap " + layout), 0);
        gallery = std::make_unique<GalleryProcess>(g_server->display());
        ASSERT_TRUE(gallery->ready) << "the gallery did not start";
        ASSERT_EQ(X("search --sync --onlyvisible --name '^Text$'"), 0);
        gallery->Drain(300);
    }
    void TearDown() override { gallery.reset(); }

    int X(const std::string& args) { return g_server->Run("timeout 20 xdotool " + args); }
    void ClickAt(int x, int y)
    {
        ASSERT_EQ(X("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)), 0);
        ASSERT_EQ(X("click 1"), 0);
    }
    void Type(const std::string& text) { ASSERT_EQ(X("type --delay 40 '" + text + "'"), 0); }
    void Keys(const std::string& keys) { ASSERT_EQ(X("key --delay 40 " + keys), 0); }
    const GALLERY_PLACE& At(const char* name)
    {
        static GALLERY_PLACE none = {0, 0, 0, 0};
        auto it = gallery->places.find(name);
        EXPECT_NE(it, gallery->places.end()) << name;
        return it == gallery->places.end() ? none : it->second;
    }
    // Lines until one equals `want` (at most 10 s), then every line until
    // the gallery is quiet; all of them.
    std::vector<std::string> Until(const std::string& want)
    {
        std::vector<std::string> lines;
        for (std::string line; gallery->Next(&line, 10000);) {
            lines.push_back(line);
            if (line == want) break;
        }
        for (const std::string& line : gallery->Drain(500)) lines.push_back(line);
        return lines;
    }
    // The text of the last MSG_TEXT_CHANGED line of the control ("?" when none).
    static std::string LastText(const std::vector<std::string>& lines, const std::string& control)
    {
        std::string prefix = control + "MSG_TEXT_CHANGED 0 ", last = "?";
        for (const std::string& line : lines)
            if (line.compare(0, prefix.size(), prefix) == 0) last = line.substr(prefix.size());
        return last;
    }
    // The Text frame from the screen, through ImageMagick's import.
    void Shot(const char* name)
    {
        const GALLERY_PLACE& f = At("text");
        std::string path = std::string(TAVIK_BUILD_RESOURCES) + "/../" + name;
        std::string geometry = std::to_string(f.width) + "x" + std::to_string(f.height) + "+" + std::to_string(f.x) +
                               "+" + std::to_string(f.y);
        EXPECT_EQ(g_server->Run("import -window root -crop " + geometry + " +repage " + path), 0) << path;
        EXPECT_EQ(system(("pngcheck -q " + path + " >/dev/null").c_str()), 0) << path;
    }

    std::string layout = "us";
    std::unique_ptr<GalleryProcess> gallery;
};

// A layout with "é" on a key of its own: on the US layout xdotool remaps a
// spare key for it while it types, a change the program sees too late.
class TextXFrench : public TextX {
protected:
    TextXFrench() { layout = "fr"; }
};

TEST_F(TextXFrench, TheFieldCommitsTypedUtf8WithReturn)
{
    const GALLERY_PLACE& field = At("field");
    ClickAt(field.cx(), field.cy());
    Type("héllo");
    Keys("Return");
    std::vector<std::string> lines = Until(kField + "MSG_CHANGE_END 2 héllo");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         kField + "MSG_CHANGE_BEGIN 0 ",
                         kField + "MSG_TEXT_CHANGED 0 h",
                         kField + "MSG_TEXT_CHANGED 0 hé",
                         kField + "MSG_TEXT_CHANGED 0 hél",
                         kField + "MSG_TEXT_CHANGED 0 héll",
                         kField + "MSG_TEXT_CHANGED 0 héllo",
                         kField + "MSG_CHANGE_END 2 héllo",
                     }));
    Shot("text-xtest-field.png");
}

TEST_F(TextX, TheAreaEditsCutsAndPastes)
{
    const GALLERY_PLACE& area = At("area");
    ClickAt(area.cx(), area.cy());
    Keys("ctrl+a");
    Type("one");
    Keys("Return");
    Type("two");
    Keys("Left BackSpace Delete");
    std::vector<std::string> lines = Until(kArea + "MSG_TEXT_CHANGED 0 one\\nt");
    EXPECT_EQ(LastText(lines, kArea), "one\\nt");
    Shot("text-xtest-area.png");

    Keys("ctrl+a ctrl+x");
    lines = Until(kArea + "MSG_TEXT_CHANGED 0 ");
    EXPECT_EQ(LastText(lines, kArea), "");
    Keys("ctrl+v ctrl+v");
    lines = Until(kArea + "MSG_TEXT_CHANGED 0 one\\ntone\\nt");
    EXPECT_EQ(LastText(lines, kArea), "one\\ntone\\nt");
    Shot("text-xtest-area-pasted.png");
}

TEST_F(TextX, TheCodeEditorCommentsALineAndUndoesIt)
{
    const GALLERY_PLACE& code = At("code");
    ClickAt(code.cx(), code.cy());
    Keys("ctrl+a");
    Type("x = 1");
    std::vector<std::string> lines = Until(kCode + "MSG_TEXT_CHANGED 0 x = 1");
    EXPECT_EQ(LastText(lines, kCode), "x = 1");
    Keys("ctrl+slash");
    lines = Until(kCode + "MSG_TEXT_CHANGED 0 //x = 1");
    EXPECT_EQ(LastText(lines, kCode), "//x = 1");
    Shot("text-xtest-code-commented.png");
    Keys("ctrl+z");
    lines = Until(kCode + "MSG_TEXT_CHANGED 0 x = 1");
    EXPECT_EQ(LastText(lines, kCode), "x = 1");
    Shot("text-xtest-code-undone.png");
}

} // namespace
