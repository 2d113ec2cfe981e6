// PROGRESS: a fraction shown as a filled bar with a number inside and,
// optionally, the window text as a caption line above or below the bar. It
// takes no input and sends nothing.
#pragma once

#include "controls/registration.h"
#include "foundation/str.h"
#include "render/bridge/label_view.h"

constexpr u32 PROGRESS_TAG = FOURCC("_WPR");

enum : u32 {
    PROGRESS_STYLE_NUMBER = 0x1,  // the formatted number inside the bar
    PROGRESS_STYLE_CAPTION = 0x2, // the window text on a line of its own
};

struct PROGRESS : CONTROLWINDOW {
    u32 state = 0;      // bits 0-23 the style
    cstring<16> format; // one integer conversion, "%d%%" at creation
    i32 scale = 0;      // the number shown is scale x value, rounded
    float value = 0.0f; // stored unclamped
    COLOR barColor = 0; // filled part
    COLOR trackColor = 0;
    zvOskelBridge::LabelView caption;
    zvOskelBridge::LabelView number;
};

extern PROGRESS Progress_Prototype;

WINDOW* Progress_New();
void Progress_Delete(WINDOW* window);
long Progress_Message(WINDOW* window, int message, long a, long b, long c);
int Progress_Redraw(WINDOW* window, int width, int height);
void Progress_Register();

// Each does nothing (or answers 0) for a window that is not a PROGRESS.
// Repaints when the value changed.
void Progress_SetValue(WINDOW* window, float value);
float Progress_GetValue(WINDOW* window);
void Progress_SetStyle(WINDOW* window, u32 style);
void Progress_SetColors(WINDOW* window, COLOR bar, COLOR track);
// A format other than one integer conversion (d, i, u, x or X, with flags and
// a width) beside any "%%" keeps the old format; the scale is taken anyway.
void Progress_SetFormat(WINDOW* window, const char* format, i32 scale);
// The number the bar shows: scale x value rounded, saturated, 0 for NaN.
i32 Progress_Number(i32 scale, float value);
// True for a format Progress_SetFormat accepts.
bool Progress_IsNumberFormat(const char* format);
