/*
 * Runs the editor inside this test process on one Xvfb and drives it from outside with xdotool. A
 * global environment starts the server once, and SetUp wires the SDL backend so that each present
 * first copies the drawn frame into g_frame or g_otherFrame. Run installs Poll as the pump's hook:
 * it tries the steps in order, retrying a step until it returns true, and while a forked xdotool
 * runs it pauses and then waits 12 more loop turns. After the last step it asks the editor to
 * quit, and a watchdog thread presses Escape if no step has advanced for a minute. The helpers
 * turn window-system screen points into X coordinates through the offset MeasureOffset finds.
 */
#include "tests/apps/editor_x.h"

XvfbServer* g_server;
std::vector<u8> g_frame;
int g_width, g_height;
std::vector<u8> g_otherFrame;
int g_otherWidth, g_otherHeight;
OSWindow* g_otherWindow;
std::string g_stepSaw;

namespace {

// One Xvfb for the whole executable; DISPLAY must point at it before SDL or GTK connect, and
// WAYLAND_DISPLAY is removed so neither picks a Wayland session.
class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_server = new XvfbServer("1280x800x24");
        ASSERT_FALSE(g_server->display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", g_server->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("GSETTINGS_BACKEND", "memory", 1); // no session bus here for dconf
    }
    void TearDown() override
    {
        delete g_server;
        g_server = nullptr;
    }
};
// Registered during static initialisation, so the server is up before any test's SetUp; gtest
// takes ownership of the environment.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new XEnvironment);

// The SDL backend's own window table, kept so that ReadThenPresent can still call the real present
// after reading the frame.
const HOSTWINDOW_BACKEND* g_sdlWindows;

std::vector<STEP> g_steps;
// Atomic because the watchdog thread in Run reads it while the main loop advances it.
std::atomic<size_t> g_next;
// Set while a step runs: if the step's own code turns the loop, for example inside a panel, Poll
// returns at once instead of running steps within a step.
bool g_busy;
// The pid of the running xdotool, or -1 when none is running.
pid_t g_child = -1;
int g_settle;
// A default-constructed time point means the current step has not been tried yet.
std::chrono::steady_clock::time_point g_stepStart;

// Where X has the main window against where the window system has it.
int g_offsetX, g_offsetY;

} // namespace

// xdotool beside the editor: the loop keeps running while it works.
void Xdo(const std::string& args)
{
    // timeout bounds a hung xdotool to 30 seconds, and its output is discarded so it does not mix
    // with the test log.
    std::string command = "timeout 30 xdotool " + args + " >/dev/null 2>&1";
    g_child = fork();
    if (g_child == 0) {
        // _exit keeps a failed exec from running the parent's atexit handlers or flushing copied
        // stdio buffers in the child.
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

namespace {

// The checks run in a fixed order: busy, xdotool still running (reaped without blocking), settle
// frames, all steps done, and only then the current step.
void Poll()
{
    if (g_busy) return;
    if (g_child > 0) {
        int status;
        if (waitpid(g_child, &status, WNOHANG) == 0) return;
        g_child = -1;
        g_settle = 12; // frames for what it sent to arrive and take effect
    }
    if (g_settle > 0) {
        g_settle--;
        return;
    }
    // The quit is requested again on every later call until the loop actually ends.
    if (g_next >= g_steps.size()) {
        Mac_RequestQuit();
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // The clock starts at the first attempt, so the 45 seconds count across all of a step's
    // retries.
    if (g_stepStart == std::chrono::steady_clock::time_point()) g_stepStart = now;
    g_busy = true;
    bool done = g_steps[g_next].run();
    g_busy = false;
    // A step waits for its event with a generous deadline (a loaded machine
    // may take long to deliver it), below the watchdog's minute.
    if (done) {
        g_next++;
        g_stepStart = {};
        g_stepSaw.clear();
    } else if (now - g_stepStart > std::chrono::seconds(45)) {
        ADD_FAILURE() << "step \"" << g_steps[g_next].name << "\" timed out"
                      << (g_stepSaw.empty() ? "" : " (it saw " + g_stepSaw + ")");
        if (!g_frame.empty())
            WritePng(std::string(TAVIK_BUILD_RESOURCES) + "/../editor-x-timeout.png", g_frame, g_width, g_height);
        // Jumping to the end makes the next Poll request the quit; Run's count check then passes,
        // and the failure added here is the one reported.
        g_next = g_steps.size();
    }
}

// The drawable size is in pixels and can differ from the window size. Four bytes are used per
// pixel, and a failed read leaves the frame empty, which FreshFrame treats as not drawn yet.
void ReadFrame(OSWindow* window, std::vector<u8>* frame, int* width, int* height)
{
    SDL_Window* native = static_cast<SDL_Window*>(Sdl2_NativeWindow(window));
    SDL_GL_GetDrawableSize(native, width, height);
    frame->assign(size_t(*width) * *height * 4, 0);
    if (!GlContext_ReadPixels(static_cast<GLSURFACE*>(window->glContext), frame->data(), *width, *height))
        frame->clear();
    // The X window shows the colour channels only: what is left transparent
    // (a background of colour 0) is black on the screen, and so in the pictures.
    for (size_t i = 3; i < frame->size(); i += 4) (*frame)[i] = 255;
}

// The frame is read before the real present, while the drawn image is still in the buffer.
void ReadThenPresent(GFX_DRIVER* gfx, OSWindow* window, const GFXRECT* rects, int count)
{
    // A drop-down is an OS window of its own: its frame is kept apart.
    if (window != Mac_GetMainOSWindow()) {
        ReadFrame(window, &g_otherFrame, &g_otherWidth, &g_otherHeight);
        g_otherWindow = window;
    } else {
        ReadFrame(window, &g_frame, &g_width, &g_height);
    }
    g_sdlWindows->presentOSWindow(gfx, window, rects, count);
}

} // namespace

WINDOWRECT ScreenRect(WINDOW* w)
{
    WINDOWRECT r = {};
    Window_GetScreenRect(w, &r);
    return r;
}

// Each line of xdotool's shell output is tried against both patterns, and sscanf leaves x or y
// unchanged when a line does not match. If no window is found, both stay 0. For example, X at (0,
// 28) with the window system at (0, 0) gives offsets 0 and 28.
void MeasureOffset()
{
    std::string command = "DISPLAY=" + g_server->display() +
                          " xdotool search --name '^Tavik Editor' getwindowgeometry --shell 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    int x = 0, y = 0;
    char line[256];
    while (p && fgets(line, sizeof line, p)) {
        sscanf(line, "X=%d", &x);
        sscanf(line, "Y=%d", &y);
    }
    if (p) pclose(p);
    WINDOW* main = Editor_Document.mainWindow;
    g_offsetX = x - main->rect.x;
    g_offsetY = y - main->rect.y;
}

// A window-system screen point as xdotool's coordinates.
std::string At(int x, int y) { return std::to_string(x + g_offsetX) + " " + std::to_string(y + g_offsetY); }

// Ten paced moves, each a tenth of the way by integer division, so the last lands exactly on `to`.
// From (100, 100) to (200, 150) the first move goes to (110, 105). --sync waits until the pointer
// is there.
std::string DragOn(POINT from, POINT to)
{
    std::string s;
    for (int i = 1; i <= 10; i++)
        s += "mousemove --sync " + At(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10) +
             " sleep 0.05 ";
    return s + "sleep 0.1 mouseup 1";
}

// Press, paced moves, release; modifiers held around it.
std::string Drag(POINT from, POINT to, const std::string& held)
{
    std::string s;
    if (!held.empty()) s += "keydown " + held + " ";
    // The pause after the press lets the editor take the button down before the first move.
    s += "mousemove --sync " + At(from.x, from.y) + " mousedown 1 sleep 0.1 " + DragOn(from, to);
    if (!held.empty()) s += " sleep 0.1 keyup " + held;
    return s;
}

// Through the shell that Xdo runs, the ';' makes Return a separate xdotool run after the first
// command ends.
std::string InPanel(const std::string& title, const std::string& keys)
{
    return "timeout 30 xdotool search --sync --onlyvisible --name '" + title + "' windowfocus --sync sleep 0.5 " +
           keys + "; timeout 10 xdotool sleep 0.3 key Return";
}

// Depth first, a parent before its children, so the first match in window order wins; with no main
// window it finds nothing.
WINDOW* Find(const char* text, WINDOW* under)
{
    if (!under) under = Editor_Document.mainWindow;
    for (WINDOW* c = under ? under->first : nullptr; c; c = c->next) {
        if (std::string(text) == c->text.text) return c;
        if (WINDOW* w = Find(text, c)) return w;
    }
    return nullptr;
}

// A screen point of the object inside the handle zone of the code.
POINT HandlePoint(WINDOW* object, int code)
{
    // Walks inward from the bottom-right corner along the diagonal, 1 to 11 pixels, asking the
    // editor's hit test in object-local coordinates. It falls back to 2 pixels inside the corner.
    WINDOWRECT r = ScreenRect(object);
    for (int inset = 1; inset < 12; inset++) {
        int lx = object->rect.width - inset, ly = object->rect.height - inset;
        if (Editor_HitTestObject(object, nullptr, lx, ly) == code)
            return {r.x + r.width - inset, r.y + r.height - inset};
    }
    return {r.x + r.width - 2, r.y + r.height - 2};
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Title() { return Editor_Document.mainWindow ? Editor_Document.mainWindow->text.text : ""; }
u32 Undos() { return Editor_Document.history.undoList.count; }
u32 Redos() { return Editor_Document.history.redoList.count; }

// Each 7-bit channel is scaled to 8 bits: 0x7F becomes 255 and 0x40 becomes 64*255/127 = 128, so
// 0x7F0000 is looked for as (255, 0, 0). The rect is clipped to the frame.
int CountColour(const WINDOWRECT& r, u32 colour)
{
    int want[3] = {int((colour >> 16 & 0x7F) * 255 / 127), int((colour >> 8 & 0x7F) * 255 / 127),
                   int((colour & 0x7F) * 255 / 127)};
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(g_height, r.y + r.height); y++)
        for (int x = std::max(0, r.x); x < std::min(g_width, r.x + r.width); x++) {
            const u8* p = &g_frame[(size_t(y) * g_width + x) * 4];
            bool close = true;
            for (int c = 0; c < 3; c++) close = close && std::abs(int(p[c]) - want[c]) <= 40;
            n += close;
        }
    return n;
}

void Shot(const char* name)
{
    EXPECT_TRUE(WritePng(std::string(TAVIK_BUILD_RESOURCES) + "/../" + name, g_frame, g_width, g_height));
}

void ShotScreen(const char* name)
{
    std::string path = std::string(TAVIK_BUILD_RESOURCES) + "/../" + name;
    // import reads the X root window, so windows the editor draws apart, such as drop-downs, are
    // in it.
    EXPECT_EQ(g_server->Run("import -window root png:" + path), 0) << name;
}

// Tabs are laid left to right from the group's x, so the widths of the leaves before this one are
// summed: with earlier tabs of 80 and 60 the tab starts at 140. A window in no group gives {0, 0}.
POINT TabPoint(WINDOW* docked)
{
    DOCKAREA* leaf = Dock_FindLeaf(docked);
    DOCKAREA* group = leaf ? DockArea_Parent(leaf) : nullptr;
    if (!group) return {0, 0};
    i32 tx = group->rect.x;
    for (DOCKAREA* l = group->first; l && l != leaf; l = l->next) tx += l->tabWidth;
    WINDOWRECT dock = ScreenRect(leaf->dock);
    return {dock.x + tx + leaf->tabWidth / 2, dock.y + group->rect.y + Dock_GetTabBarHeight() / 2};
}

POINT Middle(WINDOW* w)
{
    WINDOWRECT r = ScreenRect(w);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Scans every row and every fourth column, and takes the first hit on this item with part 4,
// nudged 8 right and 3 down.
bool TreeItemPoint(WINDOW* tree, TREEITEM* item, POINT* at)
{
    TREEWINDOW* t = TreeView_Cast(tree);
    if (!t) return false;
    for (int y = 0; y < tree->rect.height; y++)
        for (int x = 0; x < tree->rect.width; x += 4) {
            TREEHIT hit = TreeView_HitTest(t, x, y);
            if (hit.item == item && hit.part == 4) {
                WINDOWRECT r = ScreenRect(tree);
                *at = {r.x + x + 8, r.y + y + 3};
                return true;
            }
        }
    return false;
}

std::string ClickAt(POINT p) { return "mousemove --sync " + At(p.x, p.y) + " click 1"; }

// ctrl+a selects what the field holds, so the typed text replaces it instead of adding to it.
std::string TypeInto(WINDOW* field, const std::string& text)
{
    // xdotool's "type" takes every later argument as text: Return is a second run.
    return ClickAt(Middle(field)) + " sleep 0.3 key ctrl+a type --delay 60 '" + text +
           "'; sleep 0.2; timeout 10 xdotool key Return";
}

// The row's middle is the item's index times the row height, less the scroll, plus half a row.
// With rows of 20, index 3 and a scroll of 20 this gives 60 - 20 + 10 = 50. Rows scrolled out of
// view give {0, 0}.
POINT ComboRowPoint(WINDOW* combo, u64 data)
{
    COMBOWINDOW* c = Combo_Cast(combo);
    COMBOWINDOW* drop = c ? Combo_Cast(c->dropDown) : nullptr;
    if (!drop || drop->rowHeight <= 0) return {0, 0};
    int index = 0;
    COMBOITEM* item = Combo_GetFirstItem(combo);
    for (; item && ComboItem_GetData(item) != data; item = ComboItem_GetNext(item)) index++;
    if (!item) return {0, 0};
    int sx = 0, sy = 0;
    Window_GetScrollPos(drop, &sx, &sy);
    int y = index * drop->rowHeight - sy + drop->rowHeight / 2;
    WINDOWRECT r = ScreenRect(drop);
    if (y < 0 || y >= r.height) return {0, 0};
    return {r.x + std::min(40, r.width / 2), r.y + y};
}

// Clearing g_frame and invalidating makes the next main-window present refill it. Presents of
// other OS windows fill g_otherFrame and leave this empty.
bool FreshFrame::operator()()
{
    if (!asked) {
        asked = true;
        g_frame.clear();
        Window_Invalidate(Editor_Document.mainWindow);
        return false;
    }
    if (g_frame.empty()) return false;
    asked = false;
    return true;
}

// XDG_CONFIG_HOME is set before Prefs_UseConfigFolder, so preferences go to the temporary folder.
// The backend is copied and its window table swapped for a copy with ReadThenPresent before
// Host_SetBackend. The copies are fixture members, so they outlive every run.
void EditorX::SetUp()
{
    saved = *Sys_GetLayers();
    Window_Globals = WINDOWGLOBALS();
    HostPump_Reset();
    setenv("TAVIK_RESOURCES", TAVIK_BUILD_RESOURCES, 1);
    char tmpl[] = "/tmp/tavik-editor-x-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = tmpl;
    // A fresh configuration folder, as for a first start.
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ASSERT_TRUE(Prefs_UseConfigFolder("tavik-editor"));
    App_InstallLayers();
    std::string why;
    ASSERT_TRUE(Sdl2_Start(&why)) << why;
    backend = *Host_Sdl2Backend();
    g_sdlWindows = backend.windows;
    windows = *backend.windows;
    windows.presentOSWindow = ReadThenPresent;
    backend.windows = &windows;
    Host_SetBackend(&backend);
    HostPanels_SetBackend(HostPanels_Gtk());
    ASSERT_EQ(Mac_Init(), 1);
    MidiClient_SetBackend(MidiClient_MemoryBackend());
    MidiClient_Start();
    Sys_Init();
    App_AddBundleSources("Editor", true);
    Controls_RegisterClasses();
    Alert_Install();
}
// Undoes SetUp in reverse order. remove_all takes an error_code, so a folder it cannot delete does
// not throw here.
void EditorX::TearDown()
{
    MidiClient_Stop();
    Mac_Shutdown();
    HostPanels_SetBackend(nullptr);
    Host_SetBackend(nullptr);
    Sdl2_Stop();
    HostPump_Reset();
    *Sys_GetLayers() = saved;
    unsetenv("TAVIK_RESOURCES");
    unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Every step global is reset, since a test may call Run several times. `owned` holds the argument
// strings, so the char pointers in argv stay valid through Sys_Main.
int EditorX::Run(std::vector<STEP> steps, std::vector<std::string> args)
{
    HostPump_Reset();
    Editor_Document.projectPath.Clear();
    g_steps = std::move(steps);
    g_next = 0;
    g_busy = false;
    g_child = -1;
    g_settle = 0;
    g_stepStart = {};
    HostPump_SetPoll(Poll);
    Sys_SetAppMain(Editor_Main);
    std::vector<std::string> owned = {"App"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : owned) argv.push_back(s.data());
    argv.push_back(nullptr);
    // A panel's own loop does not run the steps: a step stuck there for a
    // minute is reported and the panel is closed with Escape.
    std::atomic<bool> running{true};
    // Every 200 ms it checks g_next. After 60 seconds without change it sends Escape through the
    // server and starts its clock again, so a panel stuck open gets a second Escape later.
    std::thread watchdog([&running] {
        size_t seen = g_next;
        auto since = std::chrono::steady_clock::now();
        while (running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (g_next != seen) {
                seen = g_next;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
                fprintf(stderr, "stuck in step %zu\n", seen);
                g_server->Run("timeout 10 xdotool key Escape");
                since = std::chrono::steady_clock::now();
            }
        }
    });
    int result = Sys_Main(int(owned.size()), argv.data());
    // The watchdog stops before the poll hook is removed, and any xdotool still running is killed
    // and reaped, so nothing from this run reaches the next.
    running = false;
    watchdog.join();
    HostPump_SetPoll(nullptr);
    if (g_child > 0) {
        kill(g_child, SIGTERM);
        waitpid(g_child, nullptr, 0);
    }
    // Equal both after a normal finish and after a timeout.
    EXPECT_EQ(g_next, g_steps.size()) << "the editor quit before every step ran";
    return result;
}

STEP EditorX::Maximise()
{
    // Returns true at once; the steps after it wait for the new size to show.
    return {"place the window", [] {
                // Through the window system, so that it knows where the window is.
                Window_Move(Editor_Document.mainWindow, 0, 0, 0);
                Window_SetSize(Editor_Document.mainWindow, 1280, 800, 0);
                Xdo("mousemove --sync 640 400");
                return true;
            }};
}

STEP EditorX::NewProject()
{
    return {"a new project", [] {
                EDITOR_DOCUMENT* d = &Editor_Document;
                // Waits until the new width has taken effect, so the offset measured next matches
                // the final geometry.
                if (Window_GetWidth(d->mainWindow) != 1280) return false;
                MeasureOffset();
                d->projectPath.Assign("before Ctrl+N");
                Xdo("mousemove --sync 640 400 key ctrl+n");
                return true;
            }};
}

STEP EditorX::OpenThenClick(const std::string& file, std::function<WINDOW*()> target)
{
    return {"the project is open", [file, target] {
                // Waits for both the maximised width and the project's title before measuring and
                // clicking.
                if (Window_GetWidth(Editor_Document.mainWindow) != 1280 || Title() != "Tavik Editor [" + file + "]")
                    return false;
                MeasureOffset();
                Xdo(ClickAt(Middle(target())));
                return true;
            }};
}

STEP EditorX::DropFromPalette(const char* kind, int dx, int dy)
{
    // The drop point is the canvas's centre on screen plus (dx, dy).
    return {std::string("drop a ") + kind, [kind, dx, dy] {
                std::string section;
                POINT row = Shell_PaletteRow(kind, &section);
                WINDOWRECT canvas = ScreenRect(Editor_Document.rootDesign);
                Xdo(Drag(row, {canvas.x + canvas.width / 2 + dx, canvas.y + canvas.height / 2 + dy}));
                return true;
            }};
}
