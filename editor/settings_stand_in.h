// The "Settings" frame's procedure until the settings pages exist: an empty
// titled frame over the main window that closes on Escape or its close icon.
#pragma once

struct WINDOW;

long SettingsStandIn_Message(WINDOW* frame, int message, long a, long b, long c);
