// The message filters of design windows with link records (the whole canvas
// surface is in editor/canvas.h); the record's life is tied to its window's.
#pragma once

#include "editor/canvas.h"

// What the filters do with MSG_DESTROY: the class first, then the record goes
// (also in live mode, where every other message bypasses the editing).
long Editor_FilterDestroy(WINDOW* window, int message, long a, long b, long c);
