// A passive object ("Image") that shows one bitmap resource of the project at
// its own size, fitted with its proportions kept, or stretched.
#pragma once

#include "foundation/str.h"
#include "runtime/object.h"

struct ENGINE;
struct BITMAP;
struct RESOURCE_ENTRY;

struct IMAGE : OBJECT {
    cstring<256> bitmapName;
    cstring<256> loadedName;
    RESOURCE_ENTRY* bitmap = nullptr;
    i32 resizeable = 0;
    // The size the rule last gave: asking for it again changes nothing.
    i32 ruledWidth = -1, ruledHeight = -1;

    IMAGE();
    ~IMAGE() override;
};

extern IMAGE Image_Prototype;

WINDOW* Image_New();
void Image_Delete(WINDOW* window);
long Image_Message(WINDOW* window, int message, long a, long b, long c);
int Image_Redraw(WINDOW* window, int width, int height);
void Image_Tick(OBJECT* object);
void Image_Register(ENGINE* engine);
void Image_Unregister();
// The bitmap held now; one of logical width or height 0 counts as none.
BITMAP* Image_Bitmap(IMAGE* image);
// The largest size of the bitmap's proportions inside w x h (mode 1).
void Image_Fit(i32 bw, i32 bh, i32* w, i32* h);
