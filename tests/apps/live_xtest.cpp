// The live check of the editor: a project whose Fader has a script sending x
// to OSC target 0 whenever x changes. The fader is moved through the editor's
// OSC port with oscsend and by a drag with E held; oscdump, started beside the
// test, prints what the script sent. A new interface typed into the "Create
// Interface" dialog is the one shown, and the preferences are all written at exit.
#include <fcntl.h>
#include <spawn.h>

#include <cmath>

#include "controls/text_field.h"
#include "editor/tavik/plugin.h"
#include "host/prefs.h"
#include "objects/fader.h"
#include "runtime/variable.h"
#include "script/vm.h"
#include "tests/apps/editor_x.h"
#include "tests/support/netns.h"
#include "windows/modal.h"

extern char** environ;

namespace {

const char* const LiveProject = R"X(<VDML>
<PROJECT version="5800" width="667" height="331"/>
<OSC target="0" ip="127.0.0.1" port="9000"/>
<WINDOW class="VONDINTERFACE" text="Default" x="0" y="0" width="667" height="331">
<WINDOW class="Fader" text="F" x="200" y="60" width="80" height="200" zoom="1">
<SCRIPT name="send()" trigger_type="0" trigger_script="x" script="oscout(0, '/fader/x', x);"/>
</WINDOW>
</WINDOW>
</VDML>
)X";

VARIABLE* FaderX(WINDOW* fader)
{
    OBJECT* object = fader ? Object_Cast(fader) : nullptr;
    for (VARIABLE* v = object ? object->variables.first : nullptr; v; v = v->next)
        if (v->name.Compare("x") == 0) return v;
    return nullptr;
}

float Value(VARIABLE* v) { return v && v->values ? static_cast<const float*>(v->values)[0] : -1.0f; }

// The frame's pixels inside a screen rectangle, row by row.
std::vector<u8> Pixels(const WINDOWRECT& r)
{
    std::vector<u8> out;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, g_height); y++)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, g_width); x++)
            out.insert(out.end(), &g_frame[(size_t(y) * g_width + x) * 4], &g_frame[(size_t(y) * g_width + x) * 4 + 4]);
    return out;
}

// oscdump on port 9000, line-buffered into a file, until Stop.
struct OSCDUMP {
    pid_t pid = -1;
    std::string path;
    bool Start(const std::string& file)
    {
        path = file;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>("oscdump"), const_cast<char*>("-L"), const_cast<char*>("9000"), nullptr};
        int r = posix_spawnp(&pid, "oscdump", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0) pid = -1;
        return pid > 0;
    }
    void Stop()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OSCDUMP() { Stop(); }
    // Waits until its socket is bound in the calling thread's network namespace.
    bool WaitBound(int port) const
    {
        char want[8];
        snprintf(want, sizeof want, ":%04X", port);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream in("/proc/thread-self/net/udp");
            for (std::string line; std::getline(in, line);) {
                std::istringstream fields(line);
                std::string slot, local;
                if (fields >> slot >> local && local.size() > 5 && local.compare(local.size() - 5, 5, want) == 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

} // namespace

TEST_F(EditorX, TheLiveCheck)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/live.vdml";
    {
        std::ofstream out(path);
        out << LiveProject;
    }
    IsolatedThread isolated("live");
    if (!isolated.inside) GTEST_SKIP() << "no network namespace here";
    OSCDUMP dump;
    ASSERT_TRUE(dump.Start(folder + "/oscdump.txt"));
    ASSERT_TRUE(dump.WaitBound(9000));
    WINDOW* fader = nullptr;
    std::vector<u8> before;
    float dragged = -1;
    POINT dragFrom = {}, dragTo = {};
    std::string prefsPath;
    FreshFrame freshFrame; // true once a frame drawn after asking for it is there

    int result = Run(
        {
            Maximise(),
            {"the project and the default docks",
             [&] {
                 if (Window_GetWidth(d->mainWindow) != 1280) return false;
                 MeasureOffset();
                 EXPECT_EQ(Title(), "Tavik Editor [live.vdml]");
                 for (const char* text : {"TAVIK", "OBJECT", "Properties", "PROJECT", "CREATION", "Palette"})
                     EXPECT_NE(Find(text), nullptr) << text;
                 fader = Find("F", d->rootDesign);
                 EXPECT_NE(fader, nullptr);
                 if (!fader) return true;
                 EXPECT_TRUE(Window_IsVisible(fader));
                 EXPECT_NE(FaderX(fader), nullptr);
                 return true;
             }},
            {"the frame before",
             [&] {
                 if (!fader || !freshFrame()) return !fader;
                 before = Pixels(ScreenRect(fader));
                 VARIABLE* x = FaderX(fader);
                 std::string command =
                     "oscsend 127.0.0.1 8003 " + std::string(x ? x->oscAddress.text : "/F/x") + " f 0.8";
                 EXPECT_EQ(system((command + " >/dev/null 2>&1").c_str()), 0) << command;
                 return true;
             }},
            {"oscsend moves it",
             [&] {
                 if (!fader) return true;
                 if (std::fabs(Value(FaderX(fader)) - 0.8f) > 1e-4f) return false;
                 if (!freshFrame()) return false;
                 EXPECT_NE(Pixels(ScreenRect(fader)), before) << "the fader looks the same";
                 Shot("live_check_osc.png");
                 before = Pixels(ScreenRect(fader));
                 WINDOWRECT r = ScreenRect(fader);
                 POINT from = {r.x + r.width / 2, r.y + r.height / 2};
                 // A click on the empty page first: E reaches the canvas only
                 // when no other panel (the project tree) holds the keyboard.
                 WINDOWRECT page = ScreenRect(Window_GetParent(fader));
                 dragFrom = from;
                 dragTo = {from.x, r.y + r.height - 10};
                 Xdo("mousemove --sync " + At(page.x + page.width - 30, page.y + page.height - 30) +
                     " click 1 sleep 0.3 keydown e mousemove --sync " + At(from.x, from.y) + " mousedown 1");
                 return true;
             }},
            // The fader follows its touch once a frame: a press, drag and
            // release handled in one go (a busy moment) leave no frame to follow.
            {"the fader holds the press",
             [&] {
                 if (!fader) return true;
                 if (!static_cast<FADER*>(fader)->control) return false;
                 Xdo(DragOn(dragFrom, dragTo) + " sleep 0.1 keyup e");
                 return true;
             }},
            {"a drag with E held moves it",
             [&] {
                 if (!fader) return true;
                 dragged = Value(FaderX(fader));
                 if (std::fabs(dragged - 0.8f) < 1e-4f) return false;
                 if (!freshFrame()) return false;
                 EXPECT_LT(dragged, 0.8f);
                 EXPECT_NE(Pixels(ScreenRect(fader)), before) << "the fader looks the same";
                 Xdo("mousemove --sync 640 400 sleep 0.2 key ctrl+shift+i");
                 return true;
             }},
            // The dialog's loop runs the steps too.
            {"the Create Interface dialog",
             [&] {
                 WINDOW* dialog = Window_GetModal();
                 if (!dialog) return false;
                 EXPECT_STREQ(dialog->text.text, "Create Interface");
                 WINDOW* field = Window_FindById(dialog, 10);
                 EXPECT_NE(field, nullptr);
                 if (field) EXPECT_STREQ(TextField_GetText(field), "Interface");
                 if (!freshFrame()) return false;
                 Shot("live_check_dialog.png");
                 // The name is selected: typing replaces it.
                 Xdo("type --delay 80 Live");
                 return true;
             }},
            {"Live typed",
             [&] {
                 WINDOW* dialog = Window_GetModal();
                 WINDOW* field = dialog ? Window_FindById(dialog, 10) : nullptr;
                 EXPECT_NE(field, nullptr);
                 if (!field) return true;
                 EXPECT_STREQ(TextField_GetText(field), "Live");
                 Xdo("key Return");
                 return true;
             }},
            {"the interface Live is shown",
             [&] {
                 WINDOW* live = Find("Live", d->rootDesign);
                 if (!live) return false;
                 ENGINE* engine = TavikPlugin_Engine();
                 EXPECT_EQ(engine->currentInterface, live);
                 EXPECT_TRUE(Window_IsVisible(live));
                 if (fader) EXPECT_FALSE(Window_IsVisible(Window_GetParent(fader)));
                 if (!freshFrame()) return false;
                 Shot("live_check.png");
                 // Saved, so that Ctrl+Q asks nothing.
                 EXPECT_EQ(Editor_SaveProject(0), 1);
                 prefsPath = Prefs_GetPath();
                 Xdo("mousemove --sync 640 400 key ctrl+q");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
    dump.Stop();

    // What the script sent: the oscsend value, then the values of the drag.
    std::string sent = ReadFile(folder + "/oscdump.txt");
    EXPECT_NE(sent.find("/fader/x f 0.8"), std::string::npos) << sent;
    int lines = 0;
    for (size_t at = sent.find("/fader/x f "); at != std::string::npos; at = sent.find("/fader/x f ", at + 1)) lines++;
    EXPECT_GE(lines, 2) << sent;
    char last[32];
    snprintf(last, sizeof last, "/fader/x f %f", double(dragged));
    EXPECT_NE(sent.find(last), std::string::npos) << last << "\n" << sent;

    // Every key the plug-in writes at exit.
    std::string prefs = ReadFile(prefsPath);
    for (int i = 0; i < TavikPlugin_PrefCount; i++) {
        const TAVIK_PREF& p = TavikPlugin_Prefs[i];
        std::string line = std::string(p.kind == TAVIK_PREF_DATA ? "\nD " : "\nT ") + p.key + " ";
        EXPECT_NE(prefs.find(line), std::string::npos) << p.key << "\n" << prefs;
    }
}
