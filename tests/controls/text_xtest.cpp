// The text controls end to end: the gallery's Text frame on the suite's own
// Xvfb, typed into with xdotool; every notification the frame hears comes
// back as "CLASS id MESSAGE extra text" (line breaks written "\n").
#include <string>
#include <vector>

#include "tests/controls/gallery_fixture.h"

namespace {

const std::string kField = "TEXTFIELD 1001 ";
const std::string kArea = "TEXTAREA 1003 ";
const std::string kCode = "CODEEDITOR 1004 ";

class TextX : public GalleryX {
protected:
    void SetUp() override
    {
        ASSERT_EQ(g_server->Run("setxkbmap " + layout), 0);
        GalleryX::SetUp();
    }

    void Type(const std::string& text) { ASSERT_EQ(X("type --delay 40 '" + text + "'"), 0); }
    void Keys(const std::string& keys) { ASSERT_EQ(X("key --delay 40 " + keys), 0); }
    std::vector<std::string> Until(const std::string& want) { return gallery->Until(want); }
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
        const RECT& f = At("text");
        std::string path = std::string(TAVIK_BUILD_RESOURCES) + "/../" + name;
        std::string geometry = std::to_string(f.width) + "x" + std::to_string(f.height) + "+" + std::to_string(f.x) +
                               "+" + std::to_string(f.y);
        EXPECT_EQ(g_server->Run("import -window root -crop " + geometry + " +repage " + path), 0) << path;
        EXPECT_EQ(system(("pngcheck -q " + path + " >/dev/null").c_str()), 0) << path;
    }

    std::string layout = "us";
};

// A layout with "é" on a key of its own: on the US layout xdotool remaps a
// spare key for it while it types, a change the program sees too late.
class TextXFrench : public TextX {
protected:
    TextXFrench() { layout = "fr"; }
};

TEST_F(TextXFrench, TheFieldCommitsTypedUtf8WithReturn)
{
    const RECT& field = At("field");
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
    const RECT& area = At("area");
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
    const RECT& code = At("code");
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
