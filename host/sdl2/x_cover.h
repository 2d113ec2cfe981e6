// Whether another window lies over a part of one of ours on X.
#pragma once

#include <SDL2/SDL_video.h>

// Whether the rectangle (in the window's coordinates) may be out of the
// user's sight: the window is not viewable, or a viewable window stacked
// above its top-level window (under a window manager, its frame) overlaps
// the rectangle. False off X, where nothing is known.
bool Sdl2X_AreaCovered(SDL_Window* window, int x, int y, int width, int height);
