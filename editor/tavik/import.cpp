// Importing PNG files as project resources.
#include "editor/tavik/import.h"

#include "editor/tavik/plugin.h"

int TavikPlugin_ImportResources(TavikPlugin*, const dstring*, int) { return 0; }

int TavikPlugin_ImportDialog(TavikPlugin*) { return 0; }
