// Golden images: a frame (RGBA, top row first) held against a PNG file, and
// the PNG reading and writing it needs.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

// PNG files through libpng's simplified API (RGBA, top row first).
bool WritePng(const std::string& path, const std::vector<u8>& rgba, int width, int height);
bool ReadPng(const std::string& path, std::vector<u8>* rgba, int* width, int* height);

// A window on screen is opaque: the GL driver leaves alpha 0 where flat
// colours without an alpha byte were drawn, so control frames are compared
// with every alpha set.
void Golden_MakeOpaque(std::vector<u8>* rgba);

// Compares the frame with the golden at path: a pixel is off when a channel
// differs by more than tolerance levels, and at most 0.1% may be off. A
// failure writes <artefacts>_actual.png and <artefacts>_diff.png into the
// working folder. TAVIK_UPDATE_GOLDENS=1 rewrites the golden instead.
void Golden_Expect(const std::string& path, const std::vector<u8>& frame, int width, int height, int tolerance,
                   const std::string& artefacts);
