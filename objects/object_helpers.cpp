// Helpers shared by the object classes.
#include "foundation/numeric.h"
#include "objects/object_helpers.h"

float Object_ElementParam(const float* values, u32 count, u32 i)
{
    if (!values || count == 0) return 0.0f;
    return values[i % count];
}

i32 Object_LightLevel(float light) { return Mac_TruncToI32(Mac_ClampF(light * 64.0f, -128.0f, 127.0f)); }

int Object_FitImage(i32 iw, i32 ih, i32 x, i32 y, i32 cw, i32 ch, GFXRECT* out)
{
    if (iw <= 0 || ih <= 0 || cw <= 0 || ch <= 0) return 0;
    // 64-bit products: logical sizes up to 65535 times cell sizes overflow 32 bits.
    i64 tall = i64(ih) * cw;
    i64 wide = i64(iw) * ch;
    if (tall / wide >= 1) {
        i32 w = i32(wide / ih);
        if (w == 0) return 0;
        *out = {x + (cw - w) / 2, y, w, ch};
    } else {
        i32 h = i32(tall / iw);
        if (h == 0) return 0;
        *out = {x, y + (ch - h) / 2, cw, h};
    }
    return 1;
}
