// What the editor tells the user at start: a launch file that is not a project
// is refused by name and reason and left as it was, and an OSC port another
// program already receives on is noted once in the log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "editor/project_file.h"
#include "host/panels.h"
#include "runtime/engine.h"
#include "editor/tavik/plugin.h"
#include "tests/apps/shell_fixture.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

const char OSC_NOTE[] = "another program already receives on UDP port 8003";

} // namespace

TEST_F(ShellTest, ALaunchFileThatIsNotAProjectIsRefusedAndKept)
{
    struct CASE {
        const char* name;
        std::string text;
    } cases[] = {
        {"page.html", "<html><body><p>hello</p></body></html>"},
        {"notes.vdml", "just some words, not xml at all"},
        {"empty.xml", ""},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.name);
        std::string path = folder + "/" + k.name;
        Shell_WriteFile(path, k.text);
        alerts.clear();
        Run({[&] {
                ASSERT_EQ(alerts.size(), 1u);
                EXPECT_EQ(alerts[0].title, "Error");
                EXPECT_EQ(alerts[0].message.find("Unable to open file '" + path + "': "), 0u) << alerts[0].message;
                EXPECT_STREQ(Editor_Document.mainWindow->text.text, "Tavik Editor");
                EXPECT_EQ(Editor_Document.projectPath.length, 0u);
                // The next save asks where to, and never writes over the file.
                PasteFader("Mine", 30, 40);
                HostPanels_QueueCancel();
                EXPECT_EQ(Editor_SaveProject(0), 0);
                EXPECT_EQ(HostPanels_LastRequest().start, "Untitled.vdml");
            }},
            {path});
        EXPECT_EQ(Slurp(path), k.text);
    }
}

TEST_F(ShellTest, AnOscPortAnotherProgramReceivesOnIsNotedOnceAndStillBound)
{
    // Another program on loopback, sharing the port as a second editor would.
    int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    int on = 1;
    ASSERT_EQ(setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(8003);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "port 8003 is taken without reuse";
    testing::internal::CaptureStderr();
    Run({[&] { EXPECT_NE(TavikPlugin_Engine()->oscSocket, nullptr); }, [] {}});
    std::string shared = testing::internal::GetCapturedStderr();
    close(other);
    EXPECT_EQ(Count(shared, OSC_NOTE), 1u) << shared;

    // Alone on the port: nothing to say.
    testing::internal::CaptureStderr();
    Run({[&] { EXPECT_NE(TavikPlugin_Engine()->oscSocket, nullptr); }});
    std::string alone = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(alone, OSC_NOTE), 0u) << alone;
}
