// Displays from SDL. SDL has no stable display identifier, so the name and
// the bounds stand for one.
#include <SDL2/SDL.h>

#include <cstdio>

#include "host/sdl2/sdl2_local.h"

static int Count()
{
    int n = SDL_GetNumVideoDisplays();
    return n > 0 ? n : 0;
}

static bool Get(int index, HOSTDISPLAY* out)
{
    SDL_Rect bounds, usable;
    if (index < 0 || index >= Count() || SDL_GetDisplayBounds(index, &bounds) != 0) return false;
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = bounds;
    out->id = u32(index) + 1;
    const char* name = SDL_GetDisplayName(index);
    snprintf(out->uuid, sizeof out->uuid, "%s %d,%d %dx%d", name ? name : "display", bounds.x, bounds.y, bounds.w,
             bounds.h);
    out->x = bounds.x;
    out->y = bounds.y;
    out->width = bounds.w;
    out->height = bounds.h;
    out->visibleX = usable.x;
    out->visibleY = usable.y;
    out->visibleWidth = usable.w;
    out->visibleHeight = usable.h;
    out->nativeWidth = out->nativeHeight = 0;
    int modes = SDL_GetNumDisplayModes(index);
    for (int m = 0; m < modes; m++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(index, m, &mode) != 0) continue;
        if (u64(mode.w) * u64(mode.h) > u64(out->nativeWidth) * out->nativeHeight) {
            out->nativeWidth = u32(mode.w);
            out->nativeHeight = u32(mode.h);
        }
    }
    // The backing scale is a window's (drawable / window size); a display
    // without a window on it reads 1.
    out->scale = 1.0f;
    out->main = index == 0;
    return true;
}

const HOSTDISPLAY_BACKEND Sdl2_Displays = {Count, Get};
