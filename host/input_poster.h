// Posting keyboard and mouse events to the computer as if they came from its
// own devices. Keys are X keysyms; positions are root-window pixels.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

struct INPUT_POSTER {
    // Connects; false with the reason in *error.
    bool (*open)(std::string* error);
    void (*close)();
    // The pointer's position, and the size of the screen it is on.
    bool (*pointer)(i32* x, i32* y);
    void (*screen)(i32* width, i32* height);
    // Moves the pointer (the position is clamped to the screen).
    void (*moveTo)(i32 x, i32 y);
    // Button 1 is the left, 3 the right.
    void (*button)(int button, bool down);
    // One key event; keysyms without a key on the keyboard post nothing.
    void (*key)(u32 keysym, bool down);
    // A character typed: key down and up, with Shift held when the keyboard
    // has the keysym only on its shifted level.
    void (*type)(u32 keysym);
};

// The poster in use: XTest unless another was set.
void InputPoster_Set(const INPUT_POSTER* poster);
const INPUT_POSTER* InputPoster_Get();
const INPUT_POSTER* InputPoster_XTest();

// The recording poster of the tests: a line per event ("move 10 20",
// "button 1 down", "key 0xff52 up", "type 0x21"), a pointer and a screen.
struct INPUT_RECORDING {
    std::vector<std::string> events;
    i32 x = 0, y = 0;
    i32 width = 1920, height = 1080;
    bool failOpen = false;
};
INPUT_RECORDING& InputPoster_Recording();
const INPUT_POSTER* InputPoster_Recorder();
