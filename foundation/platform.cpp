// Platform services this system does not have, answered with fixed values.
#include <cstdlib>

#include "foundation/platform.h"

bool Sys_ReadAccelerometer(float*, float*, float*) { return false; }

float Sys_GetBatteryLevel() { return 1.0f; }

int Sys_Rand() { return std::rand(); }

static u64 savedWord;

void Sys_GetSavedWord(u64* out)
{
    if (out) *out = savedWord;
}

void Sys_SetSavedWord(u64 value) { savedWord = value; }
