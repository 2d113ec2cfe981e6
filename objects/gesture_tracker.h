// Turns up to four touches on one window into pan, pinch and rotate events.
// It owns its touches (captured, tagged 'gesC'), samples them once per frame
// from the window's timer and smooths them. Distances compare in scaled units.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"

struct CURSOR;
struct WINDOW;

constexpr u32 GESTURE_TOUCH_TAG = FOURCC("gesC");

enum : int {
    MSG_GESTURE_PAN_BEGIN = 0x600,
    MSG_GESTURE_PAN = 0x601,
    MSG_GESTURE_PAN_END = 0x602,
    MSG_GESTURE_PINCH_BEGIN = 0x603,
    MSG_GESTURE_PINCH = 0x604,
    MSG_GESTURE_PINCH_END = 0x605,
    MSG_GESTURE_ROTATE_BEGIN = 0x606,
    MSG_GESTURE_ROTATE = 0x607,
    MSG_GESTURE_ROTATE_END = 0x608,
    MSG_GESTURE_TOUCH_DOWN = 0x60F,
    MSG_GESTURE_TOUCH_UP = 0x610,
};

struct GESTURE_ROTATE {
    i32 x, y;
    float total, delta;
};
struct GESTURE_PINCH {
    i32 x, y, distance;
    float scale;
};
struct GESTURE_PAN {
    i32 x, y, dx, dy, totalDx, totalDy, touchCount;
};
struct GESTURE_POINT {
    i32 x, y;
};

struct GESTURE_NODE_LIST;
struct GESTURE_NODE : element<GESTURE_NODE_LIST, GESTURE_NODE> {
    CURSOR* cursor = nullptr;
    i32 startX = 0, startSX = 0, startY = 0, startSY = 0;
    i32 x = 0, sx = 0, y = 0, sy = 0; // smoothed
    i32 lastX = 0, lastY = 0;
};
struct GESTURE_NODE_LIST : list<GESTURE_NODE_LIST, GESTURE_NODE> {};

struct GestureTracker {
    float scaleX = 0.312f, scaleY = 0.312f;
    i32 minDistance2 = 25, closePair2 = 2000, spread3 = 2000, spread4 = 2000, pinchChange2 = 30;
    float pinchTolerance = 0.3141593f;
    i32 pivotMovement2 = 50;
    float rotateAngle = 0.448799f, twistAngle = 2.41661f;
    i32 panThreshold2 = 90;
    GESTURE_ROTATE rotate = {};
    GESTURE_PINCH pinch = {};
    GESTURE_PAN pan = {};
    GESTURE_POINT touchPoint = {};
    i32 state = 0;
    i32 count = 0;
    GESTURE_NODE_LIST touches;
    i32 anchorX = 0, anchorSX = 0, anchorY = 0, anchorSY = 0;
    i32 centroidX = 0, centroidSX = 0, centroidY = 0, centroidSY = 0;
    i32 initialDistance2 = 0, lastDistance2 = 0;
    // The raw squared distance of the first two touches when the second
    // arrived: the first pinch step compares with it (the stored one is scaled).
    i32 rawDistance2 = 0;
    bool rawPending = false;
    float initialAngle = 0, lastAngle = 0;
    float pinchFactor = 0;
    i32 pinchDirection = 0;
    WINDOW* window = nullptr;
};

void GestureTracker_Init(GestureTracker* tracker);
int GestureTracker_Attach(GestureTracker* tracker, WINDOW* window, float rangeX, float rangeY);
void GestureTracker_Detach(GestureTracker* tracker);
void GestureTracker_Free(GestureTracker* tracker);
long GestureTracker_Message(GestureTracker* tracker, int message, long a);
// One frame of sampling and recognition (what MSG_TIMER runs).
void GestureTracker_Step(GestureTracker* tracker);
// The angle of the line from a to b, counter-clockwise positive on the screen.
float GestureTracker_Angle(i32 ax, i32 ay, i32 bx, i32 by);
// An angle difference wrapped into -pi..pi.
float GestureTracker_Wrap(float angle);
