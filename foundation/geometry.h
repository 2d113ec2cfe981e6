// The colour word and the integer rectangle: records that the host layer, the
// drawing driver and the window system all pass around.
#pragma once

#include "foundation/base.h"

// Colour word: 7-bit channels (blue 0-7, green 8-15, red 16-23; 128-255 draw
// as 127), alpha 0..63 in bits 24-29, blend mode in bits 30-31 (0 opaque,
// bit 30 normal blending, bit 31 alone additive).
typedef u32 COLOR;

enum : u32 {
    COLOR_ALPHA_MASK = 0x3F000000u,
    COLOR_BLEND_MASK = 0xC0000000u,
    COLOR_BLEND_NORMAL = 0x40000000u,
    COLOR_BLEND_ADD = 0x80000000u,
};

// A rectangle in integer units: position and size.
struct GFXRECT {
    i32 x;
    i32 y;
    i32 width;
    i32 height;
};

// A window's layout request; the window system computes its rect from it
// against the parent's client area, and the host fills one for the main window.
struct WINDOWLAYOUT {
    i32 x;
    i32 y;
    i32 width;
    i32 height;
    i32 minWidth;
    i32 minHeight;
    i32 maxWidth; // INT_MAX when unbounded
    i32 maxHeight;
    u32 flags;
    i32 marginLeft;
    i32 marginTop;
    i32 marginRight;
    i32 marginBottom;
    i32 offsetX; // added to the final position only
    i32 offsetY;
};

static_assert(sizeof(WINDOWLAYOUT) == 15 * 4);
