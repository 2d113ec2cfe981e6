// The engine's host window: its message procedure reads and writes the
// project-level elements (PROJECT, OSC, the root object's records) and takes
// the device commands RESET, DOWNLOAD and SYNCHRO; its redraw fills around the
// layout and shows the logo while the project is empty.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct ENGINE;
struct WINDOW;

long Engine_HostMessage(WINDOW* window, int message, long a, long b, long c);
int Engine_HostRedraw(WINDOW* window, int width, int height);
// 0 when allowResize is not 1, else 1.
int Engine_ResizeHost(ENGINE* engine, i32 width, i32 height, i32 stretch);
void Engine_CenterContent(WINDOW* window, i32 width, i32 height);

// The file header PROJECT element, with its line break.
void Engine_WriteProjectHeader(ENGINE* engine, string* out);
// The PROJECT element of a download (title, version 5800, ...), with its line break.
void Engine_WriteDownloadHeader(ENGINE* engine, string* out);
// The eight OSC elements, no line break between them.
void Engine_WriteOscTargets(ENGINE* engine, string* out);
// The root variables, MIDI outputs, scripts and the project resources.
void Engine_WriteProjectBody(ENGINE* engine, string* out);
// The whole DOWNLOAD text: "<RESET/>", the header, the windows, the body.
void Engine_WriteDownload(ENGINE* engine, string* out);
