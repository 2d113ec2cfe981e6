// A logout or a shutdown signals the editor while a GTK file panel holds its
// own loop: the panel is cancelled and the editor ends as its close button
// ends it, writing its preferences, within moments. The editor runs as its
// own program on this executable's Xvfb, driven by xdotool.
#include <fcntl.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "tests/apps/editor_x.h"

namespace {

struct QUIT_CASE {
    const char* name;
    const char* keys;  // what opens the panel ("" for none)
    const char* panel; // its title
    int signal;
    bool replacing = false; // a file that exists is chosen, so the panel asks before replacing it
};

std::ostream& operator<<(std::ostream& os, const QUIT_CASE& c) { return os << c.name; }

class QuitSignal : public ::testing::TestWithParam<QUIT_CASE> {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tavik-quit-signal-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(folder);
    }
    void Start()
    {
        std::string config = folder + "/config", log = folder + "/editor.log";
        pid = fork();
        if (pid == 0) {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
            // Mesa's and GTK's allocations outlive the program; leaks are checked elsewhere.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execl(TAVIK_EDITOR, TAVIK_EDITOR, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // The keys whose names the preferences file holds now.
    std::vector<std::string> PrefKeys() const
    {
        std::string bytes = ReadFile(folder + "/config/tavik/tavik-editor.prefs");
        std::vector<PREF_ENTRY> entries;
        Prefs_Parse(bytes.data(), bytes.size(), &entries);
        std::vector<std::string> keys;
        for (const PREF_ENTRY& e : entries) keys.push_back(e.key);
        return keys;
    }
    bool HasPref(const char* key) const
    {
        std::vector<std::string> keys = PrefKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    std::string Log() const { return ReadFile(folder + "/editor.log"); }
    // The editor's windows that X shows.
    int VisibleWindows() const
    {
        FILE* p = popen(("DISPLAY=" + g_server->display() + " xdotool search --onlyvisible --pid " +
                         std::to_string(pid) + " 2>/dev/null")
                            .c_str(),
                        "r");
        int n = 0;
        char line[64];
        while (p && fgets(line, sizeof line, p)) n++;
        if (p) pclose(p);
        return n;
    }

    std::string folder;
    pid_t pid = -1;
};

} // namespace

TEST_P(QuitSignal, EndsTheEditorInOrderWhateverPanelIsOpen)
{
    const QUIT_CASE& c = GetParam();
    Start();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(g_server->Run("timeout 60 xdotool search --sync --onlyvisible --name '^Tavik Editor'"), 0)
        << "no main window\n"
        << Log();
    if (*c.keys) {
        ASSERT_EQ(g_server->Run("timeout 30 xdotool search --onlyvisible --name '^Tavik Editor' windowfocus --sync "
                                "key " +
                                std::string(c.keys)),
                  0);
        ASSERT_EQ(
            g_server->Run("timeout 60 xdotool search --sync --onlyvisible --name '^" + std::string(c.panel) + "$'"), 0)
            << "no \"" << c.panel << "\" panel\n"
            << Log();
    }
    if (c.replacing) {
        std::string existing = folder + "/existing.vdml";
        std::ofstream(existing) << "kept";
        int shown = VisibleWindows();
        ASSERT_EQ(g_server->Run("timeout 30 xdotool search --onlyvisible --name '^" + std::string(c.panel) +
                                "$' windowfocus --sync sleep 0.5 key ctrl+a type --delay 20 '" + existing +
                                "'; timeout 10 xdotool sleep 0.3 key Return"),
                  0);
        // The question is a window of its own.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (VisibleWindows() <= shown && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_GT(VisibleWindows(), shown) << "no question before the file is replaced\n" << Log();
        ASSERT_EQ(ReadFile(existing), "kept");
    }
    // What only the orderly end writes is not there yet.
    EXPECT_FALSE(HasPref("EditorFlags"));

    auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid, c.signal), 0);
    int status = 0;
    pid_t ended = 0;
    // The end is meant to take well under a second; a loaded machine is given more.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    ASSERT_EQ(ended, pid) << "still running " << ms << " ms after " << strsignal(c.signal) << "\n" << Log();
    pid = -1;
    RecordProperty("end_ms", int(ms));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << Log();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
    EXPECT_TRUE(HasPref("EditorFlags")) << "the preferences were not written at the end\n" << Log();
    EXPECT_TRUE(HasPref("lastFile")) << Log();
    // The question was answered as a cancel: nothing was replaced.
    if (c.replacing) EXPECT_EQ(ReadFile(folder + "/existing.vdml"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Panels, QuitSignal,
                         ::testing::Values(QUIT_CASE{"TermUnderSave", "ctrl+s", "Save Project", SIGTERM},
                                           QUIT_CASE{"TermUnderOpen", "ctrl+o", "Open Project", SIGTERM},
                                           QUIT_CASE{"InterruptUnderOpen", "ctrl+o", "Open Project", SIGINT},
                                           QUIT_CASE{"HangUpUnderSave", "ctrl+s", "Save Project", SIGHUP},
                                           QUIT_CASE{"HangUpWithoutPanel", "", "", SIGHUP},
                                           QUIT_CASE{"TermUnderReplaceQuestion", "ctrl+s", "Save Project", SIGTERM,
                                                     true}),
                         [](const ::testing::TestParamInfo<QUIT_CASE>& info) { return info.param.name; });
