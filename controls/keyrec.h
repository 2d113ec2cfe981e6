// KEYREC: the shortcut recorder. The user types a key combination; the first
// key release ends the recording and tells the parent (MSG_ITEM_SELECTED, b
// the key code, c the modifier bits when style bit 0 records them). The
// editor registers it; the common start-up does not.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;

void KeyRec_Register();
WINDOW* KeyRec_New();
void KeyRec_Delete(WINDOW* window);
long KeyRec_Message(WINDOW* window, int message, long a, long b, long c);
int KeyRec_Redraw(WINDOW* window, int width, int height);

// Setters store and repaint; getters answer 0 for a window that is no KEYREC.
void KeyRec_SetStyle(WINDOW* window, u32 style); // bit 0: record the modifiers with the key
void KeyRec_SetKey(WINDOW* window, int key);     // -1: none
void KeyRec_SetModifiers(WINDOW* window, u32 modifiers);
int KeyRec_GetKey(WINDOW* window);
u32 KeyRec_GetModifiers(WINDOW* window);

// The shown text of a combination: with modifiers on, "Ctrl-", "Alt-" and
// "Sh-" for the held bits (2, 4, 1) in that order, then the key's name.
void KeyRec_FormatCombination(int key, u32 modifiers, bool withModifiers, string* out);
