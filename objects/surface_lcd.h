// The display of a control surface ("SurfaceLCD"): the two-line LCD text,
// the time code or the assignment display that the engine keeps for one of
// its MIDI input ports. Display only: touches pass through.
#pragma once

#include "render/bridge/label_view.h"
#include "runtime/object.h"

struct ENGINE;

constexpr i32 SURFACELCD_LINE = 56;

struct MACKIEDISPLAY : OBJECT {
    i32 color[2] = {};
    COLOR activeColor[2] = {};
    i32 target = 0;
    i32 display = 0;
    cstring<256> shownText;
    zvOskelBridge::LabelView lineViews[2];
    zvOskelBridge::LabelView singleView;

    MACKIEDISPLAY();
};

extern MACKIEDISPLAY MackieDisplay_Prototype;

WINDOW* MackieDisplay_New();
void MackieDisplay_Delete(WINDOW* window);
long MackieDisplay_Message(WINDOW* window, int message, long a, long b, long c);
int MackieDisplay_Redraw(WINDOW* window, int width, int height);
void MackieDisplay_Tick(OBJECT* object);
void MackieDisplay_Register(ENGINE* engine);
void MackieDisplay_Unregister();
// Appends a 7-bit display code as its character, with "." when it carries a dot.
void MackieDisplay_AppendCode(string* out, u8 code);
