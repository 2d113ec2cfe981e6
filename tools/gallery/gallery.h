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

// Makes the top-level frames (the list holding `rows` rows); the first one
// (Controls I), and the Controls II frame in *second. Null when a frame could
// not be made.
WINDOW* Gallery_Build(int rows, WINDOW** second);
// The frame of Controls II: a list, a tree, a table view, a combo box, a
// colour picker and a swatch; and the second tree's frame. Null when a frame
// could not be made.
WINDOW* Gallery_BuildControlsII(int rows);
// The frame of the main dock (the editor's default arrangement, or the layout
// read from layoutPath when given and readable) and a floating dock. Null
// when a window could not be made.
WINDOW* Gallery_BuildDocks(const char* layoutPath);
// Writes the main dock's layout to the --layout file, when one was given.
void Gallery_SaveDocks();
// The Text frame: text fields, a text area, a code editor and EDIT. Null
// when it could not be made.
WINDOW* Gallery_BuildText();
// The class name of the parent's descendant with that id ("WINDOW" when none).
const char* Gallery_ClassOf(WINDOW* parent, long id);
// Prints "PLACE name x y width height" with the window's screen rectangle.
void Gallery_Place(const char* name, WINDOW* window);
// Prints one line and flushes it.
void Gallery_Print(const char* className, long id, const char* message, long b, long c);
