// The settings window: a modal frame whose dock holds the editor's page and
// the pages every plug-in adds. Pages apply their pending values when the
// window closes; the page shown last is shown first next time.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// Page id of the editor's own page.
constexpr i32 SETTINGS_PAGE_EDITOR = 0;

long Setup_Message(WINDOW* frame, int message, long a, long b, long c);
long EditorSetup_Message(WINDOW* page, int message, long a, long b, long c);

// The page id that was visible when the window last closed (0 at start).
i32 Settings_RememberedPage();
void Settings_SetRememberedPage(i32 id);
