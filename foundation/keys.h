// The key-state bitmap: which keys are down.
#pragma once

#include "foundation/base.h"

constexpr u32 SYS_KEY_COUNT = 512;
// Key code k is bit k % 32 of word k / 32; all keys start up.
extern u32 Sys_KeyState[SYS_KEY_COUNT / 32];
// The bit of the key; codes above 511 read as up.
bool Sys_IsKeyDown(u32 code);
// Sets or clears the bit of the key; codes above 511 are ignored.
void Sys_SetKeyDown(u32 code, bool down);
