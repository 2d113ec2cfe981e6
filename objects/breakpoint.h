// The curve editor ("Breakpoint"): a polyline of up to 64 points that
// touches grab and drag, that an edit tap adds to or removes from, moved by
// one of three motion models, snapped to a grid, frozen per axis and seen
// through a zoomed, pannable view. Its variables x and y hold one element per
// point and z tells which points are held.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr i32 BREAKPOINT_MAX = 64;
// The owner value of a touch that holds no point.
constexpr u32 BREAKPOINT_NO_POINT = 1300;

struct BREAKPOINT : OBJECT {
    i32 label = 0;
    i32 coordinates = 0;
    zvOskelBridge::LabelView nameView;
    zvOskelBridge::LabelView pointViews[BREAKPOINT_MAX];
    VARIABLE x, y, z, edit, attraction, friction, speed, rest, light, holdX, holdY;
    i32 grid = 0;
    i32 grid_steps[2] = {};
    i32 color[2] = {};
    i32 drawColor[2] = {};
    i32 physic = 0;
    i32 editable = 0;
    i32 nbr = 0;
    i32 free = 0;
    u32 holdRecord[2] = {};
    i32 pixels[BREAKPOINT_MAX][2] = {};
    float targets[BREAKPOINT_MAX][2] = {};
    float velocities[BREAKPOINT_MAX][2] = {};
    i8 lightLevels[BREAKPOINT_MAX] = {};
    i32 touchCount = 0;
    CURSOR* panTouch = nullptr;
    CURSOR* pointTouches[BREAKPOINT_MAX] = {};
    float previousZoom = 0;
    float zoom = 0;
    float view[4] = {0, 0, 1, 1};
    i32 panAnchor[2] = {};
    i32 grabOffsets[BREAKPOINT_MAX][2] = {};
    i32 zoomAnchor = -1;

    BREAKPOINT();
};

extern BREAKPOINT Breakpoint_Prototype;

WINDOW* Breakpoint_New();
void Breakpoint_Delete(WINDOW* window);
long Breakpoint_Message(WINDOW* window, int message, long a, long b, long c);
int Breakpoint_Redraw(WINDOW* window, int width, int height);
void Breakpoint_Tick(OBJECT* object);
void Breakpoint_Register(ENGINE* engine);
void Breakpoint_Unregister();

long Breakpoint_TouchDown(BREAKPOINT* breakpoint, CURSOR* cursor, int message);
long Breakpoint_TouchMove(BREAKPOINT* breakpoint, CURSOR* cursor);
long Breakpoint_TouchUp(BREAKPOINT* breakpoint, CURSOR* cursor, int message);
// A touch's value in the view and its position in the point area.
void Breakpoint_TouchToValue(BREAKPOINT* breakpoint, CURSOR* cursor, float* vx, float* vy, i32* tx, i32* ty);
