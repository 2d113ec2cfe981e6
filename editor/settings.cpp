// The settings window (early form: the surface only).
#include "editor/settings.h"

#include "windows/window.h"

static i32 Settings_Page = SETTINGS_PAGE_EDITOR;

i32 Settings_RememberedPage() { return Settings_Page; }
void Settings_SetRememberedPage(i32 id) { Settings_Page = id; }
long Setup_Message(WINDOW* frame, int message, long a, long b, long c)
{
    return Window_CallClassMessage(frame, message, a, b, c);
}
long EditorSetup_Message(WINDOW* page, int message, long a, long b, long c)
{
    return Window_CallClassMessage(page, message, a, b, c);
}
