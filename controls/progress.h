// PROGRESS: a progress bar.
#pragma once

struct WINDOW;

void Progress_Register();
// Value 0..1; repaints when it changed.
void Progress_SetValue(WINDOW* bar, float value);
