// The window log: golden lines with the time and pointers masked.
#include <regex>

#include "tests/support/window_test_util.h"

namespace {
// Replaces every hh:mm:ss time with "T", then replaces the hex or "(nil)" value after each named
// link field with "P". For example, "12:34:56 wnd=0x7f10 root=(nil)" becomes "T wnd=P root=P", so
// the golden lines do not depend on the clock or on addresses.
std::string Masked(const std::string& s)
{
    std::string t = std::regex_replace(s, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T");
    return std::regex_replace(t, std::regex("(wnd|parent|first|next|root|target)=(0x[0-9a-f]+|\\(nil\\))"), "$1=P");
}

// Runs f while googletest captures stderr and returns what it wrote, masked unless mask is false;
// no other capture may be open during the call.
template <class F>
std::string Captured(F f, bool mask = true)
{
    testing::internal::CaptureStderr();
    f();
    std::string out = testing::internal::GetCapturedStderr();
    return mask ? Masked(out) : out;
}
} // namespace

TEST(WindowLog, MessageLinesAndFileNames)
{
    // Each case has a message number, a file, a function and the exact line expected. The file
    // name is cut after its last slash or backslash, so "a/b\\c.x" and "a\\b/c.x" both give "c.x".
    // A null file or function prints as empty. A message without a name prints as hex with at
    // least four digits plus decimal, so 19 gives "0x0013 (19)".
    const struct {
        int message;
        const char* file;
        const char* function;
        const char* expected;
    } cases[] = {
        {MSG_OSWINDOW_MESSAGE, "src/x.cpp", "Fn", "[WINLOG] T x.cpp > Fn [12]: MSG_OSWINDOW_MESSAGE\n"},
        {19, "a/b\\c.x", "Fn", "[WINLOG] T c.x > Fn [12]: message=0x0013 (19)\n"},
        {MSG_CREATE, "a\\b/c.x", nullptr, "[WINLOG] T c.x >  [12]: MSG_CREATE\n"},
        {MSG_ITEM_DRAGDROP, "plain", "F", "[WINLOG] T plain > F [12]: MSG_ITEM_DRAGDROP\n"},
        {0x1F0000, nullptr, "F", "[WINLOG] T  > F [12]: message=0x1F0000 (2031616)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Captured([&] { Window_LogMessage(c.message, c.file, 12, c.function); }), c.expected);
}

TEST_F(WindowTest, TreeDumpGolden)
{
    // proto serves only as the class that top links to; its text appears as class="Panel" in top's
    // line.
    WINDOW proto;
    proto.text.Assign("Panel");
    WINDOW* top = Make(nullptr, 1, 2, 300, 200, 4);
    top->text.Assign("Main");
    top->klass = &proto;
    WINDOW* a = Make(top, 0, 0, 10, 20, 7);
    WINDOW* b = Make(top, 5, 6, 7, 8, 8);
    b->text.Assign("B");
    a->flags |= WINDOW_DISABLED;
    // Dumping from b prints the whole tree from the root down, with b marked as the target at
    // depth 2 (root, top, b). Disabled a shows flags 0x0003 where the others show 0x0001.
    std::string out = Captured([&] { Window_DumpTree(b, "dir/file.cpp", 77, "Dump"); });
    EXPECT_EQ(out,
              "[WINLOG] T file.cpp > Dump [77]: Window tree (root=P, target=P, targetDepth=2)\n"
              "- wnd=P parent=P first=P next=P control=0 flags=0x0001 class=\"\" text=\"\" rect=(0,0,1000,800)\n"
              "    - wnd=P parent=P first=P next=P control=4 flags=0x0001 class=\"Panel\" text=\"Main\" "
              "rect=(1,2,300,200)\n"
              "        - wnd=P parent=P first=P next=P control=7 flags=0x0003 class=\"\" text=\"\" rect=(0,0,10,20)\n"
              "        - wnd=P parent=P first=P next=P control=8 flags=0x0001 class=\"\" text=\"B\" "
              "rect=(5,6,7,8) >>> TARGET <<<\n");
    // proto lives on the stack, so the link to it is cleared before the test ends.
    top->klass = nullptr;
    EXPECT_EQ(Captured([] { Window_DumpTree(nullptr, "f", 1, "g"); }), "[WINLOG] T f > g [1]: Window tree: <null>\n");
    // A destroyed window is refused without reading its freed links.
    Window_Destroy(b);
    EXPECT_EQ(Captured([&] { Window_DumpTree(b, "f", 1, "g"); }), "");
}

TEST_F(WindowTest, TreeDumpStopsAtItsLimits)
{
    // Makes 4100 top-level windows, so the root has 4101 windows under and including it, five more
    // than the 4096 the dump prints.
    for (int i = 0; i < 4100; i++) Make(nullptr, 0, 0, 1, 1);
    // Left unmasked because only newlines and abort lines are counted.
    std::string out = Captured([&] { Window_DumpTree(root, "f", 1, "g"); }, false);
    size_t lines = 0, aborts = 0;
    for (size_t p = 0; (p = out.find('\n', p)) != std::string::npos; p++) lines++;
    for (size_t p = 0; (p = out.find("[!] abort: window tree too large", p)) != std::string::npos; p++) aborts++;
    EXPECT_EQ(aborts, 4101u - 4096u);    // root + 4100 children, 4096 printed
    EXPECT_EQ(lines, 1 + 4096 + aborts); // the header line, the windows, the aborts

    // A chain deeper than the limit is cut with its own line.
    Window_DestroyChildren(root);
    WINDOW* w = root;
    // Nests 300 windows, each inside the last, leaving w as the deepest one.
    for (int i = 0; i < 300; i++) w = Make(w, 0, 0, 1, 1);
    out = Captured([&] { Window_DumpTree(root, "f", 1, "g"); }, false);
    EXPECT_NE(out.find("[!] abort: window tree too deep"), std::string::npos);
    // Starting from w, the dump first walks up to find the root, and that walk has its own depth
    // limit.
    out = Captured([&] { Window_DumpTree(w, "f", 1, "g"); }, false);
    EXPECT_NE(out.find("Window tree: abort - parent chain too deep while locating root"), std::string::npos);
}
