// A grid of lamps ("Leds"): each lamp's level comes from `value` (one per
// lamp, or a bar graph of the first value) and its brightness from `light`.
// Display only: touches pass through.
#pragma once

#include "objects/element_arrays.h"
#include "objects/grid_images.h"
#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr i32 LEDS_MAX = 256;

struct LEDS : OBJECT {
    i32 label = 0;
    zvOskelBridge::LabelView nameView;
    i32 row = 1;
    i32 column = 1;
    i32 bargraph = 0;
    VARIABLE value, light;
    i32 color[2] = {};
    COLOR drawColor[2] = {};
    u8 level[LEDS_MAX] = {};
    i8 brightness[LEDS_MAX] = {};
    i32 style = 0;
    cstring<256> bitmap_off;
    cstring<256> bitmap_on;
    GRID_IMAGES images;
    i32 multicolor = 0;
    ELEMENT_COLORS colors = {};
    i32 appliedCount = 0;

    LEDS();
    ~LEDS() override;
};

extern LEDS Leds_Prototype;

WINDOW* Leds_New();
void Leds_Delete(WINDOW* window);
long Leds_Message(WINDOW* window, int message, long a, long b, long c);
int Leds_Redraw(WINDOW* window, int width, int height);
void Leds_Tick(OBJECT* object);
void Leds_Register(ENGINE* engine);
void Leds_Unregister();
int Leds_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// The size rule: 8 per lamp plus a 16 frame, plus the name line with label on.
void Leds_Layout(LEDS* leds);
// The number of lamps that have state: rows x columns, at most 256.
i32 Leds_Count(const LEDS* leds);
