#include "controls/row_text.h"

namespace {

// Half a channel unit (128) between text and ground reads as enabled text.
constexpr i32 kMinContrast = 64;

i32 Luma(COLOR c) { return i32(Gfx_GreyColor(c) & 0xFF); }

} // namespace

COLOR RowText_Readable(COLOR text, COLOR ground) { return Luma(ground) - Luma(text) >= kMinContrast ? text : 0; }
