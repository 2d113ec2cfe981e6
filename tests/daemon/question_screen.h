// The keyboard and mouse question in the checks that draw it by hand: the
// question counts its first moment from the present of a frame drawn with
// it, which these checks stand in for.
#pragma once

#include "host/oswindow.h"
#include "windows/window.h"

// The OS window that shows the question presents a frame, as the render pass
// does after drawing it.
inline void Question_PresentDrawn(WINDOW* question)
{
    WINDOW* w = question;
    while (w && !w->osWindow) w = Window_GetParent(w);
    if (w) w->osWindow->presentCount++;
}
