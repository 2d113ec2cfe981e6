// X's own record of the pointer. On X the screen place of every press,
// release and motion is the one X recorded with it (root x, y): SDL's mouse
// events carry the last place SDL knew of, clamped into a window, and SDL
// drops a motion outside the window it went to. SDL passes each X record on
// (as SDL_SYSWMEVENT) just before its own events for it.
#pragma once

#include <SDL2/SDL_events.h>

#include "foundation/base.h"

enum : int {
    SDL2X_NONE = 0,
    SDL2X_PRESS,
    SDL2X_RELEASE,
    SDL2X_MOTION, // a motion, or the pointer crossing into or out of a window
};

struct SDL2_XPOINTER {
    int kind;             // SDL2X_*
    int button;           // presses and releases: X's button number
    int x, y;             // in the X window the record went to
    int rootX, rootY;     // on the screen
    bool lastUp;          // a release that leaves none of buttons 1-3 held
    u32 time;             // X's time of it, in milliseconds
    unsigned long window; // the X window it went to
};

// True when the event is X's record of the pointer; fills *record.
bool Sdl2X_PointerRecord(const SDL_Event& event, SDL2_XPOINTER* record);
// True while SDL runs on X: the pointer's places come from X's records.
bool Sdl2X_Active();
// Grabs the pointer for the window (null lets it go). Events over the
// program's other windows still go to them; elsewhere they go to this one.
void Sdl2X_GrabPointer(SDL_Window* window);
// Forgets a grab of the window that goes (X ends it by itself); null forgets
// any (SDL stops).
void Sdl2X_ForgetGrab(SDL_Window* window);
