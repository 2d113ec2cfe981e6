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

// The plug-in's OnSetup: both pages as children of the dock.
void TavikPlugin_CreateSettingsPages(WINDOW* dock);

long TavikSetup_Message(WINDOW* page, int message, long a, long b, long c);
long OscSetup_Message(WINDOW* page, int message, long a, long b, long c);

// Longest text the OSC page's host-name fields take (the runtime keeps 63).
constexpr i32 OSC_HOST_FIELD_BYTES = 63;
// 1 when a field's text is an OSC target address the page accepts: a strict
// dotted quad (four decimal parts 0..255) or a host name of letters, digits,
// '-' and '.'; the empty text is the address 0.0.0.0. *ip gets the address
// (0 for a host name).
int OscSetup_ParseAddress(const char* text, u32* ip);
// 1 when a port field's text is 1 to 5 digits of a value 0..65535.
int OscSetup_ParsePort(const char* text, u32* port);
