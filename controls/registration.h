// What every standard control shares: the control record base, the class
// check of the programming interface, caption drawing and the start-up
// registration of all control classes.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"
#include "render/bridge/label_view.h"
#include "windows/window.h"

struct BITMAP;
struct RESOURCE_ENTRY;

// Marks a window as a standard control; adds no fields.
struct CONTROLWINDOW : WINDOW {};

// The window when it is a live instance of exactly this class prototype,
// else null. Checks the prototype, not the tag: CHECKBOX and COMBO share
// '_WCB', EDIT and KEYREC share '_WED'.
WINDOW* Control_Cast(WINDOW* window, const WINDOW* prototype);

template <class T>
T* Control_CastAs(WINDOW* window, const WINDOW* prototype)
{
    return static_cast<T*>(Control_Cast(window, prototype));
}

// Sets a control's class prototype up (name, procedures) and registers it
// under its tag.
void Control_RegisterPrototype(WINDOW* prototype, const char* name, u32 tag, WINDOW_NEWPROC make,
                               WINDOW_DELETEPROC destroy, WINDOW_MESSAGEPROC message, WINDOW_REDRAWPROC redraw);

// A plain stand-in instance: a window record using its class's procedures,
// and its deletion.
WINDOW* Control_NewPlain();
void Control_DeletePlain(WINDOW* window);

// The parent and id a notification goes to, taken before a control's first
// notification: a parent may destroy the control while handling it, so a
// second notification in a row uses what was taken, and only while that
// parent lives.
struct CONTROL_NOTICE {
    WINDOW* parent;
    long id;
};
CONTROL_NOTICE Control_NoticeOf(WINDOW* control);
// Sends message (a = the id, b, c) to the parent; 0 without a live parent.
long Control_Notify(const CONTROL_NOTICE& notice, int message, long b, long c);

// MSG_XML_WRITE: appends ` style="%u"` with the state word's bits under mask
// (0xFFFF, or 0xFFFFFF for PROGRESS); 0 without a string.
long Control_WriteStyle(long a, u32 state, u32 mask);
// MSG_XML_READ: the attribute `style`, limited to 0..mask (missing: the
// current bits), replaces the bits under mask and keeps bits 24-31. 0 without
// a tag.
long Control_ReadStyle(long a, u32* state, u32 mask);

// Assigns text to a fixed string, cut at its capacity on a UTF-8 character
// boundary (a null text: empty).
void Control_AssignText(string* out, const char* text);

// Prepares a caption label: text (UTF-8), the size of the window's font (0
// without a font), the alignment bits given (0x10-0xF0) and the window's
// style number as colour.
void Control_SetUpCaption(WINDOW* window, zvOskelBridge::LabelView& label, const char* text, u32 alignment);
// Draws a prepared caption at (x, y); a disabled window draws it twice, in
// 0x606060 one pixel right and down, then in 0x282828 at its place.
void Control_DrawCaption(WINDOW* window, zvOskelBridge::LabelView& label, i32 x, i32 y);

// Acquires the named skin bitmaps into the slots, in order, and stops at the
// first one missing or without pixels (false). References the slots held
// from an earlier registration are released first; all are released at exit.
bool ControlSkin_Acquire(RESOURCE_ENTRY** slots, const char* const* names, int count);
// The same for images that only decorate a control: every image is tried,
// one missing leaves its slot empty and the control draws without it. The
// number of slots filled.
int ControlSkin_AcquireEach(RESOURCE_ENTRY** slots, const char* const* names, int count);
// The skin's bitmap; null when the slot is empty.
BITMAP* ControlSkin_Bitmap(const RESOURCE_ENTRY* skin);
// Logical size: pixels shifted right by the bitmap's scale shift; 0 when
// the slot is empty.
int ControlSkin_Width(const RESOURCE_ENTRY* skin);
int ControlSkin_Height(const RESOURCE_ENTRY* skin);

// Loads the skins and registers every control class in start-up order.
// Always 1.
int Controls_RegisterClasses();
