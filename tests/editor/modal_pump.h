// Modal loops in a test: the main-loop step takes no platform events and
// renders nothing, so a dialog's loop runs its idle hook and step until the
// dialog ends it. Restores the layers when it goes.
#pragma once

#include "foundation/start.h"

struct MODAL_PUMP {
    SYS_LAYERS saved = *Sys_GetLayers();

    MODAL_PUMP()
    {
        Sys_GetLayers()->pumpEvents = [] { return 1; };
        Sys_GetLayers()->renderFrame = [](int) {};
        Sys_GetLayers()->fileSystemPoll = [] {};
    }
    ~MODAL_PUMP() { *Sys_GetLayers() = saved; }
    MODAL_PUMP(const MODAL_PUMP&) = delete;
    MODAL_PUMP& operator=(const MODAL_PUMP&) = delete;
};
