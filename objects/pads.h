// A grid of up to 16 x 16 pads ("Pads"). Each pad lights with its own
// envelope while a touch presses it; scripts hear presses and releases
// through "onPressed" and "onReleased".
#pragma once

#include <vector>

#include "objects/element_arrays.h"
#include "objects/grid_images.h"
#include "objects/physics.h"
#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;
struct RESOURCE_ENTRY;
struct SCRIPT_HOOK;

constexpr i32 PADS_MAX = 256;
// The owner value of a touch that has pressed no pad yet.
constexpr u32 PADS_NO_PAD = 1000000;

struct PADS : OBJECT {
    i32 label = 0;
    i32 column = 1;
    i32 row = 1;
    i32 capture = 1;
    i32 style = 0;
    cstring<256> bitmap_off;
    cstring<256> bitmap_on;
    GRID_IMAGES images;
    i32 color[2] = {};
    COLOR drawnColor[2] = {};
    i32 touchCount = 0;
    ENVELOPE envelopes[PADS_MAX] = {};
    u32 pressed[PADS_MAX / 32] = {};
    u8 brightness[PADS_MAX] = {};
    i8 lightLevel[PADS_MAX] = {};
    i32 multicolor = 0;
    i32 multilabel = 0;
    ELEMENT_COLORS colors = {};
    ELEMENT_LABELS texts = {};
    i32 capacity = 0;
    zvOskelBridge::LabelView headerLabel;
    std::vector<zvOskelBridge::LabelView> indexLabels, textLabels;
    SCRIPT_HOOK* pressedHook = nullptr;
    SCRIPT_HOOK* releasedHook = nullptr;
    VARIABLE x, attack, decay, sustain, release, hold, light;

    PADS();
    ~PADS() override;
};

extern PADS Pads_Prototype;

WINDOW* Pads_New();
void Pads_Delete(WINDOW* window);
long Pads_Message(WINDOW* window, int message, long a, long b, long c);
int Pads_Redraw(WINDOW* window, int width, int height);
void Pads_Tick(OBJECT* object);
void Pads_Register(ENGINE* engine);
void Pads_Unregister();
int Pads_ColorsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
int Pads_LabelsAccessor(OBJECT* object, SCRIPT_VALUE* values, i32* count, int get);
// The size rule: at least 24 per column and row plus the header.
void Pads_Layout(PADS* pads);
// The header height: the small label font's line height plus 4 with label bit 0.
i32 Pads_HeaderHeight(const PADS* pads);
// The bounds of pad i of a grid of the given size.
GFXRECT Pads_CellRect(const PADS* pads, i32 i, i32 w, i32 h);
