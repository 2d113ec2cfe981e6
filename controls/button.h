// BUTTON: the push button of dialogs, toolbars and inspectors. A caption, an
// optional picture per visual state with a tint per state and an optional
// skin frame; pushed by the pointer, by touch, or by Return and Space, and
// then reports MSG_BUTTON_PUSHED (a = its id) to its parent.
#pragma once

#include "controls/registration.h"
#include "render/bridge/label_view.h"

struct BITMAP;
struct RESOURCE_ENTRY;

constexpr u32 BUTTON_TAG = FOURCC("_WBT");

// Style bits (the low 16 bits of the state word).
enum : u32 {
    BUTTON_STYLE_SCALE = 0x2,      // picture fitting, with BUTTON_STYLE_REGION
    BUTTON_STYLE_REGION = 0x4,     // both: nine-sliced over the picture area
    BUTTON_STYLE_SKIN = 0x8,       // "api/button_top" behind the picture
    BUTTON_STYLE_NO_FILL = 0x10,   // the parent shows through
    BUTTON_STYLE_TOUCH_UP = 0x20,  // a touch pushes on release, as the mouse does
    BUTTON_STYLE_TAKE_FOCUS = 0x40 // a press takes the keyboard focus
};

// Transient bits of the state word.
enum : u32 {
    BUTTON_HIGHLIGHTED = 1u << 28,
    BUTTON_KEY_HELD = 1u << 29,
    BUTTON_PRESSED = 1u << 30,
};

struct BUTTON : CONTROLWINDOW {
    u32 state = 0;
    BITMAP* bitmaps[4] = {};        // normal, highlighted, pressed, disabled; not owned
    RESOURCE_ENTRY* images[4] = {}; // one reference per slot; before the bitmaps
    COLOR tints[4] = {};
    zvOskelBridge::LabelView label;
};

extern BUTTON Button_Prototype;

// What a button draws its picture over unless BUTTON_STYLE_NO_FILL, and the
// tint of its picture under the pointer and while pressed (until set).
constexpr COLOR BUTTON_FACE = 0x515151;
constexpr COLOR BUTTON_HOVER_TINT = 0x3F608080;
// The tint a disabled button draws its picture with: the same colour at a
// third of the opacity, so that it never looks like an enabled one.
COLOR Button_FadedTint(COLOR tint);

WINDOW* Button_New();
void Button_Delete(WINDOW* window);
long Button_Message(WINDOW* window, int message, long a, long b, long c);
int Button_Redraw(WINDOW* window, int width, int height);
// Loads "api/edit_corner", "api/button_top", "api/button_bottom"; registers
// the class only when all three are there.
void Button_Register();

// Each does nothing for a window that is not a BUTTON.
void Button_SetStyle(WINDOW* window, u32 style);
// Any slot but the first may be null: highlighted falls back to normal,
// pressed to highlighted, disabled to normal.
void Button_SetImages(WINDOW* window, RESOURCE_ENTRY* normal, RESOURCE_ENTRY* highlighted, RESOURCE_ENTRY* pressed,
                      RESOURCE_ENTRY* disabled);
void Button_SetBitmaps(WINDOW* window, BITMAP* normal, BITMAP* highlighted, BITMAP* pressed, BITMAP* disabled);
// A 0 tint falls back as the images do.
void Button_SetTextColors(WINDOW* window, COLOR normal, COLOR highlighted, COLOR pressed, COLOR disabled);
