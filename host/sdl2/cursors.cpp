// The eight cursor shapes: SDL's system cursors, and the open hand, which
// SDL lacks, from a small image.
#include <SDL2/SDL.h>

#include "host/sdl2/sdl2_local.h"

static SDL_Cursor* s_cursors[8];
static int s_shown = -1;

// 16 x 16, hot spot (8, 8): '#' outline, '.' fill.
static const char* const HAND[16] = {
    "       ##       ", "   ## #..###    ", "  #..##..#..#   ", "  #..##..#..# # ",
    "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
    "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #.......#   ", "     #......#   ", "     #......#   ",
};

static SDL_Cursor* OpenHand()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < 16; y++) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 16; x++) row[x] = HAND[y][x] == '#' ? 0xFF000000u : HAND[y][x] == '.' ? 0xFFFFFFFFu : 0;
    }
    SDL_Cursor* c = SDL_CreateColorCursor(s, 8, 8);
    SDL_FreeSurface(s);
    return c;
}

void Sdl2_InitCursors()
{
    static const SDL_SystemCursor system[7] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW,
    };
    for (int i = 0; i < 7; i++)
        if (!s_cursors[i]) s_cursors[i] = SDL_CreateSystemCursor(system[i]);
    if (!s_cursors[7]) s_cursors[7] = OpenHand();
    s_shown = -1;
    Sdl2_SetCursorShape(0);
}

void Sdl2_FreeCursors()
{
    for (SDL_Cursor*& c : s_cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    s_shown = -1;
}

void Sdl2_SetCursorShape(int shape)
{
    // An empty slot changes nothing, and the index shown stays.
    if (shape < 0 || shape > 7 || shape == s_shown || !s_cursors[shape]) return;
    SDL_SetCursor(s_cursors[shape]);
    s_shown = shape;
}
