// The per-element colours and texts that scripts set on objects with many
// elements ("colors" and "labels"). Both live in blocks of the device-memory
// budget; a class sizes them in its MSG_CHANGE_END and gives them back in its
// destructor too, so that deleting an object never leaves them charged.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"
#include "foundation/str.h"
#include "script/value.h"

struct ENGINE;

constexpr u32 ELEMENT_COLORS_TAG = FOURCC("COLR");
constexpr u32 ELEMENT_LABELS_TAG = FOURCC("LABL");

struct ELEMENT_COLORS {
    ENGINE* engine; // the budget the block is charged to
    COLOR* colors;  // size words, null when off
    u32 size;
    u32 count; // colours set so far, at most size
};

struct ELEMENT_LABELS {
    ENGINE* engine;
    cstring<64>** labels; // size texts, each its own block
    u32 size;
    u32 count;
};

// Resizes to n elements keeping the first min(old, n) and count within n;
// n = 0 frees. 0 when the budget refuses (the old array is then kept).
int ElementColors_Resize(ELEMENT_COLORS* array, ENGINE* engine, u32 n);
void ElementColors_Free(ELEMENT_COLORS* array);
// Element i for drawing: colours cycle over the count set; fallback without any.
COLOR ElementColors_Get(const ELEMENT_COLORS* array, u32 i, COLOR fallback);
// The accessor's get and set: get answers the count set; set stores up to
// size values as integers. 0 without an array.
int ElementColors_Access(ELEMENT_COLORS* array, SCRIPT_VALUE* values, i32* count, int get);

int ElementLabels_Resize(ELEMENT_LABELS* array, ENGINE* engine, u32 n);
void ElementLabels_Free(ELEMENT_LABELS* array);
// The text of element i, null beyond the count set.
const char* ElementLabels_Get(const ELEMENT_LABELS* array, u32 i);
// Set stores each text value (others clear the element) up to size values.
int ElementLabels_Access(ELEMENT_LABELS* array, SCRIPT_VALUE* values, i32* count, int get);
