// A display of the recent history of `x` and `y` ("SignalScope"): a trace
// of y over time, or a cloud of (x, y) points. One sample of each per frame
// in a ring of 256; the last `timebase` seconds are shown. Touches pass through.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr u32 SIGNALSCOPE_SAMPLES = 256;

struct SIGNALSCOPE : OBJECT {
    i32 label = 1;
    zvOskelBridge::LabelView nameLabel;
    i32 mode = 0;
    VARIABLE x, y, timebase;
    i32 color = 0;
    i32 drawnColor = 0;
    u32 writeIndex = 0;
    u16 xSamples[SIGNALSCOPE_SAMPLES] = {};
    u16 ySamples[SIGNALSCOPE_SAMPLES] = {};

    SIGNALSCOPE();
};

extern SIGNALSCOPE SignalScope_Prototype;

WINDOW* SignalScope_New();
void SignalScope_Delete(WINDOW* window);
long SignalScope_Message(WINDOW* window, int message, long a, long b, long c);
int SignalScope_Redraw(WINDOW* window, int width, int height);
void SignalScope_Tick(OBJECT* object);
void SignalScope_Register(ENGINE* engine);
void SignalScope_Unregister();
// The number of samples shown for a timebase in seconds: 1 to 255 at 60 per second.
i32 SignalScope_SampleCount(float timebase);
// A value as a sample: clamped to 0..1 (NaN gives 0), times 65535.
u16 SignalScope_Sample(float value);
