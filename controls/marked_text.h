// Texts with marks, as the daemon's lists and trees carry them: each of
// 0x02 (plain), 0x03 (dimmed) and 0x04 (plain: a list cell's state "held but
// not open") starts a part in that look, and takes no room itself. A text
// that does not fit keeps its last part whole when it has more than one
// (the address after a device's name tells it from another of that name);
// the parts before it share what is left, the longest giving way first, and
// each part cut ends in "…".
#pragma once

#include "render/gfx.h"

struct MARKEDTEXT_BOX {
    i32 x, y, width, height;
    u32 align; // text-alignment bits 0xF0 of the window
};

// Draws text in the box with the font size, the plain parts in colour and
// the dimmed ones in RowText_Dimmed(colour, ground).
void MarkedText_Draw(const char* text, u32 fontSize, const MARKEDTEXT_BOX& box, COLOR colour, COLOR ground);
