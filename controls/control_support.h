// What the push button, the checkbox, the progress bar and the menu share
// beyond the control record: telling the parent, the style attribute, skin
// images, the default font and fixed caption texts.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;
struct XML_TAG;
struct RESOURCE_ENTRY;

// Sends message (a = the control's id) to the control's parent; a top-level
// control tells nobody. The caller does nothing with the control afterwards:
// the parent may have destroyed it.
void Control_Notify(WINDOW* control, int message, long b, long c);
// MSG_XML_WRITE: appends ` style="%u"`; 1, or 0 without a string.
long Control_WriteStyle(string* out, u32 style);
// MSG_XML_READ: the attribute "style" limited to 0..mask (missing: the
// current bits) replaces the bits of mask in the state word, bits 24-31 kept
// and the bits between cleared; repaints. 1, or 0 without attributes.
long Control_ReadStyle(WINDOW* control, XML_TAG* tag, u32* state, u32 mask);
// Acquires a skin image into *slot, releasing what the slot held; false when
// the image is missing or has no bitmap (the slot is then empty).
bool Control_AcquireSkin(const char* name, RESOURCE_ENTRY** slot);
// Gives the control the resource manager's default font at that size, style 0.
void Control_SetDefaultFont(WINDOW* control, int size);
// Copies text into a fixed string, cut on a UTF-8 character boundary.
void Control_CopyText(string* out, const char* text);
