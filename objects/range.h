// An interval of a vertical or horizontal track ("Range"): x holds its low and
// high ends in 0..1. Touches grab the nearer end, or with drag on move the
// whole interval; released ends may spring to rest positions, snap to a grid,
// and the selected part lights up by the variable light.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

struct RANGE : OBJECT {
    i32 horizontal = 0;
    VARIABLE x, z;
    i32 label = 0;
    zvOskelBridge::LabelView labelView;
    i32 color = 0;
    COLOR drawColor = 0;
    i32 capture = 0;
    i32 physic = 0;
    VARIABLE tension, friction, min_height, max_height, light, drag;
    i32 grid = 0;
    i32 grid_steps = 0;
    float lowVelocity[2] = {}, highVelocity[2] = {};
    i32 touchCount = 0;
    i32 lowX = 0, lowY = 0, highX = 0, highY = 0;
    CURSOR* lowTouch = nullptr;
    CURSOR* highTouch = nullptr;
    CURSOR* dragTouch = nullptr;
    float dragLast = 0;
    float dragStartLow = 0, dragStartHigh = 0;
    float dragOffset = 0;
    i8 lightLevel = 0;

    RANGE();
};

extern RANGE Range_Prototype;

WINDOW* Range_New();
void Range_Delete(WINDOW* window);
long Range_Message(WINDOW* window, int message, long a, long b, long c);
int Range_Redraw(WINDOW* window, int width, int height);
void Range_Tick(OBJECT* object);
void Range_Register(ENGINE* engine);
void Range_Unregister();
