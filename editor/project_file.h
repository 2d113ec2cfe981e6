// Project files (".vdml"): reading a whole text file, New, Open, Save and
// Save As, and the confirmation that protects unsaved work.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

// The whole file as a new text the caller deletes, or null with the last
// error set. Only regular files are opened (without blocking); 2^31 bytes or
// more are refused.
dstring* Editor_ReadTextFile(const char* path);
// The project text as Save writes it into out (replacing what it holds); 0
// when a window went during the write or the text could not grow.
int Editor_WriteProjectText(string* out);
// Writes the text so that the path holds the old or the whole new content;
// follows a symbolic link to its target and keeps the permission bits. 0 with
// "The file '%s' could not be saved: " and the reason in the last error.
int Editor_WriteTextFile(const char* path, const string* text);
// Refuses (with the file and the reason in an alert) a file that is not a
// project, keeping the open one. A successful open or save removes what
// killed saves of that file left beside it.
int Editor_OpenProject(const char* path);
int Editor_SaveProject(int saveAs);
int Editor_NewProject();
// 1 to go on (saved or not modified or the user said No), 0 to stop.
int Editor_ConfirmDiscard();
// When the panel's choice had to be re-extended to another existing file,
// asks "'%s' already exists. Replace it?"; 1 to go on.
int Editor_ConfirmReplace(const char* chosen, const char* path);
