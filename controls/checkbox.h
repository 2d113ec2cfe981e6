// CHECKBOX: a two-state box with a caption and optional pictures for the
// checked and unchecked states. A click or Space toggles it and reports
// MSG_ITEM_CHECKED (a = its id, c = 1 when now checked) to its parent.
#pragma once

#include "controls/registration.h"
#include "render/bridge/label_view.h"

struct BITMAP;
struct RESOURCE_ENTRY;

constexpr u32 CHECKBOX_TAG = FOURCC("_WCB");

enum : u32 {
    CHECKBOX_STYLE_BOX = 0x2, // draws the tick box
    CHECKBOX_CHECKED = 1u << 31,
};

struct CHECKBOX : CONTROLWINDOW {
    u32 state = 0;
    BITMAP* bitmaps[2] = {};        // checked, unchecked; not owned
    RESOURCE_ENTRY* images[2] = {}; // one reference per slot; before the bitmaps
    zvOskelBridge::LabelView label;

    ~CHECKBOX() override;
};

extern CHECKBOX Checkbox_Prototype;

WINDOW* Checkbox_New();
void Checkbox_Delete(WINDOW* window);
long Checkbox_Message(WINDOW* window, int message, long a, long b, long c);
int Checkbox_Redraw(WINDOW* window, int width, int height);
// Loads "api/checkbox_box", "api/checkbox_small_tick", "api/checkbox_tick";
// registers the class only when all three are there.
void Checkbox_Register();

// Each does nothing (or answers 0) for a window that is not a CHECKBOX.
void Checkbox_SetCheck(WINDOW* window, int on); // no notification
int Checkbox_GetCheck(WINDOW* window);
// A null unchecked picture is the checked one.
void Checkbox_SetImages(WINDOW* window, RESOURCE_ENTRY* checked, RESOURCE_ENTRY* unchecked);
void Checkbox_SetBitmaps(WINDOW* window, BITMAP* checked, BITMAP* unchecked);
void Checkbox_SetStyle(WINDOW* window, u32 style);
