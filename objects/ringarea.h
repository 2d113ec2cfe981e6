// The disc-shaped two-dimensional area ("RingArea"): a ball moves inside a
// round area; a touch pulls it toward the finger and, released, it is pulled
// toward up to 16 attraction points; it never leaves the disc.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;
struct RESOURCE_ENTRY;

constexpr i32 RINGAREA_MAX_POINTS = 16;

struct RINGAREA : OBJECT {
    VARIABLE x, y, z;
    i32 label = 0;
    zvOskelBridge::LabelView nameView;
    i32 color = 0;
    i32 drawColor = 0;
    i32 capture = 0;
    VARIABLE attraction, friction, attraction_x, attraction_y, speed;
    u32 imageKey = 0;
    i32 touchCount = 0;
    float velocity[2] = {};
    i32 ballPos[2] = {};
    i32 points[RINGAREA_MAX_POINTS][2] = {};
    i32 pointCount = 0;
    i32 style = 0;
    dstring bitmap;
    dstring loadedBitmap;
    RESOURCE_ENTRY* bitmapHandle = nullptr;

    RINGAREA();
    ~RINGAREA() override;
};

extern RINGAREA RingArea_Prototype;

WINDOW* RingArea_New();
void RingArea_Delete(WINDOW* window);
long RingArea_Message(WINDOW* window, int message, long a, long b, long c);
int RingArea_Redraw(WINDOW* window, int width, int height);
void RingArea_Tick(OBJECT* object);
void RingArea_Register(ENGINE* engine);
void RingArea_Unregister();
// The size rule (a square of at least 128) and the swap of the disc image.
void RingArea_Layout(RINGAREA* ring, WINDOWRECT* rect);
// The ball's logical size (Bw, Bh) as the class registered it.
i32 RingArea_BallWidth();
i32 RingArea_BallHeight();
