// Controls II in the gallery end to end: a tree item dropped on the other
// window's tree, the swatch's popup, and the main dock's tab drag and
// splitter kept across a restart by --layout.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/skin_images.h"
#include "tests/controls/gallery_fixture.h"

namespace {

// "Page 1" (data 10) of the first tree dropped on "Module 2" (data 102) of
// the tree in "Tree II": that tree prints the drop, the source the result.
TEST_F(GalleryX, ATreeItemDroppedOnTheOtherWindowsTreePrintsTheDrop)
{
    ASSERT_EQ(X("search --sync --onlyvisible --name '^Tree II$'"), 0);
    RECT from = At("page1"), to = At("module2");
    // On the texts, right of the arrows and check boxes.
    const int fromX = from.x + from.width - 15, toX = to.x + to.width - 15;
    ClickAt(fromX, from.cy()); // selected first: the drag takes the selection
    EXPECT_EQ(gallery->Take(1), (std::vector<std::string>{"TREE 902 MSG_ITEM_SELECTED 10 0"}));
    MoveTo(fromX, from.cy());
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int step = 1; step <= 10; step++)
        MoveTo(fromX + (toX - fromX) * step / 10, from.cy() + (to.cy() - from.cy()) * step / 10);
    gallery->Drain(200); // the last move handled before the release
    ASSERT_EQ(X("mouseup 1"), 0);
    EXPECT_EQ(gallery->Take(2), (std::vector<std::string>{"TREE 907 MSG_ITEM_DRAGDROP 102 10", "DRAG 902 RESULT 1 0"}));
}

// The swatch opens its popup (a hue track on top); a drag along the hue
// prints positions; Escape prints the old value, then the cancel.
TEST_F(GalleryX, TheSwatchPopupTracksTheHueAndEscapeRestores)
{
    RECT swatch = At("swatch");
    int y = swatch.y + swatch.height + 7;
    // The popup is there once the hue track covers the row below the swatch.
    RECT track = {swatch.x + 20, y - 2, 126, 5};
    std::string under = Pixels(track);
    ClickAt(swatch.cx(), swatch.cy());
    PixelsOnceChanged(track, under);
    MoveTo(swatch.x + 20, y);
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int step = 1; step <= 5; step++) MoveTo(swatch.x + 20 + 25 * step, y);
    ASSERT_EQ(X("mouseup 1"), 0);
    // Three positions at least (a busy machine may take seconds for each),
    // then the rest of them before Escape.
    int positions = 0;
    for (std::string line; positions < 3 && gallery->Next(&line, 60000);)
        if (line.rfind("RGBCOLOR 906 MSG_POS_CHANGED ", 0) == 0) positions++;
    EXPECT_GE(positions, 3) << "one per step along the track";
    gallery->Drain();
    ASSERT_EQ(X("key Escape"), 0);
    EXPECT_EQ(gallery->Take(2),
              (std::vector<std::string>{"RGBCOLOR 906 MSG_POS_CHANGED " + std::to_string(0x602010) + " 0",
                                        "RGBCOLOR 906 MSG_CHANGE_CANCEL 0 0"}));
}

// Started with --layout FILE (missing: the default arrangement).
class GalleryLayoutX : public GalleryX {
protected:
    std::vector<std::string> Arguments() override { return {"--layout", LayoutPath()}; }
    static std::string LayoutPath()
    {
        static std::string path = [] {
            char name[] = "/tmp/tavik-gallery-layout-XXXXXX";
            int fd = mkstemp(name);
            if (fd >= 0) close(fd);
            unlink(name);
            return std::string(name);
        }();
        return path;
    }
    // SIGTERM asks the program to quit: it writes the layout and ends.
    void Quit() { gallery.reset(); }
    void Restart()
    {
        gallery = std::make_unique<Gallery>(g_server->display(), Arguments());
        ASSERT_TRUE(gallery->ready);
        ASSERT_EQ(X("search --sync --onlyvisible --name '^Docks$'"), 0);
    }
};

// SCRIPT's tab dragged onto PROJECT's right edge lands right of it; then
// the splitter left of PROJECT dragged 40 pixels left widens it. Each comes
// back after a restart with the saved layout: the same text and the same
// pixels. The program restarts between the two drags, since the tab drag
// moves PROJECT and only a start tells where it went.
TEST_F(GalleryLayoutX, TabDragAndSplitterAreRestoredFromTheLayoutFile)
{
    ASSERT_EQ(X("search --sync --onlyvisible --name '^Docks$'"), 0);
    const int T = Skin_ListTreeDockImages[4].width; // the tab bar's height
    RECT script = At("SCRIPT"), project = At("PROJECT");
    ASSERT_GT(script.width, 0);
    ASSERT_GT(project.width, 0);
    // A drag, waited for on the screen; then the program quits and restarts
    // with what it saved, which must look the same.
    auto dragQuitAndRestart = [&](int fromX, int fromY, int toX, int toY, std::string* saved) {
        std::string start = Pixels(At("dock"));
        Drag(fromX, fromY, toX, toY);
        std::string before = PixelsOnceChanged(At("dock"), start);
        EXPECT_NE(before, start) << "the drag changed the dock";
        Quit();
        *saved = ReadAll(LayoutPath());
        ASSERT_FALSE(saved->empty()) << "the layout was written at exit";
        Restart();
        std::string after = PixelsOnceEqual(At("dock"), before);
        EXPECT_TRUE(before == after) << "the restored dock looks the same";
    };
    std::string saved;
    dragQuitAndRestart(script.x + 12, script.y - T / 2, project.x + project.width - 6, project.cy(), &saved);
    EXPECT_LT(saved.find("text=\"PROJECT\""), saved.find("text=\"SCRIPT\"")) << saved;
    RECT script2 = At("SCRIPT"), project2 = At("PROJECT");
    EXPECT_GT(script2.x, project2.x) << "SCRIPT is right of PROJECT";
    EXPECT_EQ(script2.y, project2.y);

    // The splitter: the gap left of PROJECT's group.
    dragQuitAndRestart(project2.x - 2, project2.cy(), project2.x - 42, project2.cy(), &saved);
    RECT project3 = At("PROJECT");
    EXPECT_NEAR(project3.x, project2.x - 40, 2) << "the splitter moved left";
    EXPECT_NEAR(project3.width, project2.width + 40, 2);
    EXPECT_GT(At("SCRIPT").x, project3.x);
    Quit();
    EXPECT_EQ(ReadAll(LayoutPath()), saved) << "save -> load -> save is stable";
    unlink(LayoutPath().c_str());
}

} // namespace
