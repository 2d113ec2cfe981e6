// The toolbar as the user first sees it: with nothing selected, nothing done
// and no device, Export, Copy, Cut, Undo, Redo and Synchro are drawn greyed in
// the very first frame and stay so until something changes; a dropped Fader
// (selected, and an edit to undo) draws Export, Copy, Cut and Undo lit.
#include <map>

#include "tests/apps/editor_x.h"

namespace {

WINDOW* Tool(const SHELL_TOOL& t) { return Window_FindById(Editor_Document.mainWindow, FOURCC(t.id)); }

// The button's rectangle in the main window's frame.
WINDOWRECT InFrame(WINDOW* button)
{
    WINDOWRECT r = ScreenRect(button), main = ScreenRect(Editor_Document.mainWindow);
    r.x -= main.x;
    r.y -= main.y;
    return r;
}

// The button's pixels in the last frame.
std::vector<u8> Picture(WINDOW* button)
{
    std::vector<u8> out;
    WINDOWRECT r = InFrame(button);
    for (int y = std::max(0, r.y); y < std::min(g_height, r.y + r.height); y++)
        for (int x = std::max(0, r.x); x < std::min(g_width, r.x + r.width); x++)
            out.insert(out.end(), &g_frame[(size_t(y) * g_width + x) * 4], &g_frame[(size_t(y) * g_width + x) * 4 + 3]);
    return out;
}

// How much light the picture holds above the darkest of its pixels (the ground).
long Light(const std::vector<u8>& picture)
{
    int ground = 255;
    for (u8 c : picture) ground = std::min<int>(ground, c);
    long sum = 0;
    for (u8 c : picture) sum += c - ground;
    return sum;
}

} // namespace

TEST_F(EditorX, TheToolbarShowsItsStateFromTheFirstFrame)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::map<std::string, std::vector<u8>> first;
    FreshFrame freshFrame;

    int result = Run({
        {"before the first frame",
         [] {
             // The steps run before each loop step's frame: the next one drawn is the first.
             g_frame.clear();
             return true;
         }},
        {"the first frame",
         [&] {
             if (g_frame.empty()) return false;
             for (const SHELL_TOOL& t : Shell_ToolsAtStart) {
                 WINDOW* button = Tool(t);
                 EXPECT_NE(button, nullptr) << t.id;
                 if (button) first[t.id] = Picture(button);
             }
             return true;
         }},
        {"a later frame draws the toolbar the same",
         [&] {
             if (!freshFrame()) return false;
             for (const SHELL_TOOL& t : Shell_ToolsAtStart) {
                 WINDOW* button = Tool(t);
                 if (!button) continue;
                 EXPECT_EQ(Window_IsEnabled(button) != 0, t.enabled) << t.id;
                 EXPECT_TRUE(Picture(button) == first[t.id]) << t.id << " was drawn otherwise in the first frame";
             }
             return true;
         }},
        Maximise(),
        NewProject(),
        DropFromPalette("Fader", -120, -150),
        {"the Fader is selected and can be undone",
         [&] {
             WINDOW* fader = Find("Fader", d->rootDesign);
             g_stepSaw = std::to_string(d->selectionCount) + " selected, " + std::to_string(Undos()) + " to undo";
             if (!fader || !d->selectionCount || !Undos()) return false;
             if (!freshFrame()) return false;
             Shot("toolbar_selection.png");
             // Greyed, the picture showed a third of the light it shows lit.
             const char lit[][5] = {"expo", "copy", "cut ", "undo"};
             for (const auto& id : lit) {
                 WINDOW* button = Window_FindById(d->mainWindow, FOURCC(id));
                 EXPECT_TRUE(Window_IsEnabled(button)) << id;
                 EXPECT_GT(Light(Picture(button)), 2 * Light(first[id])) << id;
             }
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
