// A text display ("Monitor"): the object's name and the value of its
// variable `value` with decimals and a unit, on a dark background.
// Display only: touches pass through.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

// Projects older than this size the font to the height.
constexpr u32 MONITOR_FIT_SCHEMA = 1600;

struct MONITOR : OBJECT {
    VARIABLE valueVariable;
    i32 label = 1;
    i32 value = 1;
    cstring<16> unit;
    i32 precision = 3;
    i32 color = 0;
    COLOR drawColor = 0;
    cstring<256> shownText;
    zvOskelBridge::LabelView textView;

    MONITOR();
};

extern MONITOR Monitor_Prototype;

WINDOW* Monitor_New();
void Monitor_Delete(WINDOW* window);
long Monitor_Message(WINDOW* window, int message, long a, long b, long c);
int Monitor_Redraw(WINDOW* window, int width, int height);
void Monitor_Tick(OBJECT* object);
void Monitor_Register(ENGINE* engine);
void Monitor_Unregister();
// The font size that fits `lines` lines into a height (older projects).
i32 Monitor_FitFontSize(i32 lines, i32 height);
// Sizes above this are not looked for.
constexpr i32 MONITOR_FONT_SIZE_MAX = 72;
// The size when the default font has it, else the largest it has below
// (the smallest above when none is below; the size itself when it has none):
// what an older project's fit sets, so that a reopen gives the same.
i32 Monitor_HeldFontSize(i32 size);
