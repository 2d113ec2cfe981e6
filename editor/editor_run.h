// The editor's start-up, main loop and shutdown.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// The editor's main: preferences, resources, the main frame and its panels,
// the plug-ins, the launch document, the main loop, then the state saved and
// everything torn down. 0 after a normal quit; 1 with a line on standard
// error when the start failed (start check, main frame, a plug-in's start).
int Editor_Run(int argc, char** argv);
// The top-level "Tavik Editor" frame at the initial frame (the saved one, by
// default the display's work area less a margin), never smaller than
// EDITOR_MIN_WIDTH x EDITOR_MIN_HEIGHT (cut to the work area); it becomes the
// document's main window. Null when it cannot be made.
constexpr int EDITOR_MIN_WIDTH = 640, EDITOR_MIN_HEIGHT = 400;
WINDOW* Editor_CreateMainFrame();
// Loads the editor's bitmaps; each missing one is logged and skipped. The
// number loaded.
int Editor_LoadBitmaps();
void Editor_ReleaseBitmaps();
// Until quit: one main-loop step, then the idle hook with the main window.
void Editor_RunLoop(WINDOW* main);
// Set by the settings when the user asked to reset the preferences; the
// shutdown then removes every key.
extern u8 Editor_ResetPreferencesAsked;
// "EditorFlags": bit 0 turns the tooltip hints on.
extern u32 Editor_Flags;
// The colour picker's custom colours from "numColors" and "colors" (1 to 16
// of them; anything else gives the four defaults), and back.
void Editor_ReadCustomColors();
void Editor_WriteCustomColors();
