// Engine output operations the script built-ins send through. They belong to
// the engine's OSC target module; the built-ins only hand messages on.
#pragma once

#include "foundation/base.h"

struct OSC_TARGET;

// Appends one OSC message of size bytes to the target's bundle, starting a
// new bundle (and sending a full one first) when it does not fit; returns 1.
int OscTarget_AddMessage(OSC_TARGET* target, const u8* bytes, u32 size);
