/*
 * Builds the three preset Font values, each at the caller's size with a fixed family, weight and
 * flags.
 */
#include "render/text/font.h"

namespace zv {

Font Font::defaultFont(u32 size) { return {"Tahoma", size, 400, 0}; }

Font Font::monospaceFont(u32 size) { return {"Menlo-Regular", size, 400, FONT_FLAG_MONOSPACE}; }

Font Font::boldFont(u32 size) { return {"Tahoma-Bold", size, 700, 0}; }

} // namespace zv
