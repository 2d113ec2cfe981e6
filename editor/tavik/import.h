// Importing PNG files as project resources: one "Import resource(s)" edit
// that pastes a RESOURCE element per file.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

class TavikPlugin;

// Imports the files as resources named after them (no folder, no extension),
// with the plug-in's import-as-Retina scale. A file that cannot be opened, is
// empty, is not a PNG or does not fit in the room left in the runtime's
// budget is skipped without being read whole; one "Error" alert names the
// skipped files. 1 when resources were imported, else 0.
int TavikPlugin_ImportResources(TavikPlugin* plugin, const dstring* files, int count);

// A file's bytes when it holds a whole PNG picture of at most room bytes: a
// Sys_Malloc block the caller frees. Otherwise null, with the reason in the
// last-error text; a file larger than room is not read at all.
u8* TavikPlugin_ReadPng(const char* path, u64 room, u32* size);

// 'reso' and the "Load..." button of "Create Resource": the open-files panel
// "Select PNG" for ".png" files, then the import. 1 when something was imported.
int TavikPlugin_ImportDialog(TavikPlugin* plugin);
