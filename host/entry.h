// Program entry as the host sees it: platform start-up and the small calls
// the application mains make.
#pragma once

#include "foundation/base.h"

// Platform initialisation once the host backend is chosen: the host status
// record, the clock's origin, the arrow cursor. 1 on success, 0 when
// start-up must stop.
int Mac_Init();
// The start-up precondition the application mains check first; always 1 here.
int Mac_CheckStart(void* application, int argc, char** argv, u32 applicationCode);
// Brings the program's main window to the front.
void Mac_BringToFront();
