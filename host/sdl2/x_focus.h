// Windows shown on top without taking the keyboard: a question that a peer
// raises while the user types into another program's window must not get
// what they type.
#pragma once

#include <SDL2/SDL_video.h>

// Shows the window raised and leaves the keyboard with the window that has
// it: on X the window manager is told not to focus it when mapping
// (_NET_WM_USER_TIME 0), and where no window manager runs, the focus SDL
// gives each window it shows goes back to where it was.
void Sdl2X_ShowWithoutFocus(SDL_Window* window);
// Raises a shown window without asking for the focus.
void Sdl2X_RaiseWithoutFocus(SDL_Window* window);
// The user clicked into such a window (at X's time of the release): it
// takes the keyboard, as a window manager would give it; where none runs,
// nobody else does.
void Sdl2X_FocusOnClick(SDL_Window* window, unsigned long time);
