// Turning SDL's input events into window-system messages.
#pragma once

#include <SDL2/SDL_events.h>

#include <string>
#include <vector>

#include "foundation/base.h"
#include "foundation/geometry.h"

// One message for the window system; path and rect stay alive with the
// record for messages that point at them.
struct SDL2_MESSAGE {
    int code;
    long p1;
    long p2;
    std::string path; // MSG_DOCUMENT_DROP: p1 points at it, p2 is its length
    GFXRECT rect;     // MSG_OSWINDOW_MESSAGE 1: p2 points at it
    bool pointsAtPath;
    bool pointsAtRect;
};

// The modifiers last reported, in the order they are compared.
struct SDL2_INPUT {
    bool alt;
    bool shift;
    bool command; // the Ctrl key
};

// Where a window lies on the screen: false when the id is unknown.
typedef bool (*SDL2_WINDOWPOSITION)(u32 windowId, int* x, int* y);

// A place on the screen.
struct SDL2_POINT {
    int x, y;
};

// Appends the messages of one input event (mouse, wheel, keys, text, drops,
// quit) to out. Window events are the pump's. A mouse button or wheel event
// is placed at `screen` when given (X's own record of it), otherwise at its
// window's position plus its place in the window.
void Sdl2_MapEvent(const SDL_Event& event, SDL2_INPUT* input, SDL2_WINDOWPOSITION position,
                   std::vector<SDL2_MESSAGE>* out, const SDL2_POINT* screen = nullptr);
// The host key code of an SDL key for MSG_KEYDOWN/MSG_KEYUP: printable
// characters (letters upper-cased), 13, 257-267; 0 for keys that send none.
int Sdl2_KeyCode(SDL_Keycode key);
