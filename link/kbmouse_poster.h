// The event poster of virtual keyboard/mouse ports: event records written to
// such a port are turned into real keyboard and mouse events by the host's
// input poster. A write only queues its bytes (at most 16 KiB waiting; more
// is dropped), so the writer never waits for pauses or the X server; a
// thread of the poster's own plays the queue out.
#pragma once

#include "foundation/base.h"

constexpr u32 KBMOUSE_POSTER_QUEUE = 16384;

// The port callback of virtual ports: queues the bytes as one write.
void KbMouse_PostEvents(void* port, void* context, const u8* bytes, u32 count, u64 time, void* created);
// The keysym for a key code of type 5: the printable codes 0x20-0x7E as
// themselves, then Shift, Command (Control), Alt, Return, Back, Tab, Escape,
// Previous, Next, End, Begin, the arrows, Insert, Delete and F1-F12. False for
// any other code: it posts nothing.
bool KbMouse_MapKeyCode(u32 code, u32* keysym);

// Opens the input poster and starts the thread; false with the last error
// "Keyboard and mouse posting needs an X display" when there is none.
bool KbMouse_StartPoster();
// Drops what waits, stops the thread and closes the poster.
void KbMouse_StopPoster();
// Drops what waits (its binding or peer went).
void KbMouse_ClearQueue();
// Waits until the queue is played out (tests).
void KbMouse_DrainQueue();
