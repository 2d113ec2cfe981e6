// What this platform answers for sensors, the battery, random numbers and the
// one saved word.
#pragma once

#include "foundation/base.h"

// This platform has no motion sensor: false, the outputs are not written.
bool Sys_ReadAccelerometer(float* x, float* y, float* z);
// Always 1.0 (mains powered).
float Sys_GetBatteryLevel();
// rand().
int Sys_Rand();
// One 64-bit word kept by the system layer.
void Sys_GetSavedWord(u64* out);
void Sys_SetSavedWord(u64 value);
