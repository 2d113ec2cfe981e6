// The plug-in's settings pages (early form: the surface only).
#include "editor/tavik/settings_pages.h"

#include "windows/window.h"

void TavikPlugin_CreateSettingsPages(WINDOW*) {}
long TavikSetup_Message(WINDOW* page, int message, long a, long b, long c)
{
    return Window_CallClassMessage(page, message, a, b, c);
}
long OscSetup_Message(WINDOW* page, int message, long a, long b, long c)
{
    return Window_CallClassMessage(page, message, a, b, c);
}
int OscSetup_ParseAddress(const char*, u32* ip)
{
    *ip = 0;
    return 0;
}
int OscSetup_ParsePort(const char*, u32* port)
{
    *port = 0;
    return 0;
}
