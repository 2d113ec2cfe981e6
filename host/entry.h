// Program entry as the host sees it: platform start-up and the small calls
// the application mains make.
#pragma once

#include "foundation/base.h"

// Platform initialisation once the host backend is chosen: the host status
// record, the clock's origin, the arrow cursor, the backing scale; with a
// backend whose windows have GL contexts the OpenGL drawing driver at that
// scale (and the scale hook that keeps it current); then the text engine's
// font loader and file hooks. 1 on success, 0 when start-up must stop.
int Mac_Init();
// True between a Mac_Init that installed the GL drawing driver and
// Mac_Shutdown: OS windows then get the driver's context record.
bool Mac_DrawsWithGl();
// Forgets what Mac_Init set up for the backend (before the backend stops).
void Mac_Shutdown();
// The start-up precondition the application mains check first; always 1 here.
int Mac_CheckStart(void* application, int argc, char** argv, u32 applicationCode);
// Brings the program's main window to the front.
void Mac_BringToFront();
