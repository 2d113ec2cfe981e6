// Instances of the control classes: a record of the class's own type whose
// procedures are the prototype's.
#pragma once

#include "windows/window.h"

template <class T>
WINDOW* Control_NewInstance()
{
    WINDOW* w = new T();
    if (w) {
        w->Message = nullptr;
        w->Redraw = nullptr;
    }
    return w;
}
