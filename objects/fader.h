// The linear slider ("Fader"): touches move a cap along a vertical or, when
// the object is wider than high, a horizontal track; the position, smoothed
// by a physics mode, snapped to a grid and seen through a zoomed window of
// the range, is its variable x in 0..1.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

struct FADER : OBJECT {
    i32 label = 0;
    i32 value = 0;
    cstring<16> unit;
    i32 precision = 0;
    i32 color = 0;
    COLOR drawColor = 0;
    i32 capture = 0;
    i32 cursor = 0;
    i32 physic = 0;
    VARIABLE x, z, valueVar, attraction, friction, speed;
    i32 grid = 0;
    i32 grid_steps = 0;
    float grab = 0;
    i32 touchCount = 0;
    CURSOR* control = nullptr;
    float target = 0;
    float velocity[2] = {};
    i32 capPos = 0;
    zvOskelBridge::LabelView labelView, valueView;
    i32 pixelOffset = 0;
    float zoom = 0;
    float viewLo = 0, viewHi = 1;

    FADER();
};

extern FADER Fader_Prototype;

WINDOW* Fader_New();
void Fader_Delete(WINDOW* window);
long Fader_Message(WINDOW* window, int message, long a, long b, long c);
int Fader_Redraw(WINDOW* window, int width, int height);
void Fader_Tick(OBJECT* object);
// Takes the skin images and registers the class; without them it stays unregistered.
void Fader_Register(ENGINE* engine);
// Gives back the skin images (program end).
void Fader_Unregister();

long Fader_TouchDown(FADER* fader, CURSOR* cursor, int message);
long Fader_TouchUp(FADER* fader, CURSOR* cursor, int message);
// The size rule, applied to a rectangle in place.
void Fader_Layout(FADER* fader, WINDOWRECT* rect);
