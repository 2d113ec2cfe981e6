// Keyboard and mouse event records played into the recording poster: any
// bytes, records cut anywhere, unknown types and coordinates at the ends of
// the int32 range. Every move stays on the screen. Shared by the fuzz target
// and the test that replays its saved corpus.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include "host/input_poster.h"
#include "link/kbmouse_poster.h"

namespace kbmouse_post_fuzz {

inline void Run(const u8* data, size_t size)
{
    InputPoster_Set(InputPoster_Recorder());
    INPUT_RECORDING& r = InputPoster_Recording();
    r.events.clear();
    r.x = r.y = 0;
    r.width = 1920;
    r.height = 1080;
    // One virtual port write, played by the poster's thread; a port takes at
    // most a full queue at once.
    if (size > KBMOUSE_POSTER_QUEUE) size = KBMOUSE_POSTER_QUEUE;
    if (!KbMouse_StartPoster()) abort();
    KbMouse_PostEvents(nullptr, nullptr, data, u32(size), 0, nullptr);
    KbMouse_DrainQueue();
    KbMouse_StopPoster();
    for (const std::string& e : r.events) {
        int x = 0, y = 0;
        if (sscanf(e.c_str(), "move %d %d", &x, &y) == 2 && (x < 0 || y < 0 || x >= r.width || y >= r.height)) abort();
    }
    r.events.clear();
    InputPoster_Set(nullptr);
}

} // namespace kbmouse_post_fuzz
