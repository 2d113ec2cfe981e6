// The scroll bars every window may show, handled for it by its procedure.
#pragma once

struct WINDOW;

// Loads the scroll-bar skin images.
void ScrollBar_LoadSkins();
// Non-zero when the window's scroll bars handled the message.
long ScrollBar_HandleMessage(WINDOW* window, int message, long a, long b, long c);
