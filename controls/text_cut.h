// Fixed texts of the controls (cells, items, titles) cut on a UTF-8
// character boundary, so that a cut never leaves half a character behind.
#pragma once

#include "foundation/str.h"

// The longest prefix of text (null reads as "") that fits in maxBytes bytes
// without splitting a UTF-8 sequence.
i32 Text_CutLength(const char* text, i32 maxBytes);
// Assigns text to a fixed string, cut to its capacity on a character boundary.
void Text_AssignCut(string* out, const char* text);
