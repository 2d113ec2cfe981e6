// The two-dimensional touch area with up to ten balls ("Multiball"): touches
// grab balls by a cursor mode (or, in the ephemeral mode, make balls appear
// where they land); each ball follows its touch through a physics mode, a
// grid and a zoomed window, and its envelope level is its z.
#pragma once

#include "objects/element_arrays.h"
#include "objects/physics.h"
#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;
struct RESOURCE_ENTRY;

constexpr i32 MULTIBALL_MAX = 10;

struct MULTIBALL : OBJECT {
    VARIABLE x, y, z;
    i32 label = 0;
    i32 color = 0;
    COLOR drawColor = 0;
    i32 nbr = 0;
    i32 capture = 0;
    i32 ephemere = 0;
    i32 cursor = 0;
    i32 polyphony = 0;
    i32 physic = 0;
    VARIABLE attraction, friction, speed, attack, decay, sustain, release, hold, holdX, holdY;
    u32 holdXMask = 0, holdYMask = 0;
    i32 grid = 0;
    i32 grid_steps[2] = {};
    i32 touchCount = 0;
    CURSOR* control[MULTIBALL_MAX] = {};
    i32 ballTouches[MULTIBALL_MAX] = {};
    float target[MULTIBALL_MAX][2] = {};
    float velocity[MULTIBALL_MAX][2] = {};
    ENVELOPE envelope[MULTIBALL_MAX] = {};
    i32 drawn[MULTIBALL_MAX][3] = {};
    i32 zoomBall = -1;
    i32 pixelOffset[MULTIBALL_MAX][2] = {};
    float zoom = 0;
    float viewLo[2] = {0, 0}, viewHi[2] = {1, 1};
    i32 multicolor = 0;
    i32 appliedNbr = 0;
    ELEMENT_COLORS colors = {};
    i32 style = 0;
    dstring bitmap;
    dstring loadedBitmap;
    RESOURCE_ENTRY* bitmapHandle = nullptr;
    i32 multilabel = 0;
    ELEMENT_LABELS labels = {};
    zvOskelBridge::LabelView nameView;
    zvOskelBridge::LabelView numberViews[MULTIBALL_MAX], labelViews[MULTIBALL_MAX];
    u32 ballEnable = 0;

    MULTIBALL();
    ~MULTIBALL() override;
};

extern MULTIBALL Multiball_Prototype;

WINDOW* Multiball_New();
void Multiball_Delete(WINDOW* window);
long Multiball_Message(WINDOW* window, int message, long a, long b, long c);
int Multiball_Redraw(WINDOW* window, int width, int height);
void Multiball_Tick(OBJECT* object);
void Multiball_Register(ENGINE* engine);
void Multiball_Unregister();

long Multiball_TouchDown(MULTIBALL* multiball, CURSOR* cursor, int message);
long Multiball_TouchMove(MULTIBALL* multiball, CURSOR* cursor);
long Multiball_TouchUp(MULTIBALL* multiball, CURSOR* cursor, int message);

// The accessors of "colors", "labels", "ball_enable" and "pressure".
int Multiball_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
int Multiball_LabelsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
int Multiball_BallEnableAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
int Multiball_PressureAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
