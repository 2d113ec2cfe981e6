// The program's bundle of resources: the folder TAVIK_RESOURCES names, else a
// resources/ folder beside the program or one folder above it (found through
// /proc/self/exe; a build keeps its bundle in <build>/resources, beside
// <build>/apps), else the source tree's. Each program adds the shared fonts,
// the toolkit's skin ("Toolkit") and its own folder ("Editor", "Daemon") as
// resource sources.
#pragma once

#include "foundation/str.h"

// The bundle folder; false when none exists.
bool App_GetBundleFolder(string* out);
// Turns watching on when asked, then adds <bundle>/Fonts, <bundle>/Toolkit and
// <bundle>/<program> (the program's own folder in front). The number of
// folders added.
int App_AddBundleSources(const char* program, bool watch);
