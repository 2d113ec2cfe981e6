// The editor run as the program runs it, headless: the layer table, the
// headless backend, the build's bundle, preferences in a folder of the test's
// own, scripted alerts and save panels. Run() starts the editor through the
// system main; the steps run one per main-loop step inside its loop, and the
// editor is asked to quit after the last.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_document.h"
#include "foundation/start.h"

// Writes a whole file (a test failure when it cannot).
void Shell_WriteFile(const std::string& path, const std::string& text);
// The first line where two saved texts differ, as "a's line" / "b's line",
// or "" when they are the same.
std::string Shell_FirstDifference(const std::string& a, const std::string& b);
// The screen point at the middle of the creation palette's row of a kind, and
// the title of its section; (-1, -1) when the row is not there.
struct SHELL_POINT {
    int x, y;
};
SHELL_POINT Shell_PaletteRow(const char* key, std::string* section = nullptr);

// The toolbar's buttons (the plug-in's too) and whether each is live at
// start: nothing selected, nothing done, no device.
struct SHELL_TOOL {
    char id[5];
    bool enabled;
};
extern const std::vector<SHELL_TOOL> Shell_ToolsAtStart;

struct SHELL_ALERT {
    std::string title, message;
};

// A plug-in after the product plug-in that records what reaches it.
class RecordingPlugin : public EditorPlugin {
public:
    std::vector<std::string> calls;
    u32 initResult = 1;
    u32 OnInit() override
    {
        calls.push_back("Init");
        return initResult;
    }
    void OnExit() override { calls.push_back("Exit"); }
    u32 OnAction(const char*) override { return 0; }
    u32 OnButtonPushed(i64 id) override
    {
        calls.push_back("Button " + std::to_string(id));
        return 0;
    }
    u32 OnKeyDown(long key, long repeat) override
    {
        calls.push_back("Key " + std::to_string(key) + (repeat ? " repeat" : ""));
        return 0;
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the editor with the launch arguments (after the program's name);
    // its result.
    int Run(std::vector<std::function<void()>> steps, std::vector<std::string> args = {});
    // What the platform delivers: a key down or up (with the key state), a
    // document dropped on the window.
    static void KeyDown(long key);
    static void KeyUp(long key);
    // Ctrl (and Shift, Alt) held around a key press.
    static void Chord(std::initializer_list<long> modifiers, long key);
    // The preferences file as it is now: 1 when the key holds data of that size.
    static int Pref(const char* key, void* out, int size);
    // A window under the main window by its text.
    static WINDOW* FindText(const char* text, WINDOW* under = nullptr);
    // Creates a Fader through a paste, as the palette will.
    static WINDOW* PasteFader(const char* name, int x, int y, int w = 60, int h = 120);
    static u32 UndoCount() { return Editor_Document.history.undoList.count; }
    std::string folder;
    RecordingPlugin recorder;
    bool linkRecorder = true;

public:
    static std::deque<int> alertAnswers;
    static std::vector<SHELL_ALERT> alerts;
};
