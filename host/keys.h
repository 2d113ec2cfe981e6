// Names of the key codes the host sends.
#pragma once

// "Shift", "A", "Escape" and the others; "" for a code without a name.
const char* Mac_GetKeyName(int code);
