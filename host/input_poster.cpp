// The choice of event poster, and the recording poster of the tests.
#include "host/input_poster.h"

#include <cstdio>
#include <mutex>

namespace {

const INPUT_POSTER* s_poster;
INPUT_RECORDING s_recording;
std::mutex s_recordingMutex; // the poster's thread records while tests read

void Record(const char* format, long a, long b)
{
    char line[64];
    snprintf(line, sizeof line, format, a, b);
    std::lock_guard<std::mutex> lock(s_recordingMutex);
    s_recording.events.push_back(line);
}

bool RecOpen(std::string* error)
{
    if (!s_recording.failOpen) return true;
    *error = "Keyboard and mouse posting needs an X display";
    return false;
}
void RecClose() {}
bool RecPointer(i32* x, i32* y)
{
    std::lock_guard<std::mutex> lock(s_recordingMutex);
    *x = s_recording.x;
    *y = s_recording.y;
    return true;
}
void RecScreen(i32* width, i32* height)
{
    std::lock_guard<std::mutex> lock(s_recordingMutex);
    *width = s_recording.width;
    *height = s_recording.height;
}
void RecMove(i32 x, i32 y)
{
    {
        std::lock_guard<std::mutex> lock(s_recordingMutex);
        s_recording.x = x;
        s_recording.y = y;
    }
    Record("move %ld %ld", x, y);
}
void RecButton(int button, bool down) { Record(down ? "button %ld down" : "button %ld up", button, 0); }
void RecKey(u32 keysym, bool down) { Record(down ? "key 0x%lx down" : "key 0x%lx up", long(keysym), 0); }
void RecType(u32 keysym) { Record("type 0x%lx", long(keysym), 0); }

const INPUT_POSTER RECORDER = {RecOpen, RecClose, RecPointer, RecScreen, RecMove, RecButton, RecKey, RecType};

} // namespace

void InputPoster_Set(const INPUT_POSTER* poster) { s_poster = poster; }

const INPUT_POSTER* InputPoster_Get() { return s_poster ? s_poster : InputPoster_XTest(); }

INPUT_RECORDING& InputPoster_Recording() { return s_recording; }

const INPUT_POSTER* InputPoster_Recorder() { return &RECORDER; }
