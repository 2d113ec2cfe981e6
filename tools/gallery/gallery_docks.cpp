// The gallery's docks: a framed main dock holding the editor's default
// arrangement with empty panels (nested docks and frames), and a floating
// dock of two tabs. --layout FILE loads the main dock's layout from FILE at
// start (when it can be read) and writes it back at exit.
#include <cstdio>
#include <string>

#include "controls/dock.h"
#include "controls/dock_layout.h"
#include "controls/frame.h"
#include "editor/tavik/default_layout.h"
#include "foundation/str.h"
#include "tools/gallery/gallery.h"
#include "windows/window.h"

namespace {

// The main dock. Gallery_BuildDocks sets it, and Gallery_SaveDocks reads it at exit to save its
// layout.
WINDOW* s_mainDock;
// Set only when a layout path is passed in. While it is empty, Gallery_SaveDocks writes nothing.
std::string s_layoutPath;

WINDOW* Make(const char* className, const char* text, WINDOW* parent, u32 id, int x, int y, int w, int h)
{
    return Window_Create(className, text, parent, int(id), {}, Window_MakeLayout(x, y, w, h, 0));
}

// Reads the whole file in 4096-byte chunks. A file that cannot be opened and an empty file both
// give an empty string, and the caller treats that as no saved layout.
std::string ReadFile(const char* path)
{
    std::string text;
    if (FILE* f = fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

} // namespace

WINDOW* Gallery_BuildDocks(const char* layoutPath)
{
    WINDOW* frame = Make("FRAME", "Docks", nullptr, 5, 40, 460, 500, 320);
    if (!frame) return nullptr;
    Frame_SetStyle(frame, 0x1C5);
    s_mainDock = Make("DOCK", "", frame, 6, 0, 0, 492, 286);
    if (!s_mainDock) return nullptr;
    const struct {
        const char* className;
        const char* text;
        u32 id;
    } panels[] = {
        {"DOCK", "CREATION", 1683972978u},
        {"DOCK", "OBJECT", 1683976034u},
        {"DOCK", "MAPPING", 1683975521u},
        {"FRAME", "TAVIK", 0},
        {"FRAME", "SCRIPT", 0},
        {"FRAME", "PROJECT", 0},
    };
    for (const auto& p : panels)
        if (!Make(p.className, p.text, s_mainDock, p.id, 0, 0, 100, 80)) return nullptr;
    // The built-in default stays unless the saved file held at least one byte. The path is kept
    // even when the file is missing, so the first exit creates it.
    std::string text = TavikPlugin_DefaultLayout;
    if (layoutPath) {
        s_layoutPath = layoutPath;
        std::string saved = ReadFile(layoutPath);
        if (!saved.empty()) text = saved;
    }
    // Runs after all six panels are children of the dock, so the layout text is applied to windows
    // that already exist.
    Dock_LoadLayout(s_mainDock, text.c_str());

    // Floating: a top-level dock of two tabs.
    WINDOW* floating = Make("DOCK", "Floating", nullptr, 7, 1060, 40, 200, 220);
    if (!floating) return nullptr;
    WINDOW* first = Make("FRAME", "Colours", floating, 0, 0, 0, 100, 80);
    WINDOW* second = Make("FRAME", "Fonts", floating, 0, 0, 0, 100, 80);
    if (!first || !second) return nullptr;
    // The first tab is docked relative to the floating dock and the second relative to the first,
    // with the same other arguments. The first is then made the active tab.
    Dock_DockWindowBeside(floating, first, 2, -1, 0);
    Dock_DockWindowBeside(first, second, 2, -1, 0);
    Dock_ActivateWindow(first);

    Gallery_Place("dock", s_mainDock);
    // Prints a PLACE line only for children of the main dock that have text and are visible after
    // the layout is loaded, so a panel the layout hides gets no line.
    for (WINDOW* w = s_mainDock->first; w; w = w->next)
        if (w->text.text && Window_IsVisible(w)) Gallery_Place(w->text.text, w);
    Gallery_Place("floating", floating);
    return frame;
}

void Gallery_SaveDocks()
{
    // Nothing is saved when no path was given or the main dock no longer exists.
    if (s_layoutPath.empty() || !Window_IsWindow(s_mainDock)) return;
    dstring text;
    Dock_SaveLayout(s_mainDock, &text);
    FILE* f = fopen(s_layoutPath.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "tavik-gallery: could not write %s\n", s_layoutPath.c_str());
        return;
    }
    // A layout with no text still leaves the file truncated to zero bytes. The next start then
    // reads an empty string and falls back to the default layout.
    if (text.text) fputs(text.text, f);
    fclose(f);
}
