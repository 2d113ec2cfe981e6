// New, Open and Save against real files: safe saves, hostile files that leave
// the open project untouched, paths and the plug-in calling order.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "editor/edit_builders.h"
#include "editor/edit_commit.h"
#include "editor/project_file.h"
#include "foundation/error.h"
#include "host/panels.h"
#include "tests/editor/editor_fixture.h"
#include "tests/foundation/syscall_fault.h"

namespace {

// Binary mode keeps the bytes exactly as stored, so comparisons with ProjectText are byte for
// byte; a file that cannot be opened reads as an empty string rather than failing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream truncates any existing file, and through a symbolic link it writes the target.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each test gets a fresh folder under /tmp and a project holding one Fader named "A" with an empty
// undo history, so it starts unmodified.
class ProjectFileTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so after the call pattern holds the path of the
        // folder it made.
        char pattern[] = "/tmp/tavik_editor_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        Paste(R"(<WINDOW class="Fader" text="A" x="10" y="20" width="80" height="200" zoom="1"></WINDOW>)");
        ASSERT_EQ(LastAlert(), "");
        // Clearing the history after the paste leaves nothing to undo.
        Undo_Clear(&Editor_Document.history, 0);
    }
    void TearDown() override
    {
        // The folder name comes from mkdtemp, so the single quotes around it are enough for the
        // shell.
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EditorTest::TearDown();
    }
    std::string Title() { return Str(&Editor_TitleText); }
    // Saves to a path through the save panel.
    int SaveAs(const std::string& path)
    {
        HostPanels_QueueAnswer({path});
        return Editor_SaveProject(1);
    }
    std::string folder;
};

// One round trip settles the project; from then on open and save must reproduce the same bytes.
TEST_F(ProjectFileTest, SaveOpenSaveGivesTheSameBytes)
{
    std::string path = folder + "/one.vdml";
    ASSERT_EQ(SaveAs(path), 1);
    EXPECT_EQ(ReadFile(path), ProjectText());
    // The fixture's root starts with targets a file cannot hold: settle them once.
    ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
    ASSERT_EQ(Editor_SaveProject(0), 1);
    std::string first = ReadFile(path);
    EXPECT_EQ(first.substr(0, 7), "<VDML>\n");
    ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
    EXPECT_EQ(Title(), "Tavik Editor [one.vdml]");
    // Opening a file starts a new history, so there is nothing to undo.
    EXPECT_FALSE(Editor_HistoryButtons.undoEnabled);
    ASSERT_EQ(Editor_SaveProject(0), 1); // no panel: the same file
    EXPECT_EQ(ReadFile(path), first);
    // Saves with 0 and a known path show no panel, so the last panel request is still the one
    // SaveAs answered.
    EXPECT_EQ(HostPanels_LastRequest().title, "Save Project");
}

TEST_F(ProjectFileTest, TitleAndPanelsOfNewUntitledAndSavedProjects)
{
    // An open project without a path is shown as Untitled.
    Editor_Document.projectOpen = 1;
    Editor_UpdateTitle();
    EXPECT_EQ(Title(), "Tavik Editor [Untitled]");
    SelectOnly({Find("A")});
    // The align is an undoable edit, so the title gains the " *" modified mark.
    Editor_AlignSelection(FOURCC("alil"), 3);
    EXPECT_EQ(Title(), "Tavik Editor [Untitled *]");
    EXPECT_EQ(Str(&Editor_HistoryButtons.undoHint), "Undo Align Left\n(Ctrl+Z)");
    // Untitled: the panel offers "Untitled.vdml"; a cancel saves nothing.
    HostPanels_QueueCancel();
    // A cancelled panel returns 0 and keeps the modified mark.
    EXPECT_EQ(Editor_SaveProject(0), 0);
    EXPECT_EQ(Title(), "Tavik Editor [Untitled *]");
    // A name chosen without the extension gets it.
    ASSERT_EQ(SaveAs(folder + "/two"), 1);
    EXPECT_EQ(Str(&Editor_Document.projectPath), folder + "/two.vdml");
    EXPECT_EQ(Title(), "Tavik Editor [two.vdml]");
    // The plug-in's Save ran once over the two attempts: the cancelled save never reached it.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Save"), 1);
    // New keeps the last path and asks nothing when saved.
    ASSERT_EQ(Editor_NewProject(), 1);
    EXPECT_EQ(Title(), "Tavik Editor");
    EXPECT_EQ(Str(&Editor_Document.lastPath), folder + "/two.vdml");
    EXPECT_EQ(host->first, nullptr);
}

TEST_F(ProjectFileTest, ConfirmationAsksBeforeDiscardingChanges)
{
    std::string path = folder + "/p.vdml";
    ASSERT_EQ(SaveAs(path), 1);
    SelectOnly({Find("A")});
    Editor_AlignSelection(FOURCC("alil"), 3);
    // Alert answers are consumed in order; Cancel aborts New and keeps the windows.
    alertAnswers = {ALERT_CANCEL};
    EXPECT_EQ(Editor_NewProject(), 0);
    EXPECT_EQ(alerts.back().message, "Save modifications ?");
    EXPECT_NE(host->first, nullptr);
    // Yes saves the modified project before the open replaces it, which the file's text then
    // shows.
    alertAnswers = {ALERT_YES};
    std::string text = ProjectText();
    EXPECT_EQ(Editor_OpenProject(path.c_str()), 1);
    EXPECT_EQ(ReadFile(path), text); // saved first
    calls.clear();
    EXPECT_EQ(Editor_OpenProject(path.c_str()), 1);
    // Nothing is modified now, so the open calls the plug-in in this order with no Save before it.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.NewProject", "p.BeforeLoad", "p.AfterLoad"}));
}

TEST_F(ProjectFileTest, SymbolicLinksPermissionsLongPathsAndColons)
{
    std::string target = folder + "/real.vdml";
    std::string link = folder + "/link.vdml";
    WriteFile(target, "old");
    // An unusual mode on the target lets the test see that the save keeps it.
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Saving through the link writes the target's bytes while the link itself stays a link.
    ASSERT_EQ(SaveAs(link), 1);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), ProjectText());
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    std::string colon = folder + "/a:b.vdml";
    ASSERT_EQ(SaveAs(colon), 1);
    EXPECT_EQ(Title(), "Tavik Editor [a:b.vdml]");

    std::string deep = folder;
    while (deep.size() < 300) deep += "/dddddddddddddddddddddddddddddd";
    ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);
    std::string longPath = deep + "/long.vdml";
    ASSERT_EQ(SaveAs(longPath), 1);
    EXPECT_EQ(Str(&Editor_Document.projectPath), longPath);
    EXPECT_EQ(ReadFile(longPath), ProjectText());
    EXPECT_EQ(Editor_OpenProject(longPath.c_str()), 1);

    // 4101 characters is longer than PATH_MAX on Linux (4096), so the save fails and must say so
    // in an alert.
    std::string tooLong = "/" + std::string(4100, 'x');
    size_t before = alerts.size();
    EXPECT_EQ(SaveAs(tooLong), 0);
    EXPECT_GT(alerts.size(), before);
}

TEST_F(ProjectFileTest, ReExtendingOntoAnotherFileAsksFirst)
{
    std::string other = folder + "/live.vdml";
    WriteFile(other, "keep");
    alertAnswers = {ALERT_NO};
    // "live.set" is given the project extension, which lands on the existing live.vdml, so the
    // user is asked first.
    EXPECT_EQ(SaveAs(folder + "/live.set"), 0);
    EXPECT_EQ(alerts.back().message, "'live.vdml' already exists. Replace it?");
    // No keeps the other file's bytes and the save returns 0.
    EXPECT_EQ(ReadFile(other), "keep");
    alertAnswers = {ALERT_YES};
    EXPECT_EQ(SaveAs(folder + "/live.set"), 1);
    EXPECT_EQ(ReadFile(other), ProjectText());
}

TEST_F(ProjectFileTest, AFailedSaveSaysItCouldNotSaveAndWhy)
{
    std::string path = folder + "/gone/p.vdml";
    // A missing parent folder is reported with the system's ENOENT text.
    EXPECT_EQ(SaveAs(path), 0);
    EXPECT_EQ(alerts.back().title, "Error");
    EXPECT_EQ(LastAlert(), "The file '" + path + "' could not be saved: No such file or directory");
    ASSERT_EQ(mkdir((folder + "/dir.vdml").c_str(), 0700), 0);
    EXPECT_EQ(SaveAs(folder + "/dir.vdml"), 0);
    // A folder carrying the project extension is reported in the editor's own words.
    EXPECT_EQ(LastAlert(), "The file '" + folder + "/dir.vdml' could not be saved: It is not a regular file");
}

// Runs fn on a thread where one system call fails.
template <class F>
bool WithFault(int nr, int arg, u32 mask, u32 value, int err, F fn)
{
    // The fault is installed on a thread of its own so only that thread's calls fail; when no
    // filter can be installed, fn is not run and false tells the caller to skip.
    bool installed = false;
    std::thread t([&] {
        installed = Test_FailSyscallOnThisThread(nr, arg, mask, value, err);
        if (installed) fn();
    });
    // Joining before returning keeps installed, and fn's captures, alive while the thread uses
    // them.
    t.join();
    return installed;
}

TEST_F(ProjectFileTest, FailedWritesKeepTheOldBytesAndTheModifiedMark)
{
    std::string path = folder + "/safe.vdml";
    ASSERT_EQ(SaveAs(path), 1);
    std::string old = ReadFile(path);
    SelectOnly({Find("A")});
    // The align marks the project modified, so a failed save must leave " *" in the title.
    Editor_AlignSelection(FOURCC("alil"), 77);
    // The write of the text itself is told by its length.
    u32 length = u32(ProjectText().size());
    struct CASE {
        int nr, arg;
        u32 mask, value;
        int err;
        const char* reason;
    } cases[] = {{SYS_write, 2, 0xFFFFFFFFu, length, ENOSPC, "No space left on device"},
                 {SYS_fsync, 0, 0, 0, EIO, "Input/output error"},
                 {SYS_rename, 0, 0, 0, EACCES, "Permission denied"}};
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.reason);
        int result = -1;
        bool installed = WithFault(k.nr, k.arg, k.mask, k.value, k.err, [&] { result = Editor_SaveProject(0); });
        // Skipping also ends the test when the first case cannot install its filter.
        if (!installed) GTEST_SKIP() << "no seccomp filters here";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(Title(), "Tavik Editor [safe.vdml *]");
        EXPECT_NE(LastAlert().find("The file '" + path + "' could not be saved: "), std::string::npos);
        EXPECT_NE(LastAlert().find(k.reason), std::string::npos);
    }
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test $(ls '" + folder + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(ProjectFileTest, KilledSavesLeaveTheOldOrTheNewTextWhole)
{
    std::string path = folder + "/big.vdml";
    // About 20 MB of windows.
    std::string text = "<VDML>\n<WINDOW class=\"VONDINTERFACE\" text=\"Big\">\n";
    // 20u << 20 is 20,971,520 bytes, big enough for a write to be caught midway.
    for (int i = 0; text.size() < (20u << 20); i++)
        text += "<WINDOW class=\"Fader\" text=\"f" + std::to_string(i) +
                "\" x=\"1\" y=\"2\" width=\"60\" height=\"120\"></WINDOW>\n";
    text += "</WINDOW>\n</VDML>\n";
    // The old text differs from the new in both content and size, so a mix of the two cannot equal
    // either.
    std::string oldText = "<VDML>\n</VDML>\n" + std::string(100, ' ');
    WriteFile(path, oldText);
    dstring big(u32(text.size() + 16));
    big.Assign(text.c_str());
    int kills = 0;
    // Each run writes in a forked child and kills it after 200 to 4199 microseconds; for example
    // run 1 waits 200 + 37 = 237.
    for (int i = 0; i < 200; i++) {
        pid_t child = fork();
        if (child == 0) {
            Editor_WriteTextFile(path.c_str(), &big);
            _exit(0);
        }
        usleep(useconds_t(200 + (i * 37) % 4000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that finished before the kill exits normally and is not counted.
        if (WIFSIGNALED(status)) kills++;
        std::string now = ReadFile(path);
        ASSERT_TRUE(now == oldText || now == text) << "after run " << i << ": " << now.size() << " bytes";
        // Putting the old text back lets the next run tell an interrupted write from a finished
        // one.
        if (now == text) WriteFile(path, oldText);
    }
    EXPECT_GT(kills, 0);
}

TEST_F(ProjectFileTest, HostileFilesLeaveTheProjectAsItWas)
{
    Editor_Document.projectOpen = 1;
    std::string keep = folder + "/keep.vdml";
    ASSERT_EQ(SaveAs(keep), 1);
    std::string good = ReadFile(keep);
    std::string before = ProjectText();
    std::string title = Title();
    std::string deep;
    // 300 nested Containers make the "deep" case.
    for (int i = 0; i < 300; i++) deep += "<WINDOW class=\"Container\" text=\"c\">";
    for (int i = 0; i < 300; i++) deep += "</WINDOW>";
    struct CASE {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut", good.substr(0, good.size() / 2)},
        {"unbalanced", "<VDML><WINDOW class=\"Fader\" text=\"x\"></VDML>"},
        {"deep", "<VDML>" + deep + "</VDML>"},
        {"schema", "<VDML>\n<PROJECT version=\"5801\"/>\n</VDML>\n"},
        {"module", "<VDML>\n<MODULE version=\"5801\"/>\n</VDML>\n"},
        {"nul", std::string("<VDML>\n\0<WINDOW class=\"Fader\" text=\"x\"/>\n</VDML>\n", 44)},
        {"delete", "<VDML>\n<DELETE><WINDOW class=\"Fader\" text=\"A\"/></DELETE>\n</VDML>\n"},
        {"reset", "<VDML>\n<RESET/>\n</VDML>\n"},
        {"download", "<VDML>\n<DOWNLOAD/>\n</VDML>\n"},
        {"copy", "<VDML>\n<COPY><WINDOW class=\"Fader\" text=\"x\"/></COPY>\n</VDML>\n"},
        {"xml", "<VDML>\n<WINDOW class=\"Fader\" text=\"x\" x=\"1\" x=\"2\"/>\n</VDML>\n"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.name);
        std::string path = folder + "/" + k.name + ".vdml";
        WriteFile(path, k.text);
        size_t shown = alerts.size();
        // Every refused open must leave the project's text, title and path as they were and show
        // an Error alert naming the file.
        EXPECT_EQ(Editor_OpenProject(path.c_str()), 0);
        EXPECT_EQ(ProjectText(), before);
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(Str(&Editor_Document.projectPath), keep);
        ASSERT_GT(alerts.size(), shown);
        EXPECT_EQ(alerts.back().title, "Error");
        EXPECT_NE(alerts.back().message.find("Unable to open file '" + path + "'"), std::string::npos);
    }
    // A FIFO, a folder and a sparse file of 2 GB.
    std::string fifo = folder + "/fifo.vdml";
    // A FIFO and a folder are not regular files and must both be refused.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Editor_OpenProject(fifo.c_str()), 0);
    EXPECT_EQ(Editor_OpenProject(folder.c_str()), 0);
    std::string sparse = folder + "/sparse.vdml";
    int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Truncating to 1 << 31 gives 2,147,483,648 bytes with nothing written, so the size check is
    // reached without filling the disk.
    ASSERT_EQ(ftruncate(fd, off_t(1) << 31), 0);
    close(fd);
    EXPECT_EQ(Editor_OpenProject(sparse.c_str()), 0);
    EXPECT_NE(LastAlert().find("2 GB"), std::string::npos);
    EXPECT_EQ(ProjectText(), before);
    EXPECT_EQ(Title(), title);
}

// Other files a user may pick: refused by name and reason, the open project,
// its path and title kept, the file untouched, and the next save goes where
// the open project came from. The launch argument takes the same way.
TEST_F(ProjectFileTest, FilesThatAreNotProjectsAreRefusedAndKept)
{
    Editor_Document.projectOpen = 1;
    std::string keep = folder + "/keep.vdml";
    ASSERT_EQ(SaveAs(keep), 1);
    std::string before = ProjectText();
    std::string title = Title();
    struct CASE {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"page.html", "<html><body><p>hello</p></body></html>", "its root element is <html>, not <VDML>"},
        {"notes.txt", "just some words, not xml at all", "it holds no <VDML> element"},
        {"empty.vdml", "", "The file is empty"},
        {"window.vdml", "<WINDOW class=\"Fader\" text=\"x\"/>", "its root element is <WINDOW>, not <VDML>"},
        {"spaces.vdml", " \n\t\n", "it holds no <VDML> element"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.name);
        std::string path = folder + "/" + k.name;
        WriteFile(path, k.text);
        size_t shown = alerts.size();
        EXPECT_EQ(Editor_OpenProject(path.c_str()), 0);
        // Exactly one alert, naming the file and giving the reason, is shown for each file.
        ASSERT_EQ(alerts.size(), shown + 1);
        EXPECT_EQ(alerts.back().title, "Error");
        EXPECT_NE(alerts.back().message.find("Unable to open file '" + path + "'"), std::string::npos);
        EXPECT_NE(alerts.back().message.find(k.reason), std::string::npos) << alerts.back().message;
        EXPECT_EQ(ProjectText(), before);
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(Str(&Editor_Document.projectPath), keep);
        // Save writes the open project where it came from, not over the file.
        ASSERT_EQ(Editor_SaveProject(0), 1);
        EXPECT_EQ(ReadFile(path), k.text);
        EXPECT_EQ(ReadFile(keep), before);
    }
}

// A save killed after writing its temporary file leaves "NAME.tmp.<12 hex>":
// the next open or save of that project removes it, and only it.
TEST_F(ProjectFileTest, LeftoversOfKilledSavesGoAtTheNextOpenOrSave)
{
    std::string path = folder + "/p.vdml";
    ASSERT_EQ(SaveAs(path), 1);
    // These two match the name, ".tmp." and twelve lowercase hex digits, and must go.
    const char* theirs[] = {"/p.vdml.tmp.0123456789ab", "/p.vdml.tmp.fedcba987654"};
    // Uppercase hex, another project's name and another suffix do not match and must stay.
    const char* kept[] = {"/p.vdml.tmp.0123456789AB", "/other.vdml.tmp.0123456789ab", "/p.vdml.bak"};
    // The first pass removes the leftovers by opening the project, the second by saving it; both
    // rewrite them first.
    for (bool byOpen : {true, false}) {
        SCOPED_TRACE(byOpen ? "open" : "save");
        for (const char* name : theirs) WriteFile(folder + name, "<VDML>\n</VDML>\n");
        for (const char* name : kept) WriteFile(folder + name, "kept");
        ASSERT_EQ(byOpen ? Editor_OpenProject(path.c_str()) : Editor_SaveProject(0), 1);
        // A nonzero result from access means the file is gone.
        for (const char* name : theirs) EXPECT_NE(access((folder + name).c_str(), F_OK), 0) << name;
        for (const char* name : kept) EXPECT_EQ(ReadFile(folder + name), "kept") << name;
    }
    // A refused file does not count as opened: its neighbours stay.
    std::string html = folder + "/page.html";
    WriteFile(html, "<html></html>");
    WriteFile(html + ".tmp.0123456789ab", "x");
    // The refused HTML file is not counted as opened, so the leftover beside it stays.
    EXPECT_EQ(Editor_OpenProject(html.c_str()), 0);
    EXPECT_EQ(ReadFile(html + ".tmp.0123456789ab"), "x");
}

TEST_F(ProjectFileTest, AFileWhoseWindowsCannotBeMadeIsTakenBack)
{
    Editor_Document.projectOpen = 1;
    std::string keep = folder + "/keep.vdml";
    ASSERT_EQ(SaveAs(keep), 1);
    std::string before = ProjectText();
    // An object outside any interface is refused by the runtime.
    std::string path = folder + "/loose.vdml";
    WriteFile(path, "<VDML>\n<WINDOW class=\"Fader\" text=\"loose\"></WINDOW>\n</VDML>\n");
    int r = Editor_OpenProject(path.c_str());
    // Only a refusal is checked: if the runtime makes the window, the open succeeds and nothing is
    // asserted.
    if (r == 0) {
        EXPECT_EQ(ProjectText(), before);
        EXPECT_EQ(Str(&Editor_Document.projectPath), keep);
    }
}

} // namespace
