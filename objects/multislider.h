// A bank of 1 to 64 side-by-side sliders ("MultiSlider"): element k of x is
// slider k's value and z tells which sliders are touched. Touches set the
// sliders directly (a sweep sets every slider it passes) or, with physic on,
// pull an elastic string through all of them.
#pragma once

#include "objects/element_arrays.h"
#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr i32 MULTISLIDER_MAX = 64;

struct MULTISLIDER : OBJECT {
    i32 horizontal = 0;
    VARIABLE x, z;
    i32 label = 0;
    zvOskelBridge::LabelView nameView;
    i32 nbr = 0;
    i32 color = 0;
    i32 drawColor = 0;
    i32 gradient = 0;
    i32 capture = 0;
    i32 physic = 0;
    i32 bipolar = 0;
    VARIABLE tension, friction, height, light;
    i32 grid = 0;
    i32 grid_steps = 0;
    float velocities[MULTISLIDER_MAX] = {};
    i32 touchCount = 0;
    i32 xPixels[MULTISLIDER_MAX] = {};
    i32 yPixels[MULTISLIDER_MAX] = {};
    i8 lightLevels[MULTISLIDER_MAX] = {};
    i32 multicolor = 0;
    ELEMENT_COLORS colors = {};

    MULTISLIDER();
    ~MULTISLIDER() override;
};

extern MULTISLIDER MultiSlider_Prototype;

WINDOW* MultiSlider_New();
void MultiSlider_Delete(WINDOW* window);
long MultiSlider_Message(WINDOW* window, int message, long a, long b, long c);
int MultiSlider_Redraw(WINDOW* window, int width, int height);
void MultiSlider_Tick(OBJECT* object);
void MultiSlider_Register(ENGINE* engine);
void MultiSlider_Unregister();
int MultiSlider_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// The size rule, applied to a rectangle in place.
void MultiSlider_Layout(MULTISLIDER* multislider, WINDOWRECT* rect);
// The grid's snap of a value (grid on and steps >= 2), else the value.
float MultiSlider_Snap(const MULTISLIDER* multislider, float v);
