/*
 * Runs the editor's real main loop headless for tests. SetUp saves the system layers and graphics
 * driver, then installs a fake clock, the headless backend, a recording driver, in-memory MIDI and
 * a scripted alert hook; TearDown undoes them and restores what was saved. Run gives the pump a
 * poll hook that runs one queued step per poll and asks the editor to quit once every step has
 * run. Alerts are logged and answered from a queue. The remaining helpers write files, compare
 * texts, locate palette rows and windows, and paste faders.
 */
#include "tests/apps/shell_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "apps/bundle.h"
#include "apps/startup.h"
#include "controls/registration.h"
#include "controls/table_view.h"
#include "editor/edit_commit.h"
#include "editor/editor.h"
#include "editor/module_clipboard.h"
#include "editor/tavik/plugin.h"
#include "foundation/keys.h"
#include "runtime/object.h"
#include "host/backend.h"
#include "host/bundle_fonts.h"
#include "host/entry.h"
#include "host/midi_client.h"
#include "host/panels.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_driver.h"
#include "windows/window.h"
#include "windows/winsys.h"

// Answers handed out front first, one per alert; when the queue is empty, ScriptedAlert falls back
// to OK or Cancel depending on the flags.
std::deque<int> ShellTest::alertAnswers;
std::vector<SHELL_ALERT> ShellTest::alerts;

namespace {

// The steps of the current Run, the index of the next one, and a flag that is set while a step is
// executing.
std::vector<std::function<void()>> g_steps;
size_t g_next;
bool g_inStep;
SYS_LAYERS g_saved;
GFX_DRIVER savedDriver;
std::string g_folder;

void Poll()
{
    // A step that opens a modal loop pumps again; its own steps wait.
    if (g_inStep) return;
    // Quitting only once the list is used up means the editor ends after the last step. If it ends
    // sooner, Run's check on g_next fails.
    if (g_next >= g_steps.size()) {
        Mac_RequestQuit();
        return;
    }
    // Headless frames draw through the recording driver; its log is not kept.
    RecordingDriver_Clear();
    g_inStep = true;
    // g_next is advanced before the call, so a step counts as run even when it ends the loop
    // itself.
    g_steps[g_next++]();
    g_inStep = false;
}

int ScriptedAlert(const char* title, const char* message, u32 flags, void*)
{
    // A null title or message is stored as an empty string.
    ShellTest::alerts.push_back({title ? title : "", message ? message : ""});
    if (ShellTest::alertAnswers.empty()) return flags & ALERT_OK ? ALERT_OK : ALERT_CANCEL;
    int a = ShellTest::alertAnswers.front();
    ShellTest::alertAnswers.pop_front();
    return a;
}

} // namespace

void Shell_WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    // On failure the assertion returns from this function only and marks the test failed.
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// Returns empty when the texts are equal, otherwise the line around the first differing byte in
// each. For example, "x\nab\n" and "x\nac\n" differ at 3; the line starts at 2, giving "ab" /
// "ac".
std::string Shell_FirstDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
    if (at == a.size() && at == b.size()) return "";
    size_t line = a.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return "\"" + a.substr(line, a.find('\n', at) - line) + "\" / \"" + b.substr(line, b.find('\n', at) - line) + "\"";
}

const std::vector<SHELL_TOOL> Shell_ToolsAtStart = {
    {"new ", true}, {"open", true},  {"save", true},  {"impo", true}, {"expo", false}, {"copy", false}, {"cut ", false},
    {"past", true}, {"undo", false}, {"redo", false}, {"seti", true}, {"conn", true},  {"sync", false}, {"mmap", true},
};

// Returns the centre of the key's cell in screen coordinates, corrected for the table's scroll,
// and fills in its section title when asked. Returns {-1, -1} when the table is not a table view
// or the key is missing.
SHELL_POINT Shell_PaletteRow(const char* key, std::string* section)
{
    WINDOW* table = Editor_Document.creationTable;
    TABLEVIEWWINDOW* t = TableView_Cast(table);
    if (!t) return {-1, -1};
    for (TABLEVIEWSECTION& s : t->sections)
        for (auto& [k, cell] : s.rows)
            if (k == key) {
                if (section) *section = s.title;
                int x, y;
                Window_ClientToScreen(table, cell->frame.x + cell->frame.width / 2 - table->scrollX,
                                      cell->frame.y + cell->frame.height / 2 - table->scrollY, &x, &y);
                return {x, y};
            }
    return {-1, -1};
}

void ShellTest::SetUp()
{
    // Copied before anything below replaces a layer, so TearDown can put the originals back.
    g_saved = *Sys_GetLayers();
    Window_Globals = WINDOWGLOBALS();
    FakeClock_Install(i64(100) * 1000000);
    HostPump_Reset();
    setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
    char tmpl[] = "/tmp/tavik-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = g_folder = tmpl;
    Prefs_UseFolder(folder.c_str(), "tavik-editor");
    App_InstallLayers();
    Host_SetBackend(Host_HeadlessBackend());
    HostPanels_SetBackend(nullptr);
    HostPanels_ClearAnswers();
    ASSERT_EQ(Mac_Init(), 1);
    // The driver Mac_Init left in place is kept so TearDown can restore it.
    savedDriver = Gfx_Driver;
    RecordingDriver_Install(&Gfx_Driver);
    MidiClient_SetBackend(MidiClient_MemoryBackend());
    MidiClient_Start();
    Sys_Init();
    App_AddBundleSources("Editor", false);
    Controls_RegisterClasses();
    Mac_SetAlertHook(ScriptedAlert);
    alerts.clear();
    alertAnswers.clear();
    // Clears key state left over from an earlier test, so no modifier reads as held.
    for (u32& w : Sys_KeyState) w = 0;
}

void ShellTest::TearDown()
{
    EditorPlugin_Unlink(&recorder);
    EditorPlugin_Unlink(&Tavik_Plugin);
    Mac_SetAlertHook(nullptr);
    MidiClient_Stop();
    Mac_Shutdown();
    RecordingDriver_Clear();
    // Restored after Mac_Shutdown and the recorder's last clear.
    Gfx_Driver = savedDriver;
    HostPanels_SetBackend(nullptr);
    Host_SetBackend(nullptr);
    HostPump_Reset();
    FakeClock_Remove();
    *Sys_GetLayers() = g_saved;
    unsetenv("TAVIK_RESOURCES");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

int ShellTest::Run(std::vector<std::function<void()>> steps, std::vector<std::string> args)
{
    HostPump_Reset();
    // A new process starts with no document.
    Editor_Document.projectPath.Clear();
    g_steps = std::move(steps);
    g_next = 0;
    g_inStep = false;
    // The owner check keeps a second Run in the same test from linking the recorder twice.
    if (linkRecorder && !recorder.owner) EditorPlugin_LinkTail(&Editor_Document.plugins, &recorder);
    HostPump_SetPoll(Poll);
    Sys_SetAppMain(Editor_Main);
    // argv points into these strings, so they must outlive Sys_Main. "App" fills argv[0].
    std::vector<std::string> owned = {"App"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : owned) argv.push_back(s.data());
    argv.push_back(nullptr);
    int result = Sys_Main(int(owned.size()), argv.data());
    HostPump_SetPoll(nullptr);
    EXPECT_EQ(g_next, g_steps.size()) << "the editor quit before every step ran";
    return result;
}

void ShellTest::KeyDown(long key) { Window_DispatchOSEvent(MSG_KEYDOWN, key, 0); }
void ShellTest::KeyUp(long key) { Window_DispatchOSEvent(MSG_KEYUP, key, 0); }

// Modifiers go down in the order given and come up in that same order, after the key.
void ShellTest::Chord(std::initializer_list<long> modifiers, long key)
{
    for (long m : modifiers) KeyDown(m);
    KeyDown(key);
    KeyUp(key);
    for (long m : modifiers) KeyUp(m);
}

int ShellTest::Pref(const char* key, void* out, int size) { return Mac_ReadPrefData(key, out, size); }

// A depth-first search in pre-order. The first window whose text matches wins, and the search
// starts under the main window by default.
WINDOW* ShellTest::FindText(const char* text, WINDOW* under)
{
    if (!under) under = Editor_Document.mainWindow;
    for (WINDOW* c = under ? under->first : nullptr; c; c = c->next) {
        if (std::string(text) == c->text.text) return c;
        if (WINDOW* w = FindText(text, c)) return w;
    }
    return nullptr;
}

WINDOW* ShellTest::PasteFader(const char* name, int x, int y, int w, int h)
{
    std::string text = "<WINDOW class=\"Fader\" text=\"" + std::string(name) + "\" x=\"" + std::to_string(x) +
                       "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
                       std::to_string(h) + "\" zoom=\"1\"></WINDOW>";
    // Objects go into the shown interface; a layout without one gets
    // "Default" first, outside the history.
    WINDOW* root = Editor_Document.rootDesign;
    bool hasInterface = false;
    for (WINDOW* c = root ? root->first : nullptr; c; c = c->next)
        hasInterface |= Window_IsClass(c, INTERFACE_TAG) != 0;
    if (!hasInterface) {
        Editor_PasteText("Paste", "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"667\" "
                                  "height=\"331\"></WINDOW>");
        Undo_Clear(&Editor_Document.history, 0);
        Editor_ClearSelection();
        Editor_UpdateTitle();
    }
    Editor_PasteText("Paste", text.c_str());
    // If more than one window carries this text, the first one found is returned.
    return FindText(name, Editor_Document.rootDesign);
}
