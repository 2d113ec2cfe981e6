// Writes a painted skin image as an 8-bit RGBA PNG file.
#pragma once

#include "tools/mkskin/skin_canvas.h"

// 1 when the file was written whole; else 0 with the reason on stderr.
int SkinPng_Write(const char* path, const SKIN_CANVAS* canvas);
