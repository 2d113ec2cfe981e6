// A grid of up to 16 x 16 on/off switches ("Switches"): a press flips the
// switch under it, or selects it alone as a radio group; with paint on a drag
// gives every switch it passes the state of the press.
#pragma once

#include <vector>

#include "objects/element_arrays.h"
#include "objects/grid_images.h"
#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr i32 SWITCHES_MAX = 256;

struct SWITCHES : OBJECT {
    VARIABLE x;
    i32 label = 0;
    i32 row = 1;
    i32 column = 1;
    i32 radio = 0;
    i32 paint = 0;
    float paintValue = 0.0f;
    i32 capture = 1;
    VARIABLE light;
    i32 style = 0;
    cstring<256> bitmap_off;
    cstring<256> bitmap_on;
    GRID_IMAGES images;
    i32 color[2] = {};
    COLOR activeColor[2] = {};
    i32 touchCount = 0;
    i8 lightOffset[SWITCHES_MAX] = {};
    u32 onMask[SWITCHES_MAX / 32] = {};
    i32 multicolor = 0;
    ELEMENT_COLORS colors = {};
    i32 multilabel = 0;
    ELEMENT_LABELS texts = {};
    i32 capacity = 0;
    zvOskelBridge::LabelView headerLabel;
    std::vector<zvOskelBridge::LabelView> indexLabels, textLabels;

    SWITCHES();
    ~SWITCHES() override;
};

extern SWITCHES Switches_Prototype;

WINDOW* Switches_New();
void Switches_Delete(WINDOW* window);
long Switches_Message(WINDOW* window, int message, long a, long b, long c);
int Switches_Redraw(WINDOW* window, int width, int height);
void Switches_Tick(OBJECT* object);
void Switches_Register(ENGINE* engine);
void Switches_Unregister();
int Switches_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
int Switches_LabelsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// The size rule: at least 24 per column and row plus the header.
void Switches_Layout(SWITCHES* switches);
// The hit at (x, y) in the object's coordinates; fresh is 1 for a press.
void Switches_Hit(SWITCHES* switches, i32 x, i32 y, int fresh);
// The bounds of switch i of a grid of the given size.
GFXRECT Switches_CellRect(const SWITCHES* switches, i32 i, i32 w, i32 h);
// The number of switches that have values: rows x columns, fewer when the
// budget refused to enlarge x.
i32 Switches_Count(const SWITCHES* switches);
