// The plug-in's controls on the main window ('conn', 'sync', 'mmap', the
// 'size' and 'zoom' combos) and its five creation buttons on the project
// panel. Every one carries the "PLUGIN" property, so that its pushes and
// choices reach the product plug-in alone.
#include "controls/button.h"
#include "controls/combo.h"
#include "editor/editor_document.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/project_browser.h"
#include "editor/tavik/resolutions.h"
#include "host/keys.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "windows/hint.h"
#include "windows/window.h"

namespace {

constexpr u32 KEY_SHIFT = 1, KEY_COMMAND = 2, KEY_ALT = 4;

struct TOOL_BUTTON {
    u32 id;
    i32 x;
    const char* off;
    const char* on;
};

void MarkPlugin(WINDOW* control)
{
    Window_SetProperty(control, &Editor_PropPlugin, u64(uintptr_t(static_cast<EditorPlugin*>(&Tavik_Plugin))));
}

void SetImages(WINDOW* button, const char* off, const char* on)
{
    cstring<64> name;
    name.Format("tavikplugin/%s", off);
    RESOURCE_ENTRY* normal = TavikPlugin_Icon(name.text);
    name.Format("tavikplugin/%s", on);
    RESOURCE_ENTRY* pushed = TavikPlugin_Icon(name.text);
    if (normal) Button_SetImages(button, normal, pushed, pushed, nullptr);
}

void MainButtonHint(u32 id, string* out)
{
    switch (id) {
    case FOURCC("conn"): out->Format("Tavik Connection\n\x03(%s+C)", Mac_GetKeyName(KEY_ALT)); break;
    case FOURCC("sync"): out->Format("Tavik Synchro\n\x03(%s+R)\n(Refresh : F5)", Mac_GetKeyName(KEY_COMMAND)); break;
    case FOURCC("mmap"): out->Format("Midi Map\n\x03(%s+M)", Mac_GetKeyName(KEY_ALT)); break;
    default: out->Clear(); break;
    }
}

void PanelButtonHint(u32 id, string* out)
{
    const char* what = "";
    char key = 0;
    switch (id) {
    case FOURCC("nint"): what = "Create Interface", key = 'I'; break;
    case FOURCC("nexp"): what = "Create Expression", key = 'E'; break;
    case FOURCC("nmid"): what = "Create Custom MIDI", key = 'M'; break;
    case FOURCC("nres"): what = "Create Resource", key = 'R'; break;
    case FOURCC("nscr"): what = "Create Script", key = 'X'; break;
    default: break;
    }
    out->Format("%s\n\x03(%s+%s+%c)", what, Mac_GetKeyName(KEY_COMMAND), Mac_GetKeyName(KEY_SHIFT), key);
}

void AddCombo(WINDOW* main, u32 id, i32 x, i32 width, i32 height)
{
    WINDOW* combo = Window_Create("COMBO", "", main, i32(id), {}, Window_MakeLayout(x, 7, width, height, 0));
    if (!combo) return;
    RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, 10, 0);
    Window_SetFont(combo, font);
    if (font) Resource_Release(&Resource_Manager, font);
    Combo_SetCompareCallback(combo, nullptr);
    // The main window's ground is dark: the caption is light, as the icons are.
    Window_SetStyle(combo, 0x707070);
    MarkPlugin(combo);
}

// The product's part of the toolbar starts at x 58, where the editor core's
// own left-hand buttons already stand: it moves right so that it begins 20
// pixels after the core's last one ('redo').
i32 ToolbarShift(WINDOW* main)
{
    WINDOW* redo = Window_FindById(main, i32(FOURCC("redo")));
    if (!redo) return 0;
    i32 end = redo->rect.x + redo->rect.width + 20;
    return end > 58 ? end - 58 : 0;
}

} // namespace

void TavikPlugin_BuildToolbar(WINDOW* main, WINDOW* projectPanel)
{
    cstring<128> hint;
    if (Window_IsWindow(main)) {
        const i32 shift = ToolbarShift(main);
        static const TOOL_BUTTON Main[] = {
            {FOURCC("conn"), 58, "connect_off", "connect_on"},
            {FOURCC("sync"), 86, "sync_off", "sync_on"},
            {FOURCC("mmap"), 114, "midi_map_off", "midi_map_on"},
        };
        for (const TOOL_BUTTON& t : Main) {
            WINDOW* button =
                Window_Create("BUTTON", "", main, i32(t.id), {}, Window_MakeLayout(t.x + shift, 2, 24, 28, 0));
            if (!button) continue;
            Window_SetTransparent(button, 1);
            Button_SetStyle(button, BUTTON_STYLE_NO_FILL);
            SetImages(button, t.off, t.on);
            MainButtonHint(t.id, &hint);
            Window_SetHint(button, hint.text);
            MarkPlugin(button);
        }
        i32 height = i32(zvOskelBridge::FontMetrics(10u).lineMetrics()) + 8;
        AddCombo(main, FOURCC("size"), 142 + shift, 130, height);
        // The resolutions are loaded by now: the combo shows them from the start.
        if (WINDOW* size = Window_FindById(main, i32(FOURCC("size")))) Resolution_FillCombo(&Tavik_Resolutions, size);
        AddCombo(main, FOURCC("zoom"), 276 + shift, 70, height);
        if (WINDOW* zoom = Window_FindById(main, i32(FOURCC("zoom")))) Zoom_FillCombo(&Tavik_Plugin.zoom, zoom);
    }
    if (!Window_IsWindow(projectPanel)) return;
    static const TOOL_BUTTON Panel[] = {
        {FOURCC("nint"), 10, "new_int_off", "new_int_on"},        {FOURCC("nexp"), 70, "new_expr_off", "new_expr_on"},
        {FOURCC("nmid"), 100, "new_midi_off", "new_midi_on"},     {FOURCC("nres"), 130, "new_reso_off", "new_reso_on"},
        {FOURCC("nscr"), 160, "new_script_off", "new_script_on"},
    };
    for (const TOOL_BUTTON& t : Panel) {
        WINDOW* button = Window_Create("BUTTON", "", projectPanel, i32(t.id), {},
                                       Window_MakeLayout(t.x, 6, 24, 24, LAYOUT_LEFT | LAYOUT_BOTTOM));
        if (!button) continue;
        Button_SetStyle(button, 0);
        SetImages(button, t.off, t.on);
        Button_SetTextColors(button, 0, 0, 0, 0);
        PanelButtonHint(t.id, &hint);
        Window_SetHint(button, hint.text);
        MarkPlugin(button);
    }
}
