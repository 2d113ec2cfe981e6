// The tests' private X servers stay apart when some of them run in network
// namespaces of their own (the side-by-side test runs do that). Each
// namespace has its own abstract sockets, so a server there must not take a
// number in use elsewhere: it would replace that server's socket file, and
// the clients that reach X through the file would meet the wrong server.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>

#include "tests/support/xvfb.h"

namespace {

// The screen size a client of the display sees, as "W H".
std::string ScreenOf(const std::string& display)
{
    std::string command = "DISPLAY=" + display + " timeout 20 xdotool getdisplaygeometry 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    char line[64] = "";
    if (p && !fgets(line, sizeof line, p)) line[0] = 0;
    if (p) pclose(p);
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

int ExitStatus(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(XvfbServerTest, ServersInNetworkNamespacesOfTheirOwnTakeNumbersOfTheirOwn)
{
    // The first child holds a 320x200 server in its namespace until told to go.
    int number[2], go[2];
    ASSERT_EQ(pipe(number), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t holder = fork();
    if (holder == 0) {
        close(number[0]);
        close(go[1]);
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        {
            XvfbServer server("320x200x24");
            std::string line = server.display() + "\n";
            if (write(number[1], line.data(), line.size()) != ssize_t(line.size())) _exit(2);
            char c;
            if (read(go[0], &c, 1) < 0) _exit(2);
        }
        _exit(0);
    }
    ASSERT_GT(holder, 0);
    close(number[1]);
    close(go[0]);
    std::string first;
    char c;
    while (read(number[0], &c, 1) == 1 && c != '\n') first += c;
    close(number[0]);
    if (first.empty()) {
        close(go[1]);
        if (ExitStatus(holder) == 77) GTEST_SKIP() << "no network namespace of our own here";
        FAIL() << "the first server did not start";
    }
    EXPECT_EQ(ScreenOf(first), "320 200");

    // The second starts in another namespace; it reports through its status.
    pid_t second = fork();
    if (second == 0) {
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        int result = 0;
        {
            XvfbServer server("640x480x24");
            if (server.display().empty())
                result = 2;
            else if (server.display() == first)
                result = 3;
            else if (ScreenOf(server.display()) != "640 480")
                result = 4;
            else if (ScreenOf(first) != "320 200")
                result = 5;
        }
        _exit(result);
    }
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitStatus(second), 0) << "2: no second server, 3: the first one's number, 4: its number reaches "
                                        "another server, 5: the first one's number does";
    // The first server is still the one its number reaches from here.
    EXPECT_EQ(ScreenOf(first), "320 200");
    close(go[1]);
    EXPECT_EQ(ExitStatus(holder), 0);
}
