// The toolbar's resolution and zoom combos in the running editor: an opened
// project of a size no device has reads as its size; a device chosen from the
// drop-down stretches the project (the question answered), saves with its size
// and is undone; 200% chosen zooms the view, and the keys and the wheel keep
// the combo in step; "Manage..." opens the dialog, where a user resolution is
// added that the next start offers and applies; an undone size change stays
// undone when the dialog closes. The drop-downs' items are read on the X
// screen: enabled items are dark on the light list.
#include <cmath>

#include "controls/list.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/resolutions.h"
#include "tests/apps/editor_x.h"
#include "windows/modal.h"

namespace {

// This 1000 x 800 project holds one Fader "Mine" at 100,100, sized 100 x 300. No device has this
// size, so the combo shows the size itself with no item selected.
const char* kProject = "<VDML>\n<PROJECT version=\"5800\" width=\"1000\" height=\"800\"/>\n"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                       "<WINDOW class=\"Fader\" text=\"Mine\" x=\"100\" y=\"100\" width=\"100\" height=\"300\" "
                       "zoom=\"1\"></WINDOW></WINDOW>\n</VDML>\n";

WINDOW* SizeCombo() { return Window_FindById(Editor_Document.mainWindow, int(RESOLUTION_COMBO_ID)); }
WINDOW* ZoomCombo() { return Window_FindById(Editor_Document.mainWindow, int(ZOOM_COMBO_ID)); }

// A missing combo reads as "", so a step that compares it fails instead of crashing.
std::string Shown(WINDOW* combo) { return combo ? combo->text.text : ""; }

// A resolution is identified by its record's address as a u64, the value the test passes to
// ComboRowPoint for the size combo's rows. The factory list is searched before the user list, the
// first exact name match wins, and 0 means there is no such record.
u64 RecordData(const char* name)
{
    for (const DEVICE_RESOLUTION_LIST* list : {&Tavik_Resolutions.factory, &Tavik_Resolutions.user})
        for (DeviceResolution* r = list->first; r; r = r->next)
            if (std::string(r->name.text) == name) return u64(uintptr_t(r));
    return 0;
}

// The <PROJECT .../> element of a saved file.
std::string ProjectElement(const std::string& text)
{
    size_t at = text.find("<PROJECT");
    // The result runs from "<PROJECT" up to just before "/>". When "/>" is missing, npos minus at
    // is huge and substr keeps the rest. Without a PROJECT element the result is "".
    return at == std::string::npos ? "" : text.substr(at, text.find("/>", at) - at);
}

WINDOW* OpenDropDown(WINDOW* combo)
{
    COMBOWINDOW* c = Combo_Cast(combo);
    // The drop-down counts as open only while it is the current modal window, so one being created
    // or closed gives null and the step waits.
    return c && Window_IsWindow(c->dropDown) && Window_GetModal() == c->dropDown ? c->dropDown : nullptr;
}

// Pixels darker than mid-grey inside the row of the item with this data in
// the open drop-down, as drawn for the X screen (the picture is written too).
// Light grey text on the light list has none. -1 while no frame of this
// drop-down drawn after the first call is there: the caller waits.
struct DarkRow {
    // This records that a redraw was asked for, so only a frame drawn after that request is
    // measured. It is cleared once a frame is read, so the next combo starts over.
    bool asked = false;
    int operator()(WINDOW* combo, u64 data, const char* shot)
    {
        WINDOW* drop = OpenDropDown(combo);
        POINT row = ComboRowPoint(combo, data);
        // A row point with x 0 means the row is not laid out yet.
        if (!drop || !row.x) return -1;
        if (!asked) {
            asked = true;
            // The old capture is dropped and the drop-down invalidated; this call and every one
            // until its new frame arrives returns -1.
            g_otherFrame.clear();
            Window_Invalidate(drop);
            return -1;
        }
        // The captured frame must belong to this drop-down's own OS window.
        if (g_otherFrame.empty() || g_otherWindow != drop->osWindow) return -1;
        asked = false;
        EXPECT_TRUE(
            WritePng(std::string(TAVIK_BUILD_RESOURCES) + "/../" + shot, g_otherFrame, g_otherWidth, g_otherHeight));
        int rowHeight = Combo_Cast(drop)->rowHeight;
        // row.y is the row's middle on screen; the band starts 2 px below its top and spans
        // rowHeight - 4. For example, with rowHeight 20, row.y 310 and the drop-down at y 300, top
        // = 10 - 10 + 2 = 2 and rows 2..17 are scanned, clamped to the frame.
        int top = row.y - ScreenRect(drop).y - rowHeight / 2 + 2, dark = 0;
        for (int y = std::max(0, top); y < std::min(g_otherHeight, top + rowHeight - 4); y++)
            for (int x = 2; x < g_otherWidth - 2; x++) {
                const u8* p = &g_otherFrame[(size_t(y) * g_otherWidth + x) * 4];
                // Pixels are 4 bytes each; a pixel is dark when the mean of its first three bytes
                // is below 128.
                dark += (p[0] + p[1] + p[2]) / 3 < 128;
            }
        return dark;
    }
};

// A combo is opened by a press on it and an item chosen by dragging onto it
// and releasing there: the drop-down takes a release over a row as the choice
// once it has been open 200 ms, whenever the loop gets to the press.
std::string PressOn(WINDOW* combo)
{
    POINT p = Middle(combo);
    // The button is pressed but not released; ReleaseOn finishes the choice once a later step sees
    // the drop-down open.
    return "mousemove --sync " + At(p.x, p.y) + " mousedown 1";
}
// The 0.3 s wait goes past the 200 ms after which a release over a row counts as a choice.
std::string ReleaseOn(POINT row) { return "sleep 0.3 mousemove --sync " + At(row.x, row.y) + " sleep 0.1 mouseup 1"; }

// What a step waiting on a drop-down saw.
void SawDropDown(WINDOW* combo)
{
    COMBOWINDOW* c = Combo_Cast(combo);
    // g_stepSaw records the drop-down's state, so a step that keeps waiting shows why.
    g_stepSaw = std::string("drop-down ") + (c && Window_IsWindow(c->dropDown) ? "open" : "closed") + ", modal " +
                (Window_GetModal() ? "yes" : "none") + ", its frame " + (g_otherFrame.empty() ? "not drawn" : "drawn");
}

DeviceResolutionManagerWindow* ManagerPanel()
{
    // The panel is a direct child of the frame titled "Manage Resolutions", so a null result tells
    // the steps the dialog has closed.
    WINDOW* frame = Find("Manage Resolutions");
    for (WINDOW* c = frame ? frame->first : nullptr; c; c = c->next)
        if (auto* panel = dynamic_cast<DeviceResolutionManagerWindow*>(c)) return panel;
    return nullptr;
}

// The screen point of the first row of a list of the dialog.
POINT FirstListRow(WINDOW* list)
{
    LISTWINDOW* l = ListBox_Cast(list);
    // {0, 0} means the window is not a list or has no row yet; callers wait on x being 0.
    if (!l || !ListBox_GetFirstRow(list)) return {0, 0};
    WINDOWRECT r = ScreenRect(list);
    // x lies 40 px in, or at the middle of a narrower list; y is the middle of the first row below
    // the header.
    return {r.x + std::min(40, r.width / 2), r.y + ListBox_HeaderHeight(l) + ListBox_RowHeight(l) / 2};
}

} // namespace

TEST_F(EditorX, ToolbarResolutionAndZoomCombos)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    ENGINE* engine = TavikPlugin_Engine();
    std::string path = folder + "/stage.vdml";
    Shell_WriteFile(path, kProject);
    WINDOWRECT fader = {};
    FreshFrame freshFrame;
    DarkRow darkRow;
    int dark = -1;
    // The Fader is looked up by its text in each step rather than kept as a pointer.
    auto mine = [&] { return Find("Mine", d->rootDesign); };

    // Each step returns false while what it waits for is not there yet. Otherwise it checks the
    // state and sends the next input through xdotool. The project's path is the launch argument,
    // so the editor opens it.
    int result = Run(
        {
            Maximise(),
            {"the opened project reads as its size",
             [&] {
                 // The steps start only once the window is maximised to 1280 and the title names
                 // the opened file.
                 if (Window_GetWidth(d->mainWindow) != 1280 || Title() != "Tavik Editor [stage.vdml]") return false;
                 MeasureOffset();
                 EXPECT_EQ(engine->width, 1000u);
                 EXPECT_EQ(engine->height, 800u);
                 // No device has 1000 x 800: no entry of another size is shown.
                 EXPECT_EQ(Shown(SizeCombo()), "1000 x 800");
                 EXPECT_EQ(Combo_GetSelectedItem(SizeCombo()), nullptr);
                 EXPECT_EQ(Shown(ZoomCombo()), "100%");
                 EXPECT_EQ(d->rootDesign->contentWidth, 1000);
                 // The Fader's rectangle is kept to compare against after the undo.
                 fader = mine()->rect;
                 Xdo(PressOn(SizeCombo()));
                 return true;
             }},
            {"the size drop-down, readable",
             [&] {
                 SawDropDown(SizeCombo());
                 if (!OpenDropDown(SizeCombo()) || !ComboRowPoint(SizeCombo(), RecordData("iPad 12.9\"")).x)
                     return false;
                 // darkRow gives -1 until a frame drawn after its request is captured.
                 if ((dark = darkRow(SizeCombo(), RecordData("iPad 12.9\""), "toolbar-size-dropdown.png")) < 0)
                     return false;
                 // More than 20 dark pixels in the row means the item's text is dark, as an
                 // enabled item's should be.
                 EXPECT_GT(dark, 20);
                 Xdo(ReleaseOn(ComboRowPoint(SizeCombo(), RecordData("iPad 12.9\""))));
                 return true;
             }},
            {"the stretch question",
             [&] {
                 WINDOW* yes = Find("Yes");
                 if (!yes) return false;
                 EXPECT_NE(Find("Would you like to automatically stretch all objects in current template ?"), nullptr);
                 Xdo(ClickAt(Middle(yes)));
                 return true;
             }},
            {"stretched to the iPad",
             [&] {
                 // The stretch scales 1000 x 800 to 1366 x 980. The Fader's x becomes 100 * 1366 /
                 // 1000 = 136.6, kept as 136, and its width 100 becomes 136 the same way.
                 if (engine->width != 1366u) return false;
                 EXPECT_EQ(engine->height, 980u);
                 EXPECT_EQ(Undos(), 1u);
                 EXPECT_STREQ(Window_FindById(d->mainWindow, FOURCC("undo"))->hint.text,
                              "Undo Stretch Template\n(Ctrl+Z)");
                 EXPECT_EQ(Title(), "Tavik Editor [stage.vdml *]");
                 EXPECT_EQ(Shown(SizeCombo()), "iPad 12.9\"");
                 // The design rectangle is the new size, and the objects follow it.
                 EXPECT_EQ(d->rootDesign->contentWidth, 1366);
                 EXPECT_EQ(d->rootDesign->contentHeight, 980);
                 WINDOW* iface = Find("Default", d->rootDesign);
                 EXPECT_TRUE(iface && iface->rect.width == 1366 && iface->rect.height == 980);
                 EXPECT_EQ(mine()->rect.x, 136);
                 EXPECT_EQ(mine()->rect.width, 136);
                 // The pointer is placed over the window at 640,400 before the key is sent.
                 Xdo("mousemove --sync 640 400 key ctrl+s");
                 return true;
             }},
            {"saved with the new size",
             [&] {
                 // Saving drops the " *" from the title; the step waits for that before reading
                 // the file.
                 if (Title() != "Tavik Editor [stage.vdml]") return false;
                 std::string header = ProjectElement(ReadFile(path));
                 EXPECT_NE(header.find("width=\"1366\""), std::string::npos) << header;
                 EXPECT_NE(header.find("height=\"980\""), std::string::npos) << header;
                 Xdo("key ctrl+z");
                 return true;
             }},
            {"undone",
             [&] {
                 // Undo brings back the engine size, the canvas and the Fader's exact rectangle.
                 if (engine->width != 1000u) return false;
                 EXPECT_EQ(engine->height, 800u);
                 EXPECT_EQ(d->rootDesign->contentWidth, 1000);
                 EXPECT_EQ(d->rootDesign->contentHeight, 800);
                 EXPECT_EQ(mine()->rect.x, fader.x);
                 EXPECT_EQ(mine()->rect.width, fader.width);
                 EXPECT_EQ(mine()->rect.height, fader.height);
                 EXPECT_EQ(Shown(SizeCombo()), "1000 x 800");
                 Xdo("key ctrl+s");
                 return true;
             }},
            {"saved with the old size",
             [&] {
                 std::string header = ProjectElement(ReadFile(path));
                 // The step waits until the file on disk holds the old width again.
                 if (header.find("width=\"1000\"") == std::string::npos) return false;
                 EXPECT_NE(header.find("height=\"800\""), std::string::npos) << header;
                 Xdo(PressOn(ZoomCombo()));
                 return true;
             }},
            {"the zoom drop-down, readable",
             [&] {
                 SawDropDown(ZoomCombo());
                 // The zoom combo's rows carry the percentage as their data, here 200.
                 if (!OpenDropDown(ZoomCombo()) || !ComboRowPoint(ZoomCombo(), 200).x) return false;
                 if ((dark = darkRow(ZoomCombo(), 200, "toolbar-zoom-dropdown.png")) < 0) return false;
                 EXPECT_GT(dark, 20);
                 Xdo(ReleaseOn(ComboRowPoint(ZoomCombo(), 200)));
                 return true;
             }},
            {"200% chosen",
             [&] {
                 if (d->rootDesign->zoom != 2.0f) return false;
                 // At zoom 2.0 the 1000-wide canvas is 2000 wide.
                 EXPECT_EQ(d->rootDesign->contentWidth, 2000);
                 EXPECT_EQ(Shown(ZoomCombo()), "200%");
                 // A screenshot is taken only after a fresh frame has been drawn.
                 if (!freshFrame()) return false;
                 Shot("toolbar-zoom-200.png");
                 // Ctrl+minus steps the zoom down from 200% to 150%.
                 Xdo("mousemove --sync 640 400 key ctrl+minus");
                 return true;
             }},
            {"a key zooms out, the combo follows",
             [&] {
                 if (d->rootDesign->zoom != 1.5f) return false;
                 EXPECT_EQ(Shown(ZoomCombo()), "150%");
                 POINT canvas = Middle(d->rootDesign);
                 // With Ctrl held, X button 4 (wheel up) steps the zoom back to 200%.
                 Xdo("mousemove --sync " + At(canvas.x, canvas.y) + " keydown ctrl click 4 keyup ctrl");
                 return true;
             }},
            {"the wheel zooms in, the combo follows",
             [&] {
                 if (d->rootDesign->zoom != 2.0f) return false;
                 EXPECT_EQ(Shown(ZoomCombo()), "200%");
                 Xdo(PressOn(SizeCombo()));
                 return true;
             }},
            {"Manage... in the drop-down",
             [&] {
                 SawDropDown(SizeCombo());
                 // The "Manage..." row carries data 0.
                 if (!OpenDropDown(SizeCombo()) || !ComboRowPoint(SizeCombo(), 0).x) return false;
                 Xdo(ReleaseOn(ComboRowPoint(SizeCombo(), 0)));
                 return true;
             }},
            {"the dialog",
             [&] {
                 DeviceResolutionManagerWindow* panel = ManagerPanel();
                 if (!panel || !Window_IsVisible(panel)) return false;
                 EXPECT_EQ(Window_GetModal(), Find("Manage Resolutions"));
                 // The user list starts empty, since the preferences are in the test's own folder.
                 EXPECT_EQ(Tavik_Resolutions.user.count, 0);
                 // New adds a user record and selects it.
                 Xdo(ClickAt(Middle(panel->newButton)));
                 return true;
             }},
            {"a new user resolution",
             [&] {
                 DeviceResolutionManagerWindow* panel = ManagerPanel();
                 if (!panel || !panel->selected) return false;
                 EXPECT_EQ(Tavik_Resolutions.user.count, 1);
                 Xdo(TypeInto(panel->nameField, "Studio Tablet"));
                 return true;
             }},
            {"named",
             [&] {
                 DeviceResolutionManagerWindow* panel = ManagerPanel();
                 if (!panel || std::string(panel->selected->name.text) != "Studio Tablet") return false;
                 // Each typed field changes the selected record; the next step waits until the
                 // value is there.
                 Xdo(TypeInto(panel->widthField, "1200"));
                 return true;
             }},
            {"its width",
             [&] {
                 DeviceResolutionManagerWindow* panel = ManagerPanel();
                 if (!panel || panel->selected->width != 1200u) return false;
                 Xdo(TypeInto(panel->heightField, "900"));
                 return true;
             }},
            {"its height",
             [&] {
                 DeviceResolutionManagerWindow* panel = ManagerPanel();
                 if (!panel || panel->selected->height != 900u) return false;
                 if (!freshFrame()) return false;
                 Shot("toolbar-manage-resolutions.png");
                 Xdo("key Escape");
                 return true;
             }},
            {"closed; the first entry is offered",
             [&] {
                 // The undo left nothing remembered (no device has 1000 x 800): the
                 // first entry is applied, so asked first.
                 WINDOW* cancel = Find("Cancel");
                 // After the dialog closes, a question with Cancel appears; the comment above
                 // gives the reason.
                 if (ManagerPanel() || !cancel) return false;
                 Xdo(ClickAt(Middle(cancel)));
                 return true;
             }},
            {"cancelled",
             [&] {
                 if (Find("Cancel")) return false;
                 EXPECT_EQ(engine->width, 1000u);
                 // The cancel leaves the size unchanged and adds no undo entry, while the new
                 // entry stays in the combo.
                 EXPECT_EQ(Undos(), 0u);
                 EXPECT_EQ(Shown(SizeCombo()), "1000 x 800");
                 EXPECT_NE(Combo_FindItemByText(SizeCombo(), "Studio Tablet"), nullptr);
                 Xdo("mousemove --sync 640 400 key ctrl+q");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
    // The second run depends on the preferences the first one saved, so it is skipped after a
    // failure.
    if (HasFailure()) return;

    // The next start offers the user resolution, and choosing it applies it.
    result = Run({
        Maximise(),
        {"started again",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             // The user record and the 200% zoom come back from the saved preferences.
             DeviceResolution* mineRecord = Tavik_Resolutions.user.first;
             EXPECT_TRUE(mineRecord && std::string(mineRecord->name.text) == "Studio Tablet" &&
                         mineRecord->width == 1200u && mineRecord->height == 900u);
             EXPECT_NE(Combo_FindItemByText(SizeCombo(), "Studio Tablet"), nullptr);
             EXPECT_EQ(Shown(ZoomCombo()), "200%");
             Xdo(PressOn(SizeCombo()));
             return true;
         }},
        {"the user resolution in the drop-down",
         [&] {
             u64 studio = RecordData("Studio Tablet");
             SawDropDown(SizeCombo());
             if (!OpenDropDown(SizeCombo()) || !ComboRowPoint(SizeCombo(), studio).x) return false;
             Xdo(ReleaseOn(ComboRowPoint(SizeCombo(), studio)));
             return true;
         }},
        {"applied to the empty project",
         [&] {
             if (engine->width != 1200u) return false;
             EXPECT_EQ(engine->height, 900u);
             EXPECT_EQ(Shown(SizeCombo()), "Studio Tablet");
             // A resolution chosen this way is undone as "Change Resolution", and no stretch
             // question is asked.
             EXPECT_STREQ(Window_FindById(d->mainWindow, FOURCC("undo"))->hint.text,
                          "Undo Change Resolution\n(Ctrl+Z)");
             Xdo("mousemove --sync 640 400 key ctrl+z");
             return true;
         }},
        {"undone",
         [&] {
             if (engine->width != 1000u) return false;
             Xdo("key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}

// A size change undone in a new project: closing "Manage Resolutions" without
// a change leaves the size and the combo as they are, while a remembered user
// resolution whose size is edited there (chosen, undone and redone first) is
// applied at once.
TEST_F(EditorX, ManageResolutionsKeepsAnUndoneSize)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    ENGINE* engine = TavikPlugin_Engine();
    // Both engine dimensions must match.
    auto sized = [&](u32 w, u32 h) { return engine->width == w && engine->height == h; };
    // "Manage..." chosen from the open drop-down.
    STEP pressManage = {"Manage... in the drop-down", [&] {
                            SawDropDown(SizeCombo());
                            if (!OpenDropDown(SizeCombo()) || !ComboRowPoint(SizeCombo(), 0).x) return false;
                            Xdo(ReleaseOn(ComboRowPoint(SizeCombo(), 0)));
                            return true;
                        }};
    auto choose = [&](const char* name) {
        // name is copied into the step, because the step runs after choose has returned.
        return STEP{std::string(name) + " in the drop-down", [&, name] {
                        SawDropDown(SizeCombo());
                        POINT row = ComboRowPoint(SizeCombo(), RecordData(name));
                        if (!OpenDropDown(SizeCombo()) || !row.x) return false;
                        Xdo(ReleaseOn(row));
                        return true;
                    }};
    };

    int result = Run({
        Maximise(),
        NewProject(),
        {"the new project is an iPhone 6",
         [&] {
             // The step waits until the project has no path, which means the new project is in
             // place.
             if (d->projectPath.length) return false;
             EXPECT_TRUE(sized(667, 331));
             EXPECT_EQ(Shown(SizeCombo()), "iPhone 6");
             Xdo(PressOn(SizeCombo()));
             return true;
         }},
        choose("iPhone 12"),
        {"resized without a question",
         [&] {
             // A new project is resized without the stretch question and gives one undo entry.
             if (!sized(844, 346)) return false;
             EXPECT_EQ(Shown(SizeCombo()), "iPhone 12");
             EXPECT_EQ(Undos(), 1u);
             Xdo("mousemove --sync 640 400 key ctrl+z");
             return true;
         }},
        {"undone",
         [&] {
             // After the undo, the change sits in the redo list.
             if (!sized(667, 331)) return false;
             EXPECT_EQ(Shown(SizeCombo()), "iPhone 6");
             EXPECT_EQ(Redos(), 1u);
             Xdo(PressOn(SizeCombo()));
             return true;
         }},
        pressManage,
        {"the dialog, closed without a change",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || !Window_IsVisible(panel)) return false;
             Xdo("key Escape");
             return true;
         }},
        {"the size and the combo as they were",
         [&] {
             if (ManagerPanel()) return false;
             EXPECT_EQ(Find("Cancel"), nullptr) << "no question";
             // Closing the dialog without a change asks nothing and keeps both the size and the
             // redo entry.
             EXPECT_TRUE(sized(667, 331)) << engine->width << " x " << engine->height;
             EXPECT_EQ(Shown(SizeCombo()), "iPhone 6");
             EXPECT_EQ(Undos(), 0u);
             EXPECT_EQ(Redos(), 1u) << "the undone change can still be redone";
             Xdo(PressOn(SizeCombo()));
             return true;
         }},
        pressManage,
        {"a user resolution added",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || !Window_IsVisible(panel)) return false;
             Xdo(ClickAt(Middle(panel->newButton)));
             return true;
         }},
        {"named",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || !panel->selected) return false;
             Xdo(TypeInto(panel->nameField, "Studio"));
             return true;
         }},
        {"its size given",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || std::string(panel->selected->name.text) != "Studio") return false;
             Xdo(TypeInto(panel->widthField, "900"));
             return true;
         }},
        {"and closed",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || panel->selected->width != 900u) return false;
             Xdo("key Escape");
             return true;
         }},
        {"the size still as it was",
         [&] {
             if (ManagerPanel()) return false;
             // Editing a record that is not the current size leaves the size and the undo list
             // alone.
             EXPECT_TRUE(sized(667, 331)) << engine->width << " x " << engine->height;
             EXPECT_EQ(Shown(SizeCombo()), "iPhone 6");
             EXPECT_EQ(Undos(), 0u);
             Xdo(PressOn(SizeCombo()));
             return true;
         }},
        choose("Studio"),
        {"the user resolution applied",
         [&] {
             // Choosing the user resolution gives 900 x 724.
             if (!sized(900, 724)) return false;
             EXPECT_EQ(Shown(SizeCombo()), "Studio");
             Xdo("mousemove --sync 640 400 key ctrl+z");
             return true;
         }},
        {"undone again",
         [&] {
             if (!sized(667, 331)) return false;
             EXPECT_EQ(Shown(SizeCombo()), "iPhone 6");
             Xdo("key ctrl+y");
             return true;
         }},
        {"redone",
         [&] {
             if (!sized(900, 724)) return false;
             EXPECT_EQ(Shown(SizeCombo()), "Studio");
             Xdo(PressOn(SizeCombo()));
             return true;
         }},
        pressManage,
        {"the user resolution selected",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             // Clicking the first row of the user list selects "Studio".
             if (!panel || !Window_IsVisible(panel) || !FirstListRow(panel->userList).x) return false;
             Xdo(ClickAt(FirstListRow(panel->userList)));
             return true;
         }},
        {"its height edited",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || !panel->selected) return false;
             Xdo(TypeInto(panel->heightField, "500"));
             return true;
         }},
        {"closed with the edit",
         [&] {
             DeviceResolutionManagerWindow* panel = ManagerPanel();
             if (!panel || panel->selected->height != 500u) return false;
             Xdo("key Escape");
             return true;
         }},
        {"the edited resolution applied at once",
         [&] {
             if (ManagerPanel()) return false;
             // Studio is the current size, so its new height applies at once: 900 x 500, with a
             // second undo entry after the redo of the choice.
             EXPECT_TRUE(sized(900, 500)) << engine->width << " x " << engine->height;
             EXPECT_EQ(Shown(SizeCombo()), "Studio");
             EXPECT_EQ(Undos(), 2u);
             EXPECT_STREQ(Window_FindById(d->mainWindow, FOURCC("undo"))->hint.text,
                          "Undo Change Resolution\n(Ctrl+Z)");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
