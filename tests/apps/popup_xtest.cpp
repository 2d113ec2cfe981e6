// Drop-down lists opened near the bottom of the screen in the running editor:
// the editor window is moved down until the CustomButton's "Style Off" button,
// and then the MAPPING dock's custom MIDI "Message" combo, sits just above the
// screen's lower edge. Each list must lie wholly on the screen's work area (as
// the window system places it and as X shows it), and End must bring its last
// item into view, where a click chooses it.
#include "editor/inspector/inspector.h"
#include "host/sdl2/sdl2.h"
#include "objects/custom_button.h"
#include "runtime/custom_midi.h"
#include "tests/apps/editor_x.h"
#include "windows/modal.h"

namespace {

// The one CustomButton, "Mine", carries a single MIDI output named m1, so that later the MAPPING
// dock has a custom MIDI to pick and show; the file is written to stage.vdml and opened by
// OpenThenClick.
const char* kProject = "<VDML>\n<PROJECT version=\"5800\" width=\"1000\" height=\"800\"/>\n"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                       "<WINDOW class=\"CustomButton\" text=\"Mine\" x=\"100\" y=\"100\" width=\"80\" height=\"80\">"
                       "<MIDIOUT name=\"m1\" message=\"0x90\" data1=\"60\" data2=\"100\" channel=\"1\" target=\"0\"/>"
                       "</WINDOW></WINDOW>\n</VDML>\n";

// The ids of the custom MIDI page's combos.
enum : u32 { CUSTOM_PROPERTY = 9, CUSTOM_MESSAGE = 12 };

// The screen's work area as SDL reports it for the display.
WINDOWRECT WorkArea()
{
    SDL_Rect r = {};
    // On failure the area is all zero, and Inside then holds only for a zero-size rect at 0,0, so
    // every list check fails rather than passing.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return {};
    return {r.x, r.y, r.w, r.h};
}

// Edges count as inside: the right and lower edges may equal the area's. With the area {0, 0,
// 1280, 1024}, the rect {0, 994, 100, 30} ends at 994 + 30 = 1024 and passes.
bool Inside(const WINDOWRECT& r, const WINDOWRECT& area)
{
    return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
           r.y + r.height <= area.y + area.height;
}

// Gives "WxH at x,y" for failure messages: {10, 20, 80, 30} reads "80x30 at 10,20".
std::string Text(const WINDOWRECT& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y);
}

// A list counts as open only while it exists and is the modal window, so a closed list reads as
// null. The steps wait on this both for the list to open and for it to close.
WINDOW* DropDown(WINDOW* combo)
{
    COMBOWINDOW* c = Combo_Cast(combo);
    return c && Window_IsWindow(c->dropDown) && Window_GetModal() == c->dropDown ? c->dropDown : nullptr;
}

// Walks to the end of the combo's items and returns the last one's data, or 0 for a combo without
// items. The same value finds the last row and is compared with the choice after the click.
u64 LastData(WINDOW* combo)
{
    u64 data = 0;
    for (COMBOITEM* it = Combo_GetFirstItem(combo); it; it = ComboItem_GetNext(it)) data = ComboItem_GetData(it);
    return data;
}

// The main window moved so that the combo's lower edge is this far above the
// work area's.
void PutNearTheBottom(WINDOW* combo, int gap)
{
    WINDOW* main = Editor_Document.mainWindow;
    WINDOWRECT r = ScreenRect(combo), area = WorkArea();
    // The distance the combo's lower edge must move. With the area at y 0, height 1024, a gap of
    // 30 and the combo's bottom at 500: dy = 1024 - 30 - 500 = 494, which puts the bottom at 994.
    int dy = area.y + area.height - gap - (r.y + r.height);
    Window_Move(main, main->rect.x, main->rect.y + dy, 0);
}

// The open drop-down of the combo lies on the work area, both where the
// window system has it and where X shows it.
void ExpectOnTheWorkArea(WINDOW* combo, const char* what)
{
    WINDOW* drop = DropDown(combo);
    // An ASSERT in a void helper returns only from the helper, so with no list the checks below
    // are skipped but the step goes on.
    ASSERT_NE(drop, nullptr) << what;
    WINDOWRECT area = WorkArea(), placed = ScreenRect(drop);
    EXPECT_TRUE(Inside(placed, area)) << what << ": the list is " << Text(placed) << ", the work area " << Text(area)
                                      << ", its button " << Text(ScreenRect(combo));
    // Stays zero when there is no native window, and the width check below then fails.
    WINDOWRECT shown = {};
    if (auto* native = static_cast<SDL_Window*>(Sdl2_NativeWindow(drop->osWindow))) {
        SDL_GetWindowPosition(native, &shown.x, &shown.y);
        SDL_GetWindowSize(native, &shown.width, &shown.height);
    }
    EXPECT_TRUE(shown.width > 0 && Inside(shown, area)) << what << ": X shows the list " << Text(shown);
    // Every item can be seen: the list shows all of them, or it has its scroll bar.
    int rows = 0;
    for (COMBOITEM* it = Combo_GetFirstItem(combo); it; it = ComboItem_GetNext(it)) rows++;
    // With 40 rows of 20 pixels, 800 pixels are needed; in a 600-pixel view the list must have
    // WINDOW_VSCROLL.
    EXPECT_TRUE(rows * Combo_Cast(drop)->rowHeight <= Window_GetViewHeight(drop) || (drop->flags & WINDOW_VSCROLL))
        << what << ": " << rows << " rows in " << Text(placed) << " without a scroll bar";
}

// The last row of the open drop-down in view and on the work area: its
// point, or {0, 0}.
POINT LastRowOnScreen(WINDOW* combo)
{
    POINT row = ComboRowPoint(combo, LastData(combo));
    WINDOWRECT area = WorkArea();
    // A zero x means no row point came back for that item. The 1x1 rect at the point checks that
    // the row itself, and not only its list, is on the work area.
    if (!row.x || !Inside({row.x, row.y, 1, 1}, area)) return {0, 0};
    return row;
}

} // namespace

TEST_F(EditorX, ListsOpenedNearTheScreensBottomStayOnIt)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/stage.vdml";
    Shell_WriteFile(path, kProject);
    CUSTOMBUTTON* button = nullptr;
    CUSTOMMIDI* midi = nullptr;
    WINDOW* style = nullptr;
    // Set by each "End brings…" step and read by the step after it: when the last row cannot be
    // reached, the list is closed with Escape and the check of the choice is skipped.
    bool unreachable = false;
    auto mine = [&] { return Find("Mine", d->rootDesign); };
    // Null until the MAPPING inspector exists; the page is looked up on each call.
    auto customPage = [&]() -> WINDOW* {
        MIDIMappingInspector* m = Mapping_MidiInspector();
        return m ? reinterpret_cast<WINDOW*>(m->customMidiPage) : nullptr;
    };
    // The combos are looked up again in each step rather than kept, since the page may not exist
    // yet when the steps are built.
    auto customControl = [&](u32 id) { return customPage() ? Window_FindById(customPage(), id) : nullptr; };

    int result = Run(
        {
            Maximise(),
            OpenThenClick("stage.vdml", mine),
            {"the window moved down until Style Off is near the bottom",
             [&] {
                 EditorWindowHandle* h = Editor_GetHandle(mine());
                 // The step returns false until the object is selected and its first panel exists,
                 // then until the "stof" control is shown.
                 if (!h || !h->selected || !h->panels[0]) return false;
                 style = Window_FindById(h->panels[0], Inspector_Id("stof"));
                 if (!style || !Window_IsVisible(style)) return false;
                 button = static_cast<CUSTOMBUTTON*>(mine());
                 PutNearTheBottom(style, 30);
                 return true;
             }},
            {"Style Off opened",
             [&] {
                 WINDOWRECT r = ScreenRect(style), area = WorkArea();
                 g_stepSaw = "Style Off at " + Text(r);
                 // The move has to be seen on screen at the exact gap before the click; until then
                 // the step returns false. g_stepSaw keeps the last position seen.
                 if (r.y + r.height != area.y + area.height - 30) return false;
                 // Measured again because the window has just moved, before the click's screen
                 // point is worked out.
                 MeasureOffset();
                 Xdo(ClickAt(Middle(style)));
                 return true;
             }},
            {"the decoration list lies on the work area",
             [&] {
                 if (!DropDown(style)) return false;
                 ExpectOnTheWorkArea(style, "the decoration list");
                 ShotScreen("popup-decorations.png");
                 Xdo("sleep 0.3 key End");
                 return true;
             }},
            {"End brings the last decoration into view",
             [&] {
                 WINDOW* drop = DropDown(style);
                 if (!drop) return false;
                 COMBOITEM* last = nullptr;
                 for (COMBOITEM* it = Combo_GetFirstItem(style); it; it = ComboItem_GetNext(it)) last = it;
                 // End has been handled only once the drop-down's selection is the last item.
                 if (Combo_Cast(drop)->selection != last) return false;
                 POINT row = LastRowOnScreen(style);
                 unreachable = !row.x;
                 EXPECT_FALSE(unreachable) << "the last decoration is out of sight";
                 // Escape closes a list whose last row cannot be clicked, so that the next step
                 // still sees the list close.
                 Xdo(unreachable ? "key Escape" : "sleep 0.3 " + ClickAt(row));
                 return true;
             }},
            {"the last decoration chosen",
             [&] {
                 if (DropDown(style)) return false;
                 if (!unreachable) {
                     // Waits until the button's first bitmap holds the last item's data. The check
                     // below also pins it to a fixed value.
                     if (button->bitmap[0] != i32(LastData(style))) return false;
                     EXPECT_EQ(button->bitmap[0], 41);
                 }
                 // Back to the top, to reach the MAPPING tab.
                 Window_Move(d->mainWindow, 0, 0, 0);
                 return true;
             }},
            {"open the MAPPING dock",
             [&] {
                 // The move back to the top has to be seen before the MAPPING tab's point is
                 // taken.
                 if (d->mainWindow->rect.y != 0) return false;
                 MeasureOffset();
                 WINDOW* mapping = Find("MAPPING");
                 EXPECT_NE(mapping, nullptr);
                 // The failure is already recorded; passing the step lets the run go on.
                 if (!mapping) return true;
                 Xdo(ClickAt(TabPoint(mapping)));
                 return true;
             }},
            {"the custom MIDI shown",
             [&] {
                 MIDIMappingInspector* m = Mapping_MidiInspector();
                 if (!m || !Window_IsVisible(m)) return false;
                 midi = Object_Cast(mine())->midiOutputs.first;
                 if (!midi) return false;
                 // The step returns false until the object's first MIDI output is the selected
                 // custom MIDI and its page is visible.
                 if (Mapping_Selection.customMidi == midi && Window_IsVisible(customPage())) return true;
                 // The button's expression is shown: m1 is picked in Property.
                 WINDOW* property = Window_FindById(m->expressionPage, CUSTOM_PROPERTY);
                 // The Property combo's items carry their output's pointer as data, so m1's row is
                 // found by the address of midi.
                 POINT row = ComboRowPoint(property, u64(uintptr_t(midi)));
                 if (!row.x) {
                     // The combo is opened only when its list is not already open. The step then
                     // returns false so that the row is looked for again.
                     if (!DropDown(property)) Xdo(ClickAt(Middle(property)));
                     return false;
                 }
                 Xdo("sleep 0.3 " + ClickAt(row));
                 return false;
             }},
            {"the window moved down until Message is near the bottom",
             [&] {
                 WINDOW* message = customControl(CUSTOM_MESSAGE);
                 if (!message || !Window_IsVisible(message)) return false;
                 // Same move as for Style Off, now measured against the Message combo on the
                 // custom page.
                 PutNearTheBottom(message, 30);
                 return true;
             }},
            {"Message opened",
             [&] {
                 WINDOW* message = customControl(CUSTOM_MESSAGE);
                 WINDOWRECT r = ScreenRect(message), area = WorkArea();
                 g_stepSaw = "Message at " + Text(r);
                 // As with Style Off, the step waits for the exact gap of 30 above the work area's
                 // edge.
                 if (r.y + r.height != area.y + area.height - 30) return false;
                 MeasureOffset();
                 Xdo(ClickAt(Middle(message)));
                 return true;
             }},
            {"the Message list lies on the work area",
             [&] {
                 WINDOW* message = customControl(CUSTOM_MESSAGE);
                 if (!DropDown(message)) return false;
                 ExpectOnTheWorkArea(message, "the Message list");
                 ShotScreen("popup-message.png");
                 Xdo("sleep 0.3 key End");
                 return true;
             }},
            {"End brings the last message into view",
             [&] {
                 WINDOW* message = customControl(CUSTOM_MESSAGE);
                 WINDOW* drop = DropDown(message);
                 if (!drop) return false;
                 COMBOITEM* last = nullptr;
                 for (COMBOITEM* it = Combo_GetFirstItem(message); it; it = ComboItem_GetNext(it)) last = it;
                 // Waits until End has moved the selection onto the last message.
                 if (Combo_Cast(drop)->selection != last) return false;
                 POINT row = LastRowOnScreen(message);
                 unreachable = !row.x;
                 EXPECT_FALSE(unreachable) << "the last message is out of sight";
                 Xdo(unreachable ? "key Escape" : "sleep 0.3 " + ClickAt(row));
                 return true;
             }},
            {"the last message chosen",
             [&] {
                 WINDOW* message = customControl(CUSTOM_MESSAGE);
                 if (DropDown(message)) return false;
                 if (!unreachable) {
                     // Waits until the output's status holds the last item's data; the check below
                     // also pins it to a fixed value.
                     if (u64(midi->status) != LastData(message)) return false;
                     EXPECT_EQ(midi->status, 0xFFu);
                 }
                 Window_Move(d->mainWindow, 0, 0, 0);
                 // Saves the project where it was opened, then quits.
                 Xdo("mousemove --sync 640 400 key ctrl+s sleep 0.5 key ctrl+q");
                 return true;
             }},
        },
        {path});
    EXPECT_EQ(result, 0);
}
