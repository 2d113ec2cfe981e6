// A push button ("CustomButton") showing a text or one of 41 pictograms, with
// an off and an on state of its own colour, text and pictogram. It toggles on
// each press or, momentary, is on while a touch inside holds it.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"
#include "runtime/variable.h"

struct ENGINE;

constexpr i32 CUSTOMBUTTON_PICTOGRAMS = 41;

struct CUSTOMBUTTON : OBJECT {
    cstring<256> label_on;
    cstring<256> label_off;
    zvOskelBridge::LabelView onView, offView;
    i32 bitmap[2] = {};
    VARIABLE x;
    VARIABLE light;
    i8 lightOffset = 0;
    i32 color[2] = {};
    COLOR activeColor[2] = {};
    i32 outline = 0;
    i32 behavior = 0;
    i32 capture = 0;
    CURSOR* toggleOwner = nullptr;
    i32 touchCount = 0;
    i32 dirty = 0;

    CUSTOMBUTTON();
};

extern CUSTOMBUTTON CustomButton_Prototype;

WINDOW* CustomButton_New();
void CustomButton_Delete(WINDOW* window);
long CustomButton_Message(WINDOW* window, int message, long a, long b, long c);
int CustomButton_Redraw(WINDOW* window, int width, int height);
void CustomButton_Tick(OBJECT* object);
void CustomButton_Register(ENGINE* engine);
void CustomButton_Unregister();

// The pictogram of an index 1..41: its name and mirroring bits (1 flips
// horizontally, 2 vertically); null name outside.
const char* CustomButton_PictogramName(i32 index, u32* mirror);
// The drawn size of a pictogram whose small and large images have the given
// logical sizes, for s = min(width, height) - 20.
void CustomButton_PictogramSize(i32 s, i32 w32, i32 h32, i32 w64, i32 h64, i32* width, i32* height);
