// The gesture area ("Gesture"): a tinted panel whose tracker turns
// multi-finger gestures into variables: the pan step, a pinch factor, a
// rotation step, and positions x and y that a pan drives like a trackpad.
#pragma once

#include "objects/gesture_tracker.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

struct GESTURE : OBJECT {
    GestureTracker tracker;
    i32 gestureState = 0;
    u32 eventTime = 0;
    i32 color = 0;
    i32 activeColor = 0;
    i32 eventFlag = 0;
    i32 constrained = 0;
    float boundaries[4] = {};
    float acceleration = 0;
    i32 axis = 0;
    VARIABLE x, y, angle, pinch, pan;

    GESTURE();
    ~GESTURE() override;
};

extern GESTURE Gesture_Prototype;

WINDOW* Gesture_New();
void Gesture_Delete(WINDOW* window);
long Gesture_Message(WINDOW* window, int message, long a, long b, long c);
int Gesture_Redraw(WINDOW* window, int width, int height);
void Gesture_Tick(OBJECT* object);
void Gesture_Register(ENGINE* engine);
void Gesture_Unregister();
// The pan step of a MSG_GESTURE_PAN record's movement (dx, dy) on x and y.
void Gesture_PanStep(GESTURE* gesture, i32 dx, i32 dy);
