// The product plug-in's pages of the settings window: "Tavik" (automatic MIDI
// mapping, local address, the connected device, skin, import and drawing
// switches) and "OSC" (the project's eight OSC targets, committed as one
// edit when the window closes and a target changed).
#pragma once

#include "foundation/base.h"

struct WINDOW;

// Page ids in the settings dock.
constexpr i32 SETTINGS_PAGE_TAVIK = i32(FOURCC("tavi"));
constexpr i32 SETTINGS_PAGE_OSC = i32(FOURCC("osc "));

// The editor's own IPv4 address ("Local IP"): the first network interface's
// until one is chosen on the "Tavik" page.
u32 TavikSetup_LocalIp();
void TavikSetup_SetLocalIp(u32 ip);

// The plug-in's OnSetup: both pages as children of the dock.
void TavikPlugin_CreateSettingsPages(WINDOW* dock);

long TavikSetup_Message(WINDOW* page, int message, long a, long b, long c);
long OscSetup_Message(WINDOW* page, int message, long a, long b, long c);

// Longest text the OSC page's host-name fields take (the runtime keeps 63).
constexpr i32 OSC_HOST_FIELD_BYTES = 63;
// What an OSC address field holds: a strict dotted quad (four decimal parts
// 0..255; the empty text is 0.0.0.0), a host name (letters, digits, '-' and
// '.', at most 63, not only digits and dots), or 0 for anything else. *ip
// gets the address (0 for a host name).
enum : int { OSC_FIELD_ADDRESS = 1, OSC_FIELD_HOST = 2 };
int OscSetup_ParseAddress(const char* text, u32* ip);
// 1 when a port field's text is 1 to 5 digits of a value 0..65535.
int OscSetup_ParsePort(const char* text, u32* port);
