// The text colour of a row drawn on a light ground (a combo's drop-down, a
// list's rows). A colour chosen for a control's own caption may be meant for a
// dark ground (the toolbar's combos are light grey); on a light row it would
// look like a disabled item, so it gives way to black there.
#pragma once

#include "render/gfx.h"

// text when it is clearly darker than ground, else 0 (black).
COLOR RowText_Readable(COLOR text, COLOR ground);
