// A thin line across the middle of its rectangle, put between groups of
// controls by the layout builder.
#pragma once

#include "windows/custom_window.h"

struct Separator : CUSTOMWINDOW {
    COLOR colour = 0x282828;
    i32 inset = 4;     // kept free at both ends of the line
    i32 thickness = 1; // one-pixel lines drawn side by side
    bool vertical = false;

    void OnCreate() override;
    int OnPaint(int width, int height) override;
};
