// Reading the X clipboard (the CLIPBOARD selection) whole, on the display
// connection SDL uses: the owner is asked for UTF-8 text, and a large text
// comes in pieces by the incremental transfer (INCR) that SDL's own reader
// leaves unanswered, which keeps the owner waiting for good.
#pragma once

#include <string>

struct _XDisplay;

enum X11SELECTION_RESULT {
    X11SELECTION_TEXT,   // the whole text is in the out string
    X11SELECTION_NONE,   // no owner, or it has no text to give
    X11SELECTION_FAILED, // the owner did not answer in time, or the text is too large; why says which
};

// How long the owner may take over each answer, and the most the reader takes.
constexpr int X11SELECTION_STEP_MS = 1000;
constexpr size_t X11SELECTION_MAX_BYTES = size_t(64) << 20;

// The window that owns the clipboard now, 0 for none.
unsigned long X11Selection_Owner(_XDisplay* display);
// Asks the clipboard's owner for its text and reads all of it. Only the
// events of a window of its own are taken from the connection; the others
// stay queued for SDL. A transfer given up is ended by destroying that
// window, so that the owner is not left waiting.
X11SELECTION_RESULT X11Selection_ReadClipboard(_XDisplay* display, std::string* text, std::string* why);
