// The settings window and the editor's own page. The frame's dock gets the
// "Editor" page, then every plug-in's pages, each docked as a tab; closing
// the frame (its close icon or Escape) remembers the visible page and has
// every page apply what it applies on close.
#include "editor/settings.h"

#include <vector>

#include "controls/checkbox.h"
#include "controls/dock.h"
#include "controls/frame.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/editor_run.h"
#include "host/prefs.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "windows/builder.h"
#include "windows/hint.h"
#include "windows/modal.h"
#include "windows/window.h"

namespace {

// Control ids for the frame's dock and the editor page's controls. ID_RESET and ID_REDRAW are
// compared with the message's a argument in EditorSetup_Message. ID_DOCK, ID_HINTS and ID_REDRAW
// are looked up again with Window_FindById after the page is built.
constexpr i32 ID_DOCK = i32(FOURCC("dock"));
constexpr i32 ID_HINTS = i32(FOURCC("hint"));
constexpr i32 ID_RESET = i32(FOURCC("rset"));
constexpr i32 ID_REDRAW = i32(FOURCC("rdrw"));
constexpr u32 KEY_ESCAPE = 259;
constexpr const char* VERSION_TEXT = "Tavik Editor 5.8.0";

// The id of the page FillDock brings forward the next time the frame is built. Close sets it to
// the page that is visible at close, and Settings_SetRememberedPage can also set it. It starts as
// the editor page.
i32 RememberedPage = SETTINGS_PAGE_EDITOR;

i32 LineHeight(u32 size) { return i32(zvOskelBridge::FontMetrics(size).lineMetrics()); }
i32 TextWidth(u32 size, const char* text) { return i32(zvOskelBridge::FontMetrics(size).measure(text).width); }

// The dock's direct children in sibling order. The list is empty when dock is not a window, so
// Close does nothing for pages if the dock was never created.
std::vector<WINDOW*> Pages(WINDOW* dock)
{
    std::vector<WINDOW*> pages;
    if (Window_IsWindow(dock))
        for (WINDOW* c = dock->first; c; c = c->next) pages.push_back(c);
    return pages;
}

// The pages: the editor's, then the plug-ins'; all docked as tabs, hidden,
// then the remembered one (else the first) shown.
void FillDock(WINDOW* dock)
{
    // The editor page is created before Plugins_Setup adds its pages, so it comes first in the
    // child list. That makes it the page shown when no page has the remembered id.
    Window_Create(
        "FRAME", "Editor", dock, SETTINGS_PAGE_EDITOR,
        [](WINDOW* page) {
            Frame_SetStyle(page, 0x80);
            Window_SetMessageProc(page, EditorSetup_Message, 1);
        },
        Window_MakeLayout(0, 0, 0, 0, LAYOUT_STRETCH));
    Plugins_Setup(&Editor_Document, dock);
    // The pages are collected after the plug-ins set theirs up, so plug-in pages are docked as
    // tabs and hidden as well.
    std::vector<WINDOW*> pages = Pages(dock);
    for (WINDOW* page : pages) {
        Dock_DockWindowBeside(dock, page, 2, -1, 2);
        Window_Show(page, 0, 0);
    }
    // If a remembered plug-in page no longer exists, no id matches and the first page, the editor
    // page, is shown.
    WINDOW* shown = pages.empty() ? nullptr : pages.front();
    for (WINDOW* page : pages)
        if (Window_GetId(page) == RememberedPage) {
            shown = page;
            break;
        }
    if (shown) Dock_ActivateWindow(shown);
}

void BuildFrame(WINDOW* frame)
{
    Frame_SetStyle(frame, 0xE5);
    // The size is set before centring, so the centring uses the final size.
    Window_SetSize(frame, 460, 300, 0);
    Window_CenterInParent(frame);
    StackBuilder stack = StackBuilder::vertical(frame, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
    i32 line = LineHeight(12);
    WINDOW* dock = nullptr;
    // The dock takes all the height left over by the version row, which is fixed at line + 12.
    stack.control("DOCK", ID_DOCK).capture(&dock).flexible(1);
    stack
        .horizontalStack(0,
                         [&](StackBuilder& row) {
                             row.custom(0).flexible(1);
                             row.staticText(0, VERSION_TEXT).fixed(TextWidth(12, VERSION_TEXT) + 1);
                         })
        .fixed(line + 12);
    // FillDock runs only when the dock control was created; otherwise the frame shows just the
    // version row.
    if (dock) FillDock(dock);
}

// Every page in order: a visible one is remembered, each applies.
void Close(WINDOW* frame)
{
    // Each page receives MSG_BUTTON_PUSHED with a = 1, which EditorSetup_Message treats as
    // "apply". Plug-in pages get the same message. If more than one page is visible, the last one
    // in order is remembered.
    for (WINDOW* page : Pages(Window_FindById(frame, u32(ID_DOCK)))) {
        if (Window_IsVisible(page)) RememberedPage = Window_GetId(page);
        Window_SendMessage(page, MSG_BUTTON_PUSHED, 1, 0, 0);
    }
    // The modal loop ends only after every page has applied its settings.
    Window_EndModal(frame, 1);
}

void BuildEditorPage(WINDOW* page)
{
    i32 line = LineHeight(12);
    StackBuilder stack = StackBuilder::vertical(page, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
    // The initial check mirrors bit 0 of Editor_Flags, and ApplyEditorPage writes that bit back on
    // close.
    stack.checkbox(ID_HINTS, "Display Hints", [](WINDOW* w) { Checkbox_SetCheck(w, (Editor_Flags & 1) != 0); })
        .fixed(line + 8);
    stack
        .horizontalStack(0,
                         [&](StackBuilder& row) {
                             row.staticText(0, "Reset to factory preferences").flexible(1);
                             row.button(ID_RESET, "Reset").fixed(TextWidth(12, "Reset") + 32);
                         })
        .fixed(line + 8);
    stack.separator(0, 0x404040);
    stack
        .verticalStack(0, 1,
                       [&](StackBuilder& column) {
                           column
                               .checkbox(ID_REDRAW, "Full redraws",
                                         [](WINDOW* w) {
                                             // full starts at 0, so the box stays unchecked unless
                                             // the read stores a nonzero byte.
                                             u8 full = 0;
                                             Mac_ReadPrefData("FullRedraw", &full, 1);
                                             Checkbox_SetCheck(w, full != 0);
                                         })
                               .fixed(line + 8);
                           column
                               .staticText(0,
                                           "Experimental: Partial redraws improve performance and battery life. "
                                           "Enable full redraws if graphics appear stale or incomplete.",
                                           [](WINDOW* w) {
                                               RESOURCE_ENTRY* font =
                                                   Resource_GetFont(&Resource_Manager, nullptr, 11, 0);
                                               Window_SetFont(w, font);
                                               if (font) Resource_Release(&Resource_Manager, font);
                                               Window_SetTextAlign(w, 0x50);
                                           })
                               .fixed(2 * (line + 8));
                       })
        .fixed(3 * (line + 8) + 1);
    // A flexible spacer takes the remaining height, keeping the rows at the top.
    stack.custom(0).flexible(1);
}

void AskReset()
{
    int answer =
        Editor_Alert("Reset Preferences",
                     "Reset all preferences? This will take effect the next time Tavik Editor launches. Please "
                     "quit and relaunch the application to apply the reset.",
                     ALERT_OK | ALERT_CANCEL);
    // Only OK sets the flag; Cancel leaves it unchanged. Nothing is reset here.
    if (answer == int(ALERT_OK)) Editor_ResetPreferencesAsked = 1;
}

void SetFullRedraw(WINDOW* checkbox)
{
    u8 full = Checkbox_GetCheck(checkbox) ? 1 : 0;
    // A checked box selects invalidate mode 0 and an unchecked box selects 1. The preference is
    // written immediately rather than at close. The main window is then invalidated so the new
    // mode shows at once.
    Window_SetInvalidateMode(full ? 0 : 1);
    Mac_WritePrefData("FullRedraw", &full, 1);
    if (Window_IsWindow(Editor_Document.mainWindow)) Window_Invalidate(Editor_Document.mainWindow);
}

void ApplyEditorPage(WINDOW* page)
{
    WINDOW* hints = Window_FindById(page, u32(ID_HINTS));
    // Without the checkbox, neither the hints nor Editor_Flags change.
    if (!hints) return;
    int on = Checkbox_GetCheck(hints) ? 1 : 0;
    Window_EnableHints(on);
    // Only bit 0 is replaced and the other bits are kept. For example, flags 0x6 with on = 1 gives
    // 0x7.
    Editor_Flags = (Editor_Flags & ~1u) | u32(on);
}

} // namespace

i32 Settings_RememberedPage() { return RememberedPage; }
void Settings_SetRememberedPage(i32 id) { RememberedPage = id; }

long Setup_Message(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: BuildFrame(frame); return 1;
    case MSG_KEYDOWN:
        // Escape is routed through MSG_CLOSE, so it takes the same path as the close icon: the
        // visible page is remembered and every page applies.
        if (a == long(KEY_ESCAPE)) {
            Window_SendMessage(frame, MSG_CLOSE, 0, 0, 0);
            return 1;
        }
        break;
    case MSG_CLOSE: Close(frame); return 1;
    case MSG_LBUTTONDOWN:
    // The frame takes focus, then falls through to class handling because the case ends in break.
    case MSG_LBUTTONDBLCLK: Window_SetFocus(frame, 0); break;
    default: break;
    }
    return Window_CallClassMessage(frame, message, a, b, c);
}

long EditorSetup_Message(WINDOW* page, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT: BuildEditorPage(page); return 1;
    case MSG_LBUTTONDOWN:
    // Unlike the frame, the page returns 1 here and skips class handling.
    case MSG_LBUTTONDBLCLK: Window_SetFocus(page, 0); return 1;
    case MSG_BUTTON_PUSHED:
        // a = 1 is the apply request sent by Close; the page's own button ids are checked after
        // it.
        if (a == 1) {
            ApplyEditorPage(page);
            return 1;
        }
        if (a == ID_RESET) {
            AskReset();
            return 1;
        }
        break;
    case MSG_ITEM_CHECKED:
        if (a == ID_REDRAW) {
            SetFullRedraw(Window_FindById(page, u32(ID_REDRAW)));
            return 1;
        }
        break;
    default: break;
    }
    return Window_CallClassMessage(page, message, a, b, c);
}
