// The gallery end to end: its own Xvfb, the gallery program driven with
// xdotool, and what it prints, one line per notification.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controls/scrollbar.h"
#include "controls/skin_names.h"
#include "foundation/base.h"
#include "tests/controls/gallery_fixture.h"

namespace {

TEST_F(GalleryX, AClickPushesOnceAndAPressThatLeavesPushesNothing)
{
    RECT push = At("push");
    ClickAt(push.cx(), push.cy());
    EXPECT_EQ(gallery->Take(1), (std::vector<std::string>{"BUTTON 101 MSG_BUTTON_PUSHED 0 0"}));
    MoveTo(push.cx(), push.cy());
    ASSERT_EQ(X("mousedown 1"), 0);
    MoveTo(push.cx(), push.y + push.height + 30);
    ASSERT_EQ(X("mouseup 1"), 0);
    EXPECT_TRUE(gallery->Drain().empty());
    RECT disabled = At("disabled");
    ClickAt(disabled.cx(), disabled.cy());
    EXPECT_TRUE(gallery->Drain().empty());
}

TEST_F(GalleryX, RightClickThenCopyPrintsTheCommand)
{
    RECT area = At("menu");
    ClickAt(area.cx(), area.cy(), 3);
    // The menu opens at the pointer; its first row is "Copy".
    ClickAt(area.cx() + 10, area.cy() + 8);
    EXPECT_EQ(gallery->Take(1),
              (std::vector<std::string>{"MENU " + std::to_string(FOURCC("copy")) + " MSG_COMMAND 0 0"}));
}

TEST_F(GalleryX, NInTheAlertAnswersNo)
{
    RECT alert = At("alert");
    ClickAt(alert.cx(), alert.cy());
    std::string line;
    ASSERT_TRUE(gallery->Next(&line, 60000));
    EXPECT_EQ(line, "BUTTON 104 MSG_BUTTON_PUSHED 0 0");
    // The box opens centred over the frame, under the pointer's window.
    RECT frame = At("frame");
    MoveTo(frame.cx(), frame.cy());
    ASSERT_EQ(X("key n"), 0);
    EXPECT_EQ(gallery->Take(1), (std::vector<std::string>{"ALERT 104 RESULT 8 0"}));
}

TEST_F(GalleryX, ADropInTheOtherWindowPrintsItsResultAndEscapePrintsZero)
{
    RECT source = At("source"), target = At("targetB");
    MoveTo(source.cx(), source.cy());
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int step = 1; step <= 8; step++)
        MoveTo(source.cx() + (target.cx() - source.cx()) * step / 8,
               source.cy() + (target.cy() - source.cy()) * step / 8);
    gallery->Drain(200); // the last move handled before the release, on a busy machine too
    ASSERT_EQ(X("mouseup 1"), 0);
    EXPECT_EQ(gallery->Take(2), (std::vector<std::string>{"Target B 802 MSG_DRAG_DROP 42 0", "DRAG 601 RESULT 844 0"}));

    MoveTo(source.cx(), source.cy());
    ASSERT_EQ(X("mousedown 1"), 0);
    MoveTo(source.cx() + 20, source.cy() + 20);
    ASSERT_EQ(X("key Escape"), 0);
    ASSERT_EQ(X("mouseup 1"), 0);
    EXPECT_EQ(gallery->Take(1), (std::vector<std::string>{"DRAG 601 RESULT 0 0"}));
}

// The list's vertical thumb dragged 40 pixels down scrolls by what keeps the
// grabbed point under the pointer: the painted geometry of its bar.
TEST_F(GalleryX, ADraggedThumbScrollsTheListByTheExpectedAmount)
{
    RECT list = At("list");
    const int T = Skin_ScrollBarImages[2].width; // the bar's thickness
    const int view = list.height, content = 60 * 20;
    SCROLLBAR_GEOMETRY g = ScrollBar_Geometry(Skin_ScrollBarImages[0].height, Skin_ScrollBarImages[1].height,
                                              Skin_ScrollBarImages[2].height, view, content, 0);
    ASSERT_GT(g.track, 0);
    int x = list.x + list.width - T / 2;
    int y = list.y + g.e1 + g.thumbStart + g.k + g.thumbLength / 2;
    MoveTo(x, y);
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int step = 1; step <= 4; step++) MoveTo(x, y + 10 * step);
    ASSERT_EQ(X("mouseup 1"), 0);
    i64 expected = ScrollBar_PositionAt(g, view, content, g.thumbStart + 40);
    EXPECT_GT(expected, 0);
    std::string want = "LIST 501 MSG_VSCROLL_SET " + std::to_string(expected) + " 0";
    std::vector<std::string> lines = gallery->Until(want);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), want);
}

// Controls II's list of 1,000 rows: a click on the header sorts it (the top
// row is then the last number), and the thumb dragged to the bottom shows the
// last row (whose data is 0).
TEST_F(GalleryX, AHeaderClickSortsTheListAndTheThumbReachesItsLastRow)
{
    RECT rows = At("rows");
    ClickAt(rows.x + 20, rows.y + 9); // the sort column's title: descending
    ClickAt(rows.x + 40, rows.y + 27);
    EXPECT_EQ(gallery->Take(1), (std::vector<std::string>{"LIST 901 MSG_ITEM_SELECTED 999 0"}));
    const int T = Skin_ScrollBarImages[2].width;
    MoveTo(rows.x + rows.width - T / 2, rows.y + Skin_ScrollBarImages[0].height + 8);
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int step = 1; step <= 4; step++) MoveTo(rows.x + rows.width - T / 2, rows.y + rows.height * step / 4 + 40);
    ASSERT_EQ(X("mouseup 1"), 0);
    ClickAt(rows.x + 40, rows.y + rows.height - 5);
    // The scroll lines of the drag come first, however late.
    std::vector<std::string> lines = gallery->Until("LIST 901 MSG_ITEM_SELECTED 0 0");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "LIST 901 MSG_ITEM_SELECTED 0 0");
    int selections = 0;
    for (const std::string& line : lines) selections += line.find("MSG_ITEM_SELECTED") != std::string::npos;
    EXPECT_EQ(selections, 1);
}

// The gallery held still as a busy loop holds it: stopped until the guard
// goes, whatever the check does meanwhile.
class Stopped {
public:
    explicit Stopped(pid_t pid) : pid_(pid)
    {
        int status = 0;
        stopped_ = kill(pid_, SIGSTOP) == 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ~Stopped() { kill(pid_, SIGCONT); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    bool stopped() const { return stopped_; }

private:
    pid_t pid_;
    bool stopped_ = false;
};

// A program that handles a press late still finds it where it was made, in
// the window under it: the release of a press it handled and a click
// elsewhere come while it is stopped. The list is sorted first, so that row
// k holds the number 999 - k (a header and rows 18 pixels high).
TEST_F(GalleryX, AClickMadeWhileTheProgramIsStoppedLandsWhereItWasMade)
{
    RECT rows = At("rows"), push = At("push");
    auto row = [&](int k) { return rows.y + 18 + 18 * k + 9; };
    auto selected = [](int data) {
        return std::vector<std::string>{"LIST 901 MSG_ITEM_SELECTED " + std::to_string(data) + " 0"};
    };
    ClickAt(rows.x + 20, rows.y + 9);
    struct CASE {
        const char* name;
        int pressedRow;
        std::function<void()> click;
        std::vector<std::string> want;
    } cases[] = {
        {"another row of the same list", 3, [&] { ClickAt(rows.x + 40, row(10)); }, selected(989)},
        {"a button of another window", 4, [&] { ClickAt(push.cx(), push.cy()); }, {"BUTTON 101 MSG_BUTTON_PUSHED 0 0"}},
    };
    for (const CASE& c : cases) {
        MoveTo(rows.x + 40, row(c.pressedRow));
        ASSERT_EQ(X("mousedown 1"), 0);
        ASSERT_EQ(gallery->Take(1), selected(999 - c.pressedRow)) << c.name << ": the press";
        {
            Stopped stopped(gallery->pid);
            ASSERT_TRUE(stopped.stopped());
            ASSERT_EQ(X("mouseup 1"), 0);
            c.click();
        }
        EXPECT_EQ(gallery->Take(1), c.want) << c.name;
    }
}

// "x y" of a window's position from xdotool.
std::string Position(const std::string& display, const char* name)
{
    std::string command = "DISPLAY=" + display + " timeout 60 xdotool search --name '^" + name +
                          "$' getwindowgeometry 2>/dev/null | grep Position";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "";
    char buffer[256] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, p);
    pclose(p);
    return std::string(buffer, n);
}

TEST_F(GalleryX, DraggingTheTitleBarMovesTheXWindow)
{
    RECT frame = At("frame");
    std::string before = Position(g_server->display(), "Controls I");
    ASSERT_NE(before.find("Position: " + std::to_string(frame.x) + "," + std::to_string(frame.y)), std::string::npos)
        << before;
    MoveTo(frame.x + 120, frame.y + 8);
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int step = 1; step <= 5; step++) MoveTo(frame.x + 120 + step * 20, frame.y + 8 + step * 10);
    ASSERT_EQ(X("mouseup 1"), 0);
    // The window manager-less server moves the X window when the gallery has
    // worked through every step, which takes a while on a busy machine.
    std::string want = "Position: " + std::to_string(frame.x + 100) + "," + std::to_string(frame.y + 50);
    std::string after;
    for (int tries = 0; tries < 50; tries++) {
        gallery->Drain(100);
        after = Position(g_server->display(), "Controls I");
        if (after.find(want) != std::string::npos) break;
    }
    EXPECT_NE(after.find(want), std::string::npos) << after;
}

} // namespace
// The drop-down is an X window of its own, shown over the frame: its second
// row chooses "Channel 2" (data 2) when the press that opened it is released
// there.
TEST_F(GalleryX, TheComboDropDownChoosesTheRowThePressIsReleasedOn)
{
    RECT combo = At("combo");
    // The drop-down is an X window without a name; others may exist already.
    auto dropDowns = [&] { return Count("search --onlyvisible --maxdepth 1 --name '^$'"); };
    const int before = dropDowns();
    // The press that opens it is held: a click's own release, coming more
    // than half a second after the opening (as a loaded machine's xdotool
    // may send it), would close it without a choice.
    MoveTo(combo.cx(), combo.cy());
    ASSERT_EQ(X("mousedown 1"), 0);
    for (int tries = 0; tries < 240 && dropDowns() <= before; tries++) gallery->Drain(250);
    ASSERT_GT(dropDowns(), before) << "no drop-down";
    MoveTo(combo.x + 40, combo.y + combo.height + 30);
    // Released within 200 ms of the opening, the press would keep it open.
    gallery->Drain(300);
    ASSERT_EQ(X("mouseup 1"), 0);
    EXPECT_EQ(gallery->Take(1), (std::vector<std::string>{"COMBO 904 MSG_ITEM_SELECTED 2 0"}));
}
