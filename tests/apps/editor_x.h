// The editor end to end on this executable's own Xvfb: the editor runs in this
// process through its SDL backend, GL driver and GTK panels, xdotool (run
// beside it) moves the pointer and presses the keys, and each step's result is
// read from the live windows between main-loop steps. Each *_xtest.cpp holds
// one user's check built on this fixture.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <SDL2/SDL.h>
#include "apps/bundle.h"
#include "apps/startup.h"
#include "controls/alert.h"
#include "controls/combo.h"
#include "controls/dock_area.h"
#include "controls/registration.h"
#include "controls/table_view.h"
#include "controls/tree.h"
#include "editor/canvas.h"
#include "editor/creation_palette.h"
#include "editor/editor.h"
#include "editor/editor_document.h"
#include "editor/mapping/mapping.h"
#include "editor/project_file.h"
#include "editor/script_panel/script_panel.h"
#include "foundation/start.h"
#include "host/backend.h"
#include "host/entry.h"
#include "host/midi_client.h"
#include "host/oswindow.h"
#include "host/panels.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "host/sdl2/sdl2.h"
#include "render/gl/gl_context.h"
#include "controls/code_editor.h"
#include "editor/undo_history.h"
#include "runtime/engine.h"
#include "runtime/object.h"
#include "runtime/script.h"
#include "tests/apps/shell_fixture.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/xvfb.h"
#include "windows/cursor.h"
#include "windows/input.h"
#include "windows/hint.h"
#include "windows/window.h"
#include "windows/winsys.h"

// The Xvfb every check of this executable runs on.
extern XvfbServer* g_server;

// One step of a check: run between main-loop steps until it answers true.
struct STEP {
    std::string name;
    std::function<bool()> run;
};

// The frame as drawn, read just before each present.
extern std::vector<u8> g_frame;
extern int g_width, g_height;
// The same for the last frame of any other OS window (a drop-down), and that window.
extern std::vector<u8> g_otherFrame;
extern int g_otherWidth, g_otherHeight;
extern OSWindow* g_otherWindow;

// xdotool beside the editor: the loop keeps running while it works.
void Xdo(const std::string& args);
// What the current step saw last, in its own words: printed when it times out.
extern std::string g_stepSaw;

typedef SHELL_POINT POINT;

WINDOWRECT ScreenRect(WINDOW* w);
// Where X has the main window against where the window system has it.
void MeasureOffset();
// A window-system screen point as xdotool's coordinates.
std::string At(int x, int y);
// Press, paced moves, release; modifiers held around it.
std::string Drag(POINT from, POINT to, const std::string& held = "");
// The paced moves and the release of a drag whose press at `from` was sent
// in an earlier step.
std::string DragOn(POINT from, POINT to);
// Xdo's arguments that wait for the GTK panel titled so, give it the keyboard,
// press the keys and then Return (separately: "type" takes every argument
// after it as text).
std::string InPanel(const std::string& title, const std::string& keys);
// The first window under `under` (the main window by default) with this text.
WINDOW* Find(const char* text, WINDOW* under = nullptr);
// A screen point of the object inside the handle zone of the code.
POINT HandlePoint(WINDOW* object, int code);
std::string ReadFile(const std::string& path);
std::string Title();
u32 Undos();
u32 Redos();
// Pixels of the last frame inside the rect whose colour is within 40 levels of
// a 7-bit colour word (channels drawn at full range).
int CountColour(const WINDOWRECT& r, u32 colour);
// Writes the last frame beside the build's resources.
void Shot(const char* name);
// Writes what the X screen shows (every OS window, drop-downs included) beside
// the build's resources, as ImageMagick's import reads it.
void ShotScreen(const char* name);

// The middle of a docked window's tab, in window-system screen points.
POINT TabPoint(WINDOW* docked);
POINT Middle(WINDOW* w);
std::string ClickAt(POINT p);
// A screen point on the tree item's text, found through the tree's hit test.
bool TreeItemPoint(WINDOW* tree, TREEITEM* item, POINT* at);
// Clicks the field, selects its text, types, presses Return.
std::string TypeInto(WINDOW* field, const std::string& text);
// The screen point of the row of the combo's item with this data in its open
// drop-down ({0, 0} while none is open or no row has it).
POINT ComboRowPoint(WINDOW* combo, u64 data);

// Waits for a main-window frame drawn after the step that calls it: the first
// call asks for one and answers false, later calls answer true once it is
// there. A step reads `if (!freshFrame()) return false;`.
struct FreshFrame {
    bool asked = false;
    bool operator()();
};

class EditorX : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the editor's main with these arguments, working through the steps
    // between loop steps; quits after the last.
    int Run(std::vector<STEP> steps, std::vector<std::string> args = {});
    // Puts the window at the screen's origin at the screen's size, with the pointer over it.
    STEP Maximise();
    // Ctrl+N over the maximised window; the project path is marked first, so
    // a step can tell the new project by its empty path.
    STEP NewProject();
    // Drags the palette's row of this kind onto the canvas, (dx, dy) from its centre.
    STEP DropFromPalette(const char* kind, int dx, int dy);
    // Once the maximised window shows the project file ("Tavik Editor
    // [file]"), clicks the middle of the window `target` finds.
    STEP OpenThenClick(const std::string& file, std::function<WINDOW*()> target);

    SYS_LAYERS saved{};
    HOST_BACKEND backend;
    HOSTWINDOW_BACKEND windows;
    std::string folder;
};
