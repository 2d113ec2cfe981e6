// The screen rotation, set by the host when the display turns.
#include "render/screen_rotation.h"

static i32 rotation = 0;

i32 Mac_GetScreenRotation() { return rotation; }

void Mac_SetScreenRotation(i32 flags) { rotation = flags; }
