// tavik-gallery: the toolkit's controls in top-level frames on a real display,
// for looking at them and for the end-to-end tests that drive it under Xvfb.
// Every notification a gallery window hears is printed as one line
// "CLASS id MESSAGE b c"; the outcome of a modal run (an alert, a drag) as
// "ALERT id RESULT value 0" or "DRAG id RESULT value 0". At start it prints
// "PLACE name x y width height" (screen pixels) for each control a test
// aims at, then "READY".
#pragma once

#include "foundation/base.h"

struct WINDOW;

// Makes the two top-level frames; the first one, whose first frame --shot
// writes. Null when a frame could not be made.
WINDOW* Gallery_Build();
// Prints one line and flushes it.
void Gallery_Print(const char* className, long id, const char* message, long b, long c);
