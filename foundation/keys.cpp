// The key-state bitmap.
#include "foundation/keys.h"

// 512 codes in 16 words; static storage starts all zero, every key up.
u32 Sys_KeyState[SYS_KEY_COUNT / 32];

bool Sys_IsKeyDown(u32 code)
{
    if (code >= SYS_KEY_COUNT) return false;
    // Code 37 reads bit 5 of word 1.
    return (Sys_KeyState[code / 32] >> (code % 32)) & 1;
}

void Sys_SetKeyDown(u32 code, bool down)
{
    if (code >= SYS_KEY_COUNT) return;
    u32 bit = 1u << (code % 32);
    if (down)
        Sys_KeyState[code / 32] |= bit;
    else
        Sys_KeyState[code / 32] &= ~bit;
}
