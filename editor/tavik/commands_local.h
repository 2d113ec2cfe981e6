// What the command files share: each command is one function, and the small
// helpers the dialogs use.
#pragma once

#include "foundation/str.h"
#include "windows/window.h"

struct ENGINE;
struct ProjectResource;

// The runtime on the design window (the program-wide one when it has none).
ENGINE* TavikCommand_Engine();
// A typed name: leading blanks, tabs and commas skipped, trailing blanks removed.
void TavikCommand_CleanName(string* out, const char* text);
// The first selected window, or null.
WINDOW* TavikCommand_FirstSelected();
// Selects the item in the project tree (nothing for null).
void TavikCommand_SelectTreeItem(void* item);
// Gives the design window the keyboard focus.
void TavikCommand_FocusDesign();
// Runs a modal name dialog over the main window: one text field (id 10)
// holding the initial text, OK (1), "Load..." ('load') when asked, Cancel (2).
// Afterwards the focus is where it was before. Returns the modal result.
int TavikCommand_RunNameDialog(const char* title, const char* initial, i32 maxLength, WINDOW_MESSAGEPROC proc,
                               bool loadButton = false);
// Runs a frame under the main window modally and destroys it. -1, with the
// last error shown, when the frame cannot be made; else the modal result.
int TavikCommand_RunFrame(const char* title, WINDOW_MESSAGEPROC proc, i32 width, i32 height, bool centred);
// Commits EditRedoText (and EditUndoText when given) in load mode "paste".
void TavikCommand_Commit(const char* label, bool withUndo);

// Tabs and aliases.
void TavikCommand_AddTab();
void TavikCommand_CreateAlias();
void TavikCommand_MakeTabbed();
void TavikCommand_Untab();

// The device, the windows and the resources.
void TavikCommand_Connect();
void TavikCommand_Synchro();
void TavikCommand_MidiMap();
void TavikCommand_Help();
// The modal "Help" frame with the text (null: "No Help").
void TavikCommand_ShowHelp(const char* text);
void TavikCommand_ReloadResources();
void TavikCommand_EditResource();

// The mapping selection's resource and the MIDI panel.
void TavikCommand_ClearResourceSelection();
ProjectResource* TavikCommand_SelectedResource();
void TavikCommand_ShowMidiPanel();
