// The cursor shapes: SDL's system cursors, the open hand, which SDL lacks,
// from a small image, and the busy cursor.
#include <SDL2/SDL.h>

#include <cstring>

#include "host/sdl2/sdl2_local.h"

// Slots 0-6 hold SDL system cursors, slot 7 the open hand and CURSOR_SHAPE_BUSY the wait cursor;
// s_shown is the slot last handed to SDL_SetCursor, or -1 when none is current.
static SDL_Cursor* s_cursors[CURSOR_SHAPE_BUSY + 1];
static int s_shown = -1;
static int s_asked = -1;    // the window system's shape
static int s_override = -1; // the host's own while the pointer is on a window's border

// 16 x 16, hot spot (8, 8): '#' outline, '.' fill.
static const char* const HAND[16] = {
    "       ##       ", "   ## #..###    ", "  #..##..#..#   ", "  #..##..#..# # ",
    "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
    "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #.......#   ", "     #......#   ", "     #......#   ",
};

// The open hand's two images, from the outline above.
static void HandImages(u8* image16, u8* image32)
{
    // Each character of the 16x16 outline becomes a 2x2 block of the 32x32 image, and the even
    // pixels of that image fill the 16x16 one. Bytes run A, R, G, B: a space is transparent, '#'
    // opaque black and '.' opaque white.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            char c = HAND[y / 2][x / 2];
            u8 v = c == '#' ? 0x00 : 0xFF;
            u8 px[4] = {u8(c == ' ' ? 0 : 0xFF), v, v, v};
            std::memcpy(image32 + (y * 32 + x) * 4, px, 4);
            if (!(x & 1) && !(y & 1)) std::memcpy(image16 + ((y / 2) * 16 + x / 2) * 4, px, 4);
        }
}

bool Mac_MakeCursor(int slot, const u8* image16, const u8* image32)
{
    // Only slots 0-7 can be made here, so the busy cursor cannot be replaced through this call.
    if (slot < 0 || slot > 7 || !image16) return false;
    // The scale is the pointer window's drawable width over its window width: an 800-wide window
    // with a 1600-wide drawable gives 2, which picks the 32x32 image; without a window under the
    // pointer it stays 1.
    float scale = 1.0f;
    SDL_Window* focus = SDL_GetMouseFocus();
    if (focus) {
        int w = 0, dw = 0, h = 0;
        SDL_GetWindowSize(focus, &w, &h);
        SDL_GL_GetDrawableSize(focus, &dw, &h);
        if (w > 0) scale = float(dw) / float(w);
    }
    bool large = image32 && scale > 1.0f;
    int size = large ? 32 : 16;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<u8*>(large ? image32 : image16), size, size, 32,
                                                        size * 4, SDL_PIXELFORMAT_ARGB32);
    if (!s) return false;
    // The hot spot is the image's centre, (8, 8) or (16, 16), matching the outline's stated hot
    // spot at either size.
    SDL_Cursor* c = SDL_CreateColorCursor(s, size / 2, size / 2);
    SDL_FreeSurface(s);
    if (!c) return false;
    if (s_cursors[slot]) SDL_FreeCursor(s_cursors[slot]);
    s_cursors[slot] = c;
    // Forgetting the shown slot makes the next Show of it call SDL_SetCursor again, so the new
    // cursor replaces the freed one on screen.
    if (s_shown == slot) s_shown = -1;
    return true;
}

void Mac_InitCursors()
{
    static const SDL_SystemCursor system[7] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW,
    };
    // Filled slots are kept, so a repeated call only fills slots that are still empty.
    for (int i = 0; i < 7; i++)
        if (!s_cursors[i]) s_cursors[i] = SDL_CreateSystemCursor(system[i]);
    if (!s_cursors[7]) {
        static u8 hand16[16 * 16 * 4], hand32[32 * 32 * 4];
        HandImages(hand16, hand32);
        Mac_MakeCursor(7, hand16, hand32);
    }
    if (!s_cursors[CURSOR_SHAPE_BUSY]) s_cursors[CURSOR_SHAPE_BUSY] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    s_shown = s_override = -1;
    // The arrow, shape 0, becomes both the asked shape and the one shown.
    Sdl2_SetCursorShape(0);
}

void Sdl2_FreeCursors()
{
    for (SDL_Cursor*& c : s_cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    s_shown = s_asked = s_override = -1;
}

static void Show(int shape)
{
    // An empty slot changes nothing, and the index shown stays.
    if (shape < 0 || shape > CURSOR_SHAPE_BUSY || shape == s_shown || !s_cursors[shape]) return;
    SDL_SetCursor(s_cursors[shape]);
    s_shown = shape;
}

void Sdl2_SetCursorShape(int shape)
{
    // A shape out of range or with an empty slot leaves the asked shape unchanged; while an
    // override holds, the asked shape is only recorded and appears once the override ends.
    if (shape < 0 || shape > CURSOR_SHAPE_BUSY || !s_cursors[shape]) return;
    s_asked = shape;
    if (s_override < 0) Show(shape);
}

void Sdl2_OverrideCursor(int shape)
{
    if (shape == s_override) return;
    // Any shape outside 0-7, such as -1 or the busy slot, ends the override, and the window
    // system's asked shape is shown again.
    s_override = shape >= 0 && shape <= 7 ? shape : -1;
    Show(s_override >= 0 ? s_override : s_asked);
}
