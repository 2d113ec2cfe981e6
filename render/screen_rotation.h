// The screen rotation flags the host reports: bit 0 swaps x and y, bits 1 to 3
// choose mirroring. Only line drawing applies them.
#pragma once

#include "foundation/base.h"

// The flags last set by the host; 0 until then.
i32 Mac_GetScreenRotation();
void Mac_SetScreenRotation(i32 flags);
