// A drawing driver whose every slot logs its call and arguments.
#pragma once

#include <string>
#include <vector>

#include "render/gfx.h"

// Fills every slot of the driver with a logging function and clears the log.
void RecordingDriver_Install(GFX_DRIVER* driver);
// The calls since the last install or clear, one line each, e.g. "FillRect(0,0,10,10,0x000000)".
std::vector<std::string>& RecordingDriver_Log();
void RecordingDriver_Clear();
