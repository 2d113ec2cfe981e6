// What every object class of this folder shares: the skin images it takes
// from the resource manager, the touch rules of taking and letting go, the
// common XML messages, the window font's size and the value text.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "objects/skin_names.h"
#include "runtime/object.h"
#include "windows/cursor.h"

struct BITMAP;
struct RESOURCE_ENTRY;
struct VARIABLE;

// The owner tag of a touch that a layout object has taken.
constexpr u32 OBJECT_TOUCH_TAG = FOURCC("vdc ");
// The object flags of the touch protocol.
constexpr u32 OBJECT_TOUCHED = OBJECT_IGNORE_PARAM_VALUES;
constexpr u32 OBJECT_FROM_OUTSIDE = OBJECT_PARAM_FROM_OUTSIDE;

// One skin image of a class: the counted entry and its logical size when
// the class registered.
struct OBJECT_SKIN {
    RESOURCE_ENTRY* entry;
    i32 width;
    i32 height;
};

// Acquires the images in list order. The first missing one (no entry or no
// pixels) gives back those taken so far and answers 0.
int ObjectSkin_Acquire(const SKIN_IMAGE* images, u32 count, OBJECT_SKIN* out);
int ObjectSkin_AcquireNamed(const char* name, OBJECT_SKIN* out);
void ObjectSkin_Release(OBJECT_SKIN* skins, u32 count);
// The bitmap now (entries are re-read at each use: skins and scale reload them).
BITMAP* ObjectSkin_Bitmap(const OBJECT_SKIN* skin);
// A bitmap's size in logical pixels (0 for null).
i32 Bitmap_LogicalWidth(const BITMAP* bitmap);
i32 Bitmap_LogicalHeight(const BITMAP* bitmap);

// Touches. The checks of taking a touch: free or already ours, left button down.
int ObjectTouch_CanTake(CURSOR* cursor);
// Tags the touch, sets the touched flag (clearing set-from-outside) and counts it.
void ObjectTouch_Take(OBJECT* object, CURSOR* cursor, i32* touchCount);
// Uncounts the touch (the touched flag clears with the last one), releases
// its capture and clears its tag.
void ObjectTouch_Let(OBJECT* object, CURSOR* cursor, i32* touchCount);
// The first step of a press, double click or entering touch, and of a release
// or leaving touch, for classes that capture their touches when `capture` is
// set. OBJECT_TOUCH_REFUSED and OBJECT_TOUCH_HANDLED are what the message
// answers as it is; OBJECT_TOUCH_GO means the class goes on with the touch.
enum { OBJECT_TOUCH_REFUSED = 0, OBJECT_TOUCH_HANDLED = 1, OBJECT_TOUCH_GO = 2 };
// Refuses a touch it cannot take; a capturing object ignores a touch that
// enters it and captures the others.
int ObjectTouch_Begin(OBJECT* object, CURSOR* cursor, int message, int capture);
// Refuses a touch that is not the object's; a captured touch that only leaves
// the object stays with it.
int ObjectTouch_End(CURSOR* cursor, int message, int capture);
// Takes the tag from a touch that loses control to a newer one and uncounts
// it, so that the touched flag clears once the remaining touches are lifted.
void ObjectTouch_Drop(OBJECT* object, CURSOR* cursor, i32* touchCount);
// The next touch after `after` (the first for null) of the object's cursor
// list that carries the object tag.
CURSOR* ObjectTouch_Next(OBJECT* object, CURSOR* after);

// MSG_XML_READ and MSG_XML_WRITE of the pattern.
// Takes a class out of the class list and frees its attribute list, so that
// registering it again (at every engine start) leaves no second list.
void ObjectClass_Unregister(OBJECT* prototype);
long ObjectClass_ReadXml(OBJECT* object, long a, long b, long c);
long ObjectClass_WriteXml(OBJECT* object, long a);

// The size of the window's font (0 without one) and the line height of a
// font of that size (the default size when 0).
i32 ObjectClass_FontSize(WINDOW* window);
i32 ObjectClass_LineHeight(i32 size);
// The value text: the variable's values with decimals, in braces when it holds
// more than one, then the unit.
void ObjectClass_FormatValue(VARIABLE* variable, i32 precision, const char* unit, string* out);
// Lays a label out in the box (x, y, width, height) with the font size,
// alignment bits, wrapping value and colour, and draws it at (0, 0).
namespace zvOskelBridge {
class LabelView;
}
void ObjectClass_DrawLabel(zvOskelBridge::LabelView* view, i32 x, i32 y, i32 width, i32 height, i32 size, u32 align,
                           u32 wrapping, COLOR color);
// A label view's text is set only when it differs; answers 1 when it did.
int ObjectClass_SetLabelText(zvOskelBridge::LabelView* view, const char* text);
// The object's name (its scope's text).
const char* Object_NameText(OBJECT* object);
// 1 / n, 0 for 0.
float Object_Recip(i32 n);
// The float values of a variable; null when it has no value array.
float* Variable_Floats(VARIABLE* variable);
