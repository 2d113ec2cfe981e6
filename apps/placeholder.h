// The main frame shown until the editor's shell draws one of its own: a
// borderless top-level window sized by the saved or initial frame, painted
// through the drawing driver: one colour, the program's name and a line
// saying that its shell is not built yet. Closing it (the window's close,
// Ctrl+Q, SIGINT) saves its frame as "WindowV2" and quits.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

struct WINDOW;

// The frame's fill and text colours (COLOR words, channels 0..127).
constexpr COLOR PLACEHOLDER_FILL = 0x142E42;
constexpr COLOR PLACEHOLDER_TEXT = 0x7F7F7F;

// Wraps the application main so that the frame exists while it runs.
int Placeholder_Main(int argc, char** argv);
// The main the wrapper hands over to.
void Placeholder_SetAppMain(int (*appMain)(int argc, char** argv), const char* programName);
// Creates the frame window for the program ("Tavik Editor", "Tavik Daemon")
// at the initial frame; needs the window system. Null when it cannot be made.
WINDOW* Placeholder_CreateFrame(const char* programName);
// Where the frame's title is drawn, in the frame's coordinates.
GFXRECT Placeholder_TitleBox(int width, int height);
