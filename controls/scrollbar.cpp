// Stand-in scroll bars: no skins, and no message handled yet.
#include "controls/scrollbar.h"

void ScrollBar_LoadSkins() {}

long ScrollBar_HandleMessage(WINDOW* window, int message, long a, long b, long c) { return 0; }
