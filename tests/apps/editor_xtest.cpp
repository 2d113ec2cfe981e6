// The user's check of the editor: a project built, saved and reopened. The
// last frame of the reopened project is written as a PNG. And the canvas under
// the pointer: frames, handles, a resize, a copy drag and an Escaped drag.
#include <algorithm>
#include <cstring>

#include "tests/apps/editor_x.h"

// Three runs of the editor share the locals below through the step lambdas. The first run builds a
// project with two Faders and saves it. The second reopens it with Ctrl+O. The third passes its
// path as a launch argument and writes the last frame as a PNG. A later run starts only if the
// earlier ones left no failure.
TEST_F(EditorX, TheUserCheck)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/faders.vdml";
    // The geometry is noted after the bottom resize and before the undos. The redos, the saved
    // file and both reopened runs are compared against these values.
    struct SEEN {
        WINDOWRECT fader, fader2;
        int interfaceHeight = 0;
    } seen;
    // These are filled by Find in later steps. After the redos both are looked up again rather
    // than kept from before the undos.
    WINDOW* fader = nullptr;
    WINDOW* fader2 = nullptr;
    // The drop point is computed once, in "new project". It is reused so that the second Fader
    // lands 160 px to the right of the first, on the same row.
    POINT dropAt = {0, 0};

    // 1-7: the first run.
    int result = Run({
        Maximise(),
        {"the window",
         [&] {
             // The checks below run only once the window is 1280 wide; until then the step returns
             // false and is not done.
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             EXPECT_EQ(Title(), "Tavik Editor");
             for (const char* text : {"TAVIK", "OBJECT", "Properties", "PROJECT", "CREATION", "Palette"})
                 EXPECT_NE(Find(text), nullptr) << text;
             EXPECT_NE(Window_FindById(d->projectPanel, FOURCC("nobj")), nullptr);
             std::string section;
             Shell_PaletteRow("Fader", &section);
             EXPECT_EQ(section, "Continuous Controls");
             TABLEVIEWWINDOW* t = TableView_Cast(d->creationTable);
             // The creation table must hold exactly six sections, the last titled "Utility".
             EXPECT_TRUE(t && t->sections.size() == 6 && t->sections.back().title == "Utility");
             // The pointer is moved to the centre of the Save button so that the next step can
             // find its hint window.
             WINDOWRECT save = ScreenRect(Window_FindById(d->mainWindow, FOURCC("save")));
             Xdo("mousemove --sync " + At(save.x + save.width / 2, save.y + save.height / 2));
             return true;
         }},
        {"the save hint",
         [&] {
             WINDOW* hint = Window_Globals.hintWindow;
             // Until a hint window exists this step reports not done.
             if (!Window_IsWindow(hint)) return false;
             std::string text = static_cast<HINT*>(hint)->text.text;
             EXPECT_NE(text.find("Save Project"), std::string::npos) << text;
             EXPECT_NE(text.find("(Ctrl+S)"), std::string::npos) << text;
             // This moves off the button and starts a new project with Ctrl+N; the next step
             // expects the plain title.
             Xdo("mousemove --sync 640 400 key ctrl+n");
             return true;
         }},
        {"new project",
         [&] {
             EXPECT_EQ(Title(), "Tavik Editor");
             std::string section;
             POINT row = Shell_PaletteRow("Fader", &section);
             WINDOWRECT canvas = ScreenRect(d->rootDesign);
             // Example: a canvas at x=100 with width 800 gives dropAt.x = 100 + 400 - 120 = 380.
             // The same is done vertically with 150.
             dropAt = {canvas.x + canvas.width / 2 - 120, canvas.y + canvas.height / 2 - 150};
             // The button is pressed on the palette row and held; the next step drags from that
             // row on to dropAt.
             Xdo("mousemove --sync " + At(row.x, row.y) + " mousedown 1");
             return true;
         }},
        {"pressed",
         [&] {
             Xdo(DragOn(Shell_PaletteRow("Fader"), dropAt));
             return true;
         }},
        {"the first Fader",
         [&] {
             fader = Find("Fader", d->rootDesign);
             if (!fader) return false;
             // The kind asks for 60 x 120; the Fader class keeps its minimum of 80 x 200.
             EXPECT_EQ(fader->rect.width, 80);
             EXPECT_EQ(fader->rect.height, 200);
             WINDOW* iface = Window_GetParent(fader);
             EXPECT_STREQ(iface->text.text, "Default");
             EditorWindowHandle* h = Editor_GetHandle(fader);
             EXPECT_TRUE(h && h->selected);
             // The asterisk marks the untitled project as changed by the drop.
             EXPECT_EQ(Title(), "Tavik Editor [Untitled *]");
             std::string section;
             POINT row = Shell_PaletteRow("Fader", &section);
             // The second drop goes 160 px to the right of the first, at the same height.
             Xdo(Drag(row, {dropAt.x + 160, dropAt.y}));
             return true;
         }},
        {"the second Fader",
         [&] {
             fader2 = Find("Fader2", d->rootDesign);
             if (!fader2) return false;
             // There is one undo entry per drop.
             EXPECT_EQ(Undos(), 2u);
             // With Ctrl held the move does not snap: 3 px stay.
             WINDOWRECT a = ScreenRect(fader), b = ScreenRect(fader2);
             POINT from = {b.x + b.width / 2, b.y + b.height / 2};
             // Example: a.x=380, a.width=80 and b.x=540 give dx = 463 - 540 = -77. That leaves
             // fader2's left edge 3 px past fader's right edge, and the vertical term lines up the
             // tops.
             int dx = (a.x + a.width + 3) - b.x;
             Xdo(Drag(from, {from.x + dx, from.y + (a.y - b.y)}, "ctrl"));
             return true;
         }},
        {"a Ctrl move keeps its gap",
         [&] {
             // The Ctrl move adds a third entry; the step waits for it.
             if (Undos() != 3u) return false;
             EXPECT_EQ(fader2->rect.x - fader->rect.x, fader->rect.width + 3);
             // The Ctrl move is undone so the same drag can be repeated without the modifier.
             Xdo("key ctrl+z");
             return true;
         }},
        {"snap to the sibling",
         [&] {
             if (Undos() != 2u) return false;
             WINDOWRECT a = ScreenRect(fader), b = ScreenRect(fader2);
             POINT from = {b.x + b.width / 2, b.y + b.height / 2};
             int dx = (a.x + a.width + 3) - b.x;
             // This is the same target as the Ctrl drag but with no modifier held. The check that
             // follows expects the 3 px gap to close.
             Xdo(Drag(from, {from.x + dx, from.y + (a.y - b.y)}));
             return true;
         }},
        {"flush",
         [&] {
             if (Undos() != 3u) return false;
             // Flush means the x difference equals the first Fader's width exactly.
             EXPECT_EQ(fader2->rect.x - fader->rect.x, fader->rect.width);
             WINDOW* iface = Window_GetParent(fader2);
             // The height is taken from the parent's rect. The next step compares it with the
             // bottom of fader2's rect.
             seen.interfaceHeight = iface->rect.height;
             WINDOWRECT ir = ScreenRect(iface);
             POINT from = HandlePoint(fader2, HANDLE_BOTTOM | HANDLE_RIGHT);
             WINDOWRECT b = ScreenRect(fader2);
             // Example: ir.y=100, ir.height=600, b.y=200 and b.height=200 give dy = 696 - 400 =
             // 296, a target 4 px short of the interface's bottom. The next step expects the
             // bottom to meet it exactly.
             int dy = (ir.y + ir.height - 4) - (b.y + b.height);
             Xdo(Drag(from, {from.x, from.y + dy}));
             return true;
         }},
        {"the bottom meets the interface's",
         [&] {
             if (Undos() != 4u) return false;
             EXPECT_EQ(fader2->rect.y + fader2->rect.height, seen.interfaceHeight);
             // These are noted after the resize, so they hold the state that the undos remove and
             // the redos must restore.
             seen.fader = fader->rect;
             seen.fader2 = fader2->rect;
             // The sleeps space the three keypresses apart.
             Xdo("key ctrl+z sleep 0.3 key ctrl+z sleep 0.3 key ctrl+z");
             return true;
         }},
        {"three undos",
         [&] {
             // Four entries minus three undos leaves only the first drop.
             if (Undos() != 1u) return false;
             EXPECT_EQ(Redos(), 3u);
             // Undoing the second drop removes Fader2 from the design.
             EXPECT_EQ(Find("Fader2", d->rootDesign), nullptr);
             // Ctrl+Y and Ctrl+Shift+Z are both expected to redo; after two redos there are three
             // entries.
             Xdo("key ctrl+y sleep 0.3 key ctrl+shift+z");
             return true;
         }},
        {"two redos",
         [&] {
             if (Undos() != 3u) return false;
             // The top entry is now the snapped move, and the Undo button's hint names it.
             EXPECT_STREQ(Window_FindById(d->mainWindow, FOURCC("undo"))->hint.text, "Undo Move\n(Ctrl+Z)");
             Xdo("key ctrl+y");
             return true;
         }},
        {"all redone",
         [&] {
             if (Undos() != 4u) return false;
             fader2 = Find("Fader2", d->rootDesign);
             fader = Find("Fader", d->rootDesign);
             EXPECT_TRUE(fader && fader2);
             // Returning true keeps the run going without dereferencing a missing Fader; the
             // EXPECT above has already recorded the failure.
             if (!fader || !fader2) return true;
             EXPECT_EQ(fader2->rect.x, seen.fader2.x);
             EXPECT_EQ(fader2->rect.height, seen.fader2.height);
             // 6: the GTK save panel, its name replaced by the typed path.
             Xdo("mousemove --sync 640 400 key ctrl+s; " +
                 InPanel("Save Project", "key ctrl+a type --delay 20 '" + path + "'"));
             return true;
         }},
        {"saved",
         [&] {
             // The title carries the file name only once the save has finished.
             if (Title() != "Tavik Editor [faders.vdml]") return false;
             // The save panel was asked to start at the default name.
             EXPECT_EQ(HostPanels_LastRequest().start, "Untitled.vdml");
             std::string text = ReadFile(path);
             for (const WINDOWRECT& r : {seen.fader, seen.fader2}) {
                 // This builds the attributes as they appear in the file, e.g. x="12" y="40"
                 // width="80" height="200". Each noted rect must appear verbatim in the saved
                 // text.
                 std::string geometry = "x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) + "\" width=\"" +
                                        std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) + "\"";
                 EXPECT_NE(text.find(geometry), std::string::npos) << geometry << "\n" << text;
             }
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
    // The later runs need the file saved here, so they are skipped after any failure.
    if (HasFailure()) return;

    // 8: start again; Ctrl+O opens the panel at the saved project, Return opens it.
    auto reopened = [&] {
        // Both later runs use this check. A freshly opened project must match the noted geometry
        // and have its Undo button disabled.
        WINDOW* a = Find("Fader", d->rootDesign);
        WINDOW* b = Find("Fader2", d->rootDesign);
        EXPECT_TRUE(a && b);
        if (a) EXPECT_EQ(a->rect.x, seen.fader.x);
        if (b) EXPECT_EQ(b->rect.height, seen.fader2.height);
        EXPECT_FALSE(Window_IsEnabled(Window_FindById(d->mainWindow, FOURCC("undo"))));
    };
    result = Run({Maximise(),
                  {"started",
                   [&] {
                       if (Window_GetWidth(d->mainWindow) != 1280) return false;
                       MeasureOffset();
                       // No keys are typed in the Open panel. The next step checks that it started
                       // at the saved path.
                       Xdo("mousemove --sync 640 400 key ctrl+o; " + InPanel("Open Project", ""));
                       return true;
                   }},
                  {"opened through the panel", [&] {
                       if (Title() != "Tavik Editor [faders.vdml]") return false;
                       EXPECT_EQ(HostPanels_LastRequest().start, path);
                       reopened();
                       Xdo("mousemove --sync 640 400 key ctrl+q");
                       return true;
                   }}});
    EXPECT_EQ(result, 0);
    if (HasFailure()) return;

    // The same at launch, with the saved project as the argument.
    result = Run({Maximise(),
                  {"launched",
                   [&] {
                       if (Window_GetWidth(d->mainWindow) != 1280) return false;
                       EXPECT_EQ(Title(), "Tavik Editor [faders.vdml]");
                       reopened();
                       // The frame is emptied and the window invalidated, so the next step waits
                       // for a frame drawn after the launch.
                       g_frame.clear();
                       Window_Invalidate(d->mainWindow);
                       return true;
                   }},
                  {"the picture",
                   [&] {
                       if (g_frame.empty()) return false;
                       // The picture is written one level above the build's resources folder.
                       std::string shot = std::string(TAVIK_BUILD_RESOURCES) + "/../editor-main-window.png";
                       EXPECT_TRUE(WritePng(shot, g_frame, g_width, g_height));
                       Xdo("mousemove --sync 640 400 key ctrl+q");
                       return true;
                   }}},
                 {path});
    EXPECT_EQ(result, 0);
}

namespace {

// The brightness (0..255, the mean of the channels) of a pixel of the last frame.
int Brightness(int x, int y)
{
    // It returns -1 outside the frame or when no frame has been drawn.
    if (x < 0 || y < 0 || x >= g_width || y >= g_height || g_frame.empty()) return -1;
    // Pixels are 4 bytes each, row by row. Example: x=10, y=2 and width 1280 give (2*1280 + 10)*4
    // = 10280. Only the first three bytes are averaged.
    const u8* p = &g_frame[(size_t(y) * g_width + x) * 4];
    return (p[0] + p[1] + p[2]) / 3;
}

// Pixels of the rect that differ between two frames.
int Changed(const std::vector<u8>& before, const WINDOWRECT& r)
{
    int n = 0;
    // The rect is clamped to the frame, so parts outside it count nothing.
    for (int y = std::max(0, r.y); y < std::min(g_height, r.y + r.height); y++)
        for (int x = std::max(0, r.x); x < std::min(g_width, r.x + r.width); x++) {
            size_t i = (size_t(y) * g_width + x) * 4;
            // Only the first three bytes of each pixel are compared. When the frames differ in
            // size no pixel counts, so the result is 0.
            n += before.size() == g_frame.size() && std::memcmp(&before[i], &g_frame[i], 3) != 0;
        }
    return n;
}

int Faders(WINDOW* iface)
{
    int n = 0;
    // rfind from position 0 is a prefix test, so "Fader", "Fader2" and any other name starting
    // with "Fader" all count.
    for (WINDOW* c = iface->first; c; c = c->next) n += std::string(c->text.text).rfind("Fader", 0) == 0;
    return n;
}

} // namespace

// A new Fader shows its frame, and its handles while the pointer is over it; a
// handle under the pointer is inverted, sets the resize shape and resizes; an
// Alt-drag copies the selection ("Import") and leaves the original; Escape in
// a drag puts the selection back.
TEST_F(EditorX, HandlesUnderThePointerAndCopyDrag)
{
    // The test drives one Fader through hover, deselection, handle hover, a resize, an Alt copy
    // and an Escaped move. It compares frames and undo counts at each step.
    EDITOR_DOCUMENT* d = &Editor_Document;
    WINDOW* fader = nullptr;
    POINT dropAt = {0, 0}, away = {0, 0};
    // This holds the Fader's rect before the resize, then before the copy and the Escaped drag.
    WINDOWRECT start = {};
    // This keeps a copy of an earlier frame as the baseline for Changed.
    std::vector<u8> selected;
    // A frame drawn after the step that asks for it.
    auto fresh = [&] {
        // Emptying g_frame lets later steps use g_frame.empty() to mean "no new frame yet".
        g_frame.clear();
        Window_Invalidate(d->mainWindow);
    };
    int result = Run({
        Maximise(),
        {"the window",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             POINT row = Shell_PaletteRow("Fader");
             WINDOWRECT canvas = ScreenRect(d->rootDesign);
             dropAt = {canvas.x + canvas.width / 2 - 120, canvas.y + canvas.height / 2 - 150};
             // This point lies 60 px inside the canvas's bottom-right corner, away from the Fader.
             away = {canvas.x + canvas.width - 60, canvas.y + canvas.height - 60};
             Xdo("mousemove --sync " + At(row.x, row.y) + " mousedown 1");
             return true;
         }},
        {"pressed on the palette",
         [&] {
             Xdo(DragOn(Shell_PaletteRow("Fader"), dropAt));
             return true;
         }},
        {"a new Fader",
         [&] {
             fader = Find("Fader", d->rootDesign);
             if (!fader) return false;
             EditorWindowHandle* h = Editor_GetHandle(fader);
             EXPECT_TRUE(h && h->selected);
             // The newly dropped Fader is also the anchor entry.
             EXPECT_EQ(Editor_AnchorEntry(), h);
             WINDOWRECT r = ScreenRect(fader);
             Xdo("mousemove --sync " + At(r.x + r.width / 2, r.y + r.height / 2));
             return true;
         }},
        {"the pointer over it",
         [&] {
             // A non-empty cursors list means the pointer is over the Fader.
             if (!fader->cursors.first) return false;
             fresh();
             return true;
         }},
        {"its frame and handles",
         [&] {
             if (g_frame.empty()) return false;
             Shot("editor-x-new-fader.png");
             WINDOWRECT r = ScreenRect(fader);
             int s = Editor_HandleSize(fader);
             // The outer pixel of each corner handle and the middle of each side's.
             const POINT outer[] = {{r.x, r.y},
                                    {r.x + r.width - 1, r.y},
                                    {r.x, r.y + r.height - 1},
                                    {r.x + r.width - 1, r.y + r.height - 1},
                                    {r.x + (r.width - s) / 2, r.y},
                                    {r.x + (r.width - s) / 2, r.y + r.height - 1},
                                    {r.x, r.y + (r.height - s) / 2},
                                    {r.x + r.width - 1, r.y + (r.height - s) / 2}};
             // Every probe must be brighter than 100, i.e. the handles are drawn light.
             for (const POINT& p : outer) EXPECT_GT(Brightness(p.x, p.y), 100) << p.x << "," << p.y;
             // This frame, with the handles shown, is the baseline for the next comparison.
             selected = g_frame;
             Xdo("mousemove --sync " + At(away.x, away.y));
             return true;
         }},
        {"the pointer away",
         [&] {
             if (fader->cursors.first) return false;
             fresh();
             return true;
         }},
        {"no handles",
         [&] {
             if (g_frame.empty()) return false;
             WINDOWRECT r = ScreenRect(fader);
             // The inner half of the right handle (clear of the frame) was drawn over.
             int size = Editor_HandleSize(fader);
             // Example: size 8 gives a rect from r.x + r.width - 8 that is 4 px wide. It covers
             // the handle's inner half and leaves its outer 4 px, where the frame lies.
             EXPECT_GT(Changed(selected, {r.x + r.width - size, r.y + (r.height - size) / 2, size - 4, size}), 0);
             selected = g_frame;
             // A click on the interface's empty part takes the selection away.
             WINDOWRECT ir = ScreenRect(Window_GetParent(fader));
             // This clicks 20 px inside the interface's bottom-left corner.
             Xdo("mousemove --sync " + At(ir.x + 20, ir.y + ir.height - 20) + " click 1");
             return true;
         }},
        {"deselected",
         [&] {
             if (Editor_GetHandle(fader)->selected) return false;
             fresh();
             return true;
         }},
        {"no frame",
         [&] {
             if (g_frame.empty()) return false;
             // The frame is drawn inside the Fader's outer 4 pixels and nowhere else.
             WINDOWRECT r = ScreenRect(fader);
             // The top and bottom bands span the full width. The side bands run between them over
             // r.height - 8, so no pixel is counted twice.
             WINDOWRECT ring[4] = {{r.x, r.y, r.width, 4},
                                   {r.x, r.y + r.height - 4, r.width, 4},
                                   {r.x, r.y + 4, 4, r.height - 8},
                                   {r.x + r.width - 4, r.y + 4, 4, r.height - 8}};
             int changed = 0;
             for (const WINDOWRECT& side : ring) changed += Changed(selected, side);
             EXPECT_GT(changed, 0);
             // Nothing inside the 4 px ring may change.
             EXPECT_EQ(Changed(selected, {r.x + 4, r.y + 4, r.width - 8, r.height - 8}), 0);
             POINT corner = HandlePoint(fader, HANDLE_BOTTOM | HANDLE_RIGHT);
             Xdo("mousemove --sync " + At(corner.x, corner.y));
             return true;
         }},
        {"over the bottom-right handle",
         [&] {
             // The shape is checked only once the pointer is known to be over the Fader.
             if (!fader->cursors.first) return false;
             // The host's pointer shape for a diagonal resize.
             EXPECT_EQ(Window_Globals.mouse->shape, 5u);
             fresh();
             return true;
         }},
        {"that handle inverted",
         [&] {
             if (g_frame.empty()) return false;
             Shot("editor-x-handle-hover.png");
             WINDOWRECT r = ScreenRect(fader);
             // The hovered handle's outer corner pixel must be dark. The pixel just inside it and
             // the untouched top-left corner stay bright.
             EXPECT_LT(Brightness(r.x + r.width - 1, r.y + r.height - 1), 60);
             EXPECT_GT(Brightness(r.x + r.width - 2, r.y + r.height - 2), 100);
             EXPECT_GT(Brightness(r.x, r.y), 100);
             start = fader->rect;
             POINT from = HandlePoint(fader, HANDLE_BOTTOM | HANDLE_RIGHT);
             // Dragging the bottom-right handle by 40 x 30 should grow the Fader by exactly that.
             Xdo(Drag(from, {from.x + 40, from.y + 30}));
             return true;
         }},
        {"resized from the handle",
         [&] {
             // Two entries now exist: the drop and the resize.
             if (Undos() != 2u) return false;
             // A bottom-right resize keeps the left edge in place.
             EXPECT_EQ(fader->rect.x, start.x);
             EXPECT_EQ(fader->rect.width, start.width + 40);
             EXPECT_EQ(fader->rect.height, start.height + 30);
             start = fader->rect;
             WINDOWRECT r = ScreenRect(fader);
             POINT from = {r.x + r.width / 2, r.y + r.height / 2};
             // With Alt held, the drag is expected to copy rather than move.
             Xdo(Drag(from, {from.x + 200, from.y + 10}, "alt"));
             return true;
         }},
        {"an Alt-drag copies",
         [&] {
             // The copy lands in the same interface, so two Faders are counted while the original
             // stays in place.
             if (Faders(Window_GetParent(fader)) != 2) return false;
             EXPECT_EQ(Undos(), 3u);
             EXPECT_EQ(fader->rect.x, start.x);
             EXPECT_EQ(fader->rect.y, start.y);
             EXPECT_STREQ(Window_FindById(d->mainWindow, FOURCC("undo"))->hint.text, "Undo Import\n(Ctrl+Z)");
             // A plain drag, Escape pressed halfway: the Fader goes back.
             WINDOWRECT r = ScreenRect(fader);
             POINT from = {r.x + r.width / 2, r.y + r.height / 2};
             // The button is pressed, then six moves of 6 x 4 px each bring the pointer 36 x 24 px
             // from the start. No mouseup is sent, so the drag stays open into the next step.
             std::string s = "mousemove --sync " + At(from.x, from.y) + " mousedown 1 sleep 0.1 ";
             for (int i = 1; i <= 6; i++)
                 s += "mousemove --sync " + At(from.x + 6 * i, from.y + 4 * i) + " sleep 0.05 ";
             Xdo(s);
             return true;
         }},
        {"halfway through a drag",
         [&] {
             // The step waits until the open drag has moved the Fader.
             if (fader->rect.x == start.x) return false;
             EXPECT_EQ(d->canvasDrag, u32(CANVAS_MOVING));
             WINDOWRECT r = ScreenRect(fader);
             // After Escape, four more moves and the final mouseup must not move the Fader again.
             std::string s = "key Escape sleep 0.1 ";
             for (int i = 1; i <= 4; i++)
                 s += "mousemove --sync " + At(r.x + r.width / 2 + 6 * i, r.y + r.height / 2 + 4 * i) + " sleep 0.05 ";
             Xdo(s + "mouseup 1");
             return true;
         }},
        {"Escape put it back",
         [&] {
             // After the mouseup no drag is in progress. The Fader is back at its start and the
             // undo count is unchanged.
             EXPECT_EQ(d->canvasDrag, 0u);
             EXPECT_EQ(fader->rect.x, start.x);
             EXPECT_EQ(fader->rect.y, start.y);
             EXPECT_EQ(Undos(), 3u);
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
