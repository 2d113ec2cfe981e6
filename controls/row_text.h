// The text colour of a row drawn on a light ground (a combo's drop-down, a
// list's rows). A colour chosen for a control's own caption may be meant for a
// dark ground (the toolbar's combos are light grey); on a light row it would
// look like a disabled item, so it gives way to black there. A part of a row
// marked dimmed (a device that is absent) is drawn nearer the ground, but
// never so near that it stops being read as text.
#pragma once

#include "render/gfx.h"

// text when it is clearly darker than ground, else 0 (black).
COLOR RowText_Readable(COLOR text, COLOR ground);
// The colour of a dimmed part: text moved toward ground as far as keeps a
// contrast of 5:1 (relative luminance) against it, at most halfway; text
// itself when it has no such room.
COLOR RowText_Dimmed(COLOR text, COLOR ground);
