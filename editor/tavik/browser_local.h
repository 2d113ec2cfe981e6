// What the project browser's files share: the tree icons by slot.
#pragma once

#include "editor/tavik/project_browser.h"

enum BROWSER_ICON : int {
    ICON_ALIAS,
    ICON_PARAM,
    ICON_PARAM_SEND,
    ICON_INTERNAL_VARIABLE,
    ICON_VARIABLE,
    ICON_VARIABLE_BAD,
    ICON_VARIABLE_SEND,
    ICON_FUNCTION,
    ICON_FUNCTION_BAD,
    ICON_MIDI,
    ICON_MIDI_BAD,
    ICON_GLOBAL_CLOSE,
    ICON_GLOBAL_OPEN,
    ICON_INTERNAL,
    ICON_INTERNAL_CLOSE,
    ICON_INTERNAL_OPEN,
    ICON_CONTAINER_OPEN,
    ICON_CONTAINER_CLOSE,
    ICON_OBJECT,
    ICON_TREE_COUNT,
};

// The kept entry or bitmap of a slot (null when its image is missing).
RESOURCE_ENTRY* Browser_Icon(BROWSER_ICON icon);
BITMAP* Browser_Bitmap(BROWSER_ICON icon);
const char* Browser_IconName(BROWSER_ICON icon);
// Changes whenever the icons are loaded or released.
int Browser_IconGeneration();
