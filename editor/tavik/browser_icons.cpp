// The plug-in's icons: every "tavikplugin/..." image acquired once and kept
// for the run, each on its own so that one missing file empties only its own
// slot. The editor core's three item images are kept too, for the sort rank.
#include <cstring>

#include "editor/tavik/browser_local.h"
#include "editor/tavik/icon_names.h"
#include "foundation/log.h"
#include "render/resources/resource_manager.h"

namespace {

// The tree's images come first, in the order of BROWSER_ICON: the plug-in's
// tree images, then the editor core's three item images; the rest of the
// plug-in's images follow.
constexpr int PLUGIN_TREE_ICONS = 16;
const char* const EditorIcons[] = {"editor/container_open", "editor/container_close", "editor/editor_object"};
constexpr int EDITOR_ICONS = int(sizeof EditorIcons / sizeof EditorIcons[0]);

const char* IconName(int i)
{
    if (i < PLUGIN_TREE_ICONS) return TavikPlugin_IconNames[i];
    if (i < PLUGIN_TREE_ICONS + EDITOR_ICONS) return EditorIcons[i - PLUGIN_TREE_ICONS];
    return TavikPlugin_IconNames[i - EDITOR_ICONS];
}

constexpr int ICON_COUNT = TAVIK_ICON_COUNT + EDITOR_ICONS;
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
        RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, IconName(i));
        if (!entry || !entry->data) {
            if (entry) Resource_Release(&Resource_Manager, entry);
            Mac_Log("Tavik: missing image \"%s\"\n", IconName(i));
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
        if (std::strcmp(IconName(i), name) == 0) return Icons[i];
    return nullptr;
}

RESOURCE_ENTRY* Browser_Icon(BROWSER_ICON icon) { return Icons[icon]; }

BITMAP* Browser_Bitmap(BROWSER_ICON icon) { return Icons[icon] ? static_cast<BITMAP*>(Icons[icon]->data) : nullptr; }

const char* Browser_IconName(BROWSER_ICON icon) { return IconName(icon); }

int Browser_IconGeneration() { return Generation; }
