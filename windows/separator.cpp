// The separator line.
#include "windows/separator.h"

// Keeps the separator out of focus and paints one line or a band of lines across the middle of the
// client area, shortened by the inset at both ends.
void Separator::OnCreate() { Window_SetNoFocus(this); }

int Separator::OnPaint(int width, int height)
{
    if (!Gfx_Driver.DrawLine) return 1;
    WINDOWRECT r;
    Window_GetClientRect(this, &r);
    for (i32 i = 0; i < thickness; i++) {
        if (vertical) {
            // Centres the band: with thickness 3 and width 10 the lines fall at offsets 4, 5 and 6
            // from the left edge.
            i32 x = r.x + r.width / 2 - (thickness >> 1) + i;
            Gfx_Driver.DrawLine(x, r.y + inset, x, r.y + r.height - inset, colour);
        } else {
            i32 y = r.y + r.height / 2 - (thickness >> 1) + i;
            Gfx_Driver.DrawLine(r.x + inset, y, r.x + r.width - inset, y, colour);
        }
    }
    return 1;
}
