// Moving and sizing OS windows by the pointer. X without a window manager
// moves and sizes nothing by itself, and window managers differ in what they
// offer a borderless window, so the host follows the pointer on the screen
// itself: a left press on the main window's border sizes it from that edge
// or corner (host/window_frame.h), and a move that the window system asks for
// while the button pressed in a window is held (a drag of its title) moves
// that window from where the press was. At the release the main window is
// kept on screen and its frame saved.
#pragma once

#include <SDL2/SDL_events.h>

struct OSWindow;

// Offered every SDL event before it is mapped: true when the event belongs to
// a sizing of the main window and the window system is not to see it.
bool Sdl2Frame_Event(const SDL_Event& event);
// Mac_BeginOSWindowDrag: true when the window now follows the pointer (or
// already did).
bool Sdl2Frame_BeginMove(OSWindow* window);
// True while a window follows the pointer (moved or sized by it).
bool Sdl2Frame_Dragging();
// Brings a dragged window under the pointer when no event told of the last
// step: X gives a motion's place in the window as it was then, so a step made
// after the window caught up with the one before has that one's place, and
// SDL passes it on as no move.
void Sdl2Frame_Follow();
// True while the window is being sized by its border.
bool Sdl2Frame_Sizing(const OSWindow* window);
// Forgets the press and any drag (the window goes, SDL stops).
void Sdl2Frame_Forget(const OSWindow* window);
