// The plug-in's icons: every "tavikplugin/..." image acquired once and kept
// for the run, each on its own so that one missing file empties only its own
// slot. The editor core's three item images are kept too, for the sort rank.
#include <cstring>

#include "editor/tavik/browser_local.h"
#include "foundation/log.h"
#include "render/resources/resource_manager.h"

namespace {

const char* const IconNames[] = {
    // The tree, in the order of BROWSER_ICON.
    "tavikplugin/alias_object",
    "tavikplugin/vond_param",
    "tavikplugin/vond_param_send",
    "tavikplugin/vond_internal_variable",
    "tavikplugin/vond_variable",
    "tavikplugin/vond_variable_bad",
    "tavikplugin/vond_variable_send",
    "tavikplugin/vond_function",
    "tavikplugin/vond_function_bad",
    "tavikplugin/vond_midi",
    "tavikplugin/vond_midi_bad",
    "tavikplugin/vond_global_close",
    "tavikplugin/vond_global_open",
    "tavikplugin/vond_internal",
    "tavikplugin/vond_internal_close",
    "tavikplugin/vond_internal_open",
    "editor/container_open",
    "editor/container_close",
    "editor/editor_object",
    // Script triggers.
    "tavikplugin/trigger_none",
    "tavikplugin/trigger_any",
    "tavikplugin/trigger_up",
    "tavikplugin/trigger_down",
    "tavikplugin/trigger_both",
    "tavikplugin/trigger_inc",
    "tavikplugin/trigger_dec",
    "tavikplugin/magic_wand",
    // Buttons.
    "tavikplugin/connect_off",
    "tavikplugin/connect_on",
    "tavikplugin/disconnect_off",
    "tavikplugin/disconnect_on",
    "tavikplugin/sync_off",
    "tavikplugin/sync_on",
    "tavikplugin/midi_map_off",
    "tavikplugin/midi_map_on",
    "tavikplugin/new_int_off",
    "tavikplugin/new_int_on",
    "tavikplugin/new_expr_off",
    "tavikplugin/new_expr_on",
    "tavikplugin/new_midi_off",
    "tavikplugin/new_midi_on",
    "tavikplugin/new_reso_off",
    "tavikplugin/new_reso_on",
    "tavikplugin/new_script_off",
    "tavikplugin/new_script_on",
    // The creation palette.
    "tavikplugin/palette_breakpoint",
    "tavikplugin/palette_canvas",
    "tavikplugin/palette_container",
    "tavikplugin/palette_custombutton",
    "tavikplugin/palette_fader",
    "tavikplugin/palette_gesture",
    "tavikplugin/palette_image",
    "tavikplugin/palette_knob",
    "tavikplugin/palette_leds",
    "tavikplugin/palette_tavikmenu",
    "tavikplugin/palette_monitor",
    "tavikplugin/palette_multiball",
    "tavikplugin/palette_multislider",
    "tavikplugin/palette_pads",
    "tavikplugin/palette_range",
    "tavikplugin/palette_ringarea",
    "tavikplugin/palette_signalscope",
    "tavikplugin/palette_stepnote",
    "tavikplugin/palette_stepslider",
    "tavikplugin/palette_stepswitch",
    "tavikplugin/palette_surfacelcd",
    "tavikplugin/palette_switches",
    "tavikplugin/palette_text",
    "tavikplugin/locked",
    "tavikplugin/unlock",
    "tavikplugin/icon_text",
    // Custom-button icons.
    "tavikplugin/icon_button_square",
    "tavikplugin/icon_button_round",
    "tavikplugin/icon_button_circle",
    "tavikplugin/icon_button_pause",
    "tavikplugin/icon_button_right",
    "tavikplugin/icon_button_up",
    "tavikplugin/icon_button_down",
    "tavikplugin/icon_button_forward",
    "tavikplugin/icon_button_end",
    "tavikplugin/icon_button_power",
    "tavikplugin/icon_button_cross",
    "tavikplugin/icon_button_expand",
    "tavikplugin/icon_button_expandhorizontal",
    "tavikplugin/icon_button_filtershelf",
    "tavikplugin/icon_button_filterlopass",
    "tavikplugin/icon_button_filterbandpass",
    "tavikplugin/icon_button_filterpeak",
    "tavikplugin/icon_button_foldright",
    "tavikplugin/icon_button_foldup",
    "tavikplugin/icon_button_maximize",
    "tavikplugin/icon_button_minimize",
    "tavikplugin/icon_button_refresh",
    "tavikplugin/icon_button_wavesine",
    "tavikplugin/icon_button_wavetri",
    "tavikplugin/icon_button_wavesaw",
    "tavikplugin/icon_button_wavesquare",
    "tavikplugin/icon_button_waveranda",
    "tavikplugin/icon_button_waverandb",
    "tavikplugin/icon_button_mixer",
    "tavikplugin/icon_button_channel",
    "tavikplugin/icon_button_sends",
    "tavikplugin/icon_button_plugins",
};
constexpr int ICON_COUNT = int(sizeof IconNames / sizeof IconNames[0]);
static_assert(ICON_COUNT > ICON_TREE_COUNT, "the tree icons lead the table");

RESOURCE_ENTRY* Icons[ICON_COUNT] = {};
int Generation = 0; // counts loads and releases

} // namespace

int TavikPlugin_LoadIcons()
{
    int missing = 0;
    Generation++;
    for (int i = 0; i < ICON_COUNT; i++) {
        if (Icons[i]) continue;
        RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, IconNames[i]);
        if (!entry || !entry->data) {
            if (entry) Resource_Release(&Resource_Manager, entry);
            Mac_Log("Tavik: missing image \"%s\"\n", IconNames[i]);
            missing++;
            continue;
        }
        Icons[i] = entry;
    }
    return missing;
}

void TavikPlugin_ReleaseIcons()
{
    Generation++;
    for (RESOURCE_ENTRY*& entry : Icons) {
        if (entry) Resource_Release(&Resource_Manager, entry);
        entry = nullptr;
    }
}

RESOURCE_ENTRY* TavikPlugin_Icon(const char* name)
{
    if (!name) return nullptr;
    for (int i = 0; i < ICON_COUNT; i++)
        if (std::strcmp(IconNames[i], name) == 0) return Icons[i];
    return nullptr;
}

RESOURCE_ENTRY* Browser_Icon(BROWSER_ICON icon) { return Icons[icon]; }

BITMAP* Browser_Bitmap(BROWSER_ICON icon) { return Icons[icon] ? static_cast<BITMAP*>(Icons[icon]->data) : nullptr; }

const char* Browser_IconName(BROWSER_ICON icon) { return IconNames[icon]; }

int Browser_IconGeneration() { return Generation; }
