// STATIC: a text label, optionally framed and over a background picture.
#pragma once

#include "foundation/geometry.h"

struct BITMAP;
struct WINDOW;

void Static_Register();
WINDOW* Static_New();
void Static_Delete(WINDOW* window);
long Static_Message(WINDOW* window, int message, long a, long b, long c);
int Static_Redraw(WINDOW* window, int width, int height);

// Style bit 0: a one-pixel border, the text inset. Keeps bits 24-31, clears
// 16-23; repaints. Nothing for a window that is no STATIC.
void Static_SetStyle(WINDOW* window, u32 style);
// Drawn scaled over the whole window (not reference counted).
void Static_SetBackgroundImage(WINDOW* window, BITMAP* picture, COLOR tint);
void Static_SetColors(WINDOW* window, COLOR background, COLOR border);
