// The rotary control ("Knob"): a ring with a gap at the bottom whose lit arc
// shows x. Touches turn it by circling the dial (rotary) or dragging up and
// down (linear); it may be bipolar (arc from the top) or endless.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

// A clip-mask shape of up to four points, kept as built and as rotated.
struct MASK_POLYGON {
    float points[8];
    float rotated[8];
    u32 count;
    u8 visible;
};

void MaskPolygon_Clear(MASK_POLYGON* mask);
void MaskPolygon_Add(MASK_POLYGON* mask, float x, float y);
void MaskPolygon_Rotate(MASK_POLYGON* mask, float angle, float cx, float cy);
// Fills the rotated points (when visible) with the origin moved down by dy.
void MaskPolygon_Fill(const MASK_POLYGON* mask, i32 dy);

constexpr float KNOB_NO_ANGLE = 3.4028235e38f;

struct KNOB : OBJECT {
    i32 type = 0;
    i32 mode = 0;
    i32 label = 0;
    i32 value = 0;
    cstring<16> unit;
    i32 precision = 0;
    i32 color[2] = {};
    COLOR drawnColor[2] = {};
    i32 cursor = 0;
    i32 physic = 0;
    VARIABLE x, z, valueVar, attraction, friction, speed;
    i32 grid = 0;
    i32 grid_steps = 0;
    i32 touchCount = 0;
    CURSOR* control = nullptr;
    float target[2] = {};
    float previousAngle = 0;
    float startValue = 0;
    float turned = 0;
    float velocity[2] = {};
    float lastDrawnX = 0;
    float unwrapped = 0;
    MASK_POLYGON leftMask = {}, rightMask = {}, endlessBar = {};
    i32 imageKey = 0;
    zvOskelBridge::LabelView nameView, valueView;

    KNOB();
};

extern KNOB Knob_Prototype;
// The gap half-angle and the value per radian constants.
extern float Knob_GapAngle, Knob_K1, Knob_KE, Knob_K2;

WINDOW* Knob_New();
void Knob_Delete(WINDOW* window);
long Knob_Message(WINDOW* window, int message, long a, long b, long c);
int Knob_Redraw(WINDOW* window, int width, int height);
void Knob_Tick(OBJECT* object);
void Knob_Register(ENGINE* engine);
void Knob_Unregister();
long Knob_TouchDown(KNOB* knob, CURSOR* cursor, int message);
long Knob_TouchUp(KNOB* knob, CURSOR* cursor, int message);
void Knob_Layout(KNOB* knob, WINDOWRECT* rect);
void Knob_UpdateMasks(KNOB* knob, i32 textHeight);
// The text band's height T.
i32 Knob_TextHeight(KNOB* knob);
