// The present log the frame-pacing benchmark reads: with TAVIK_FRAME_LOG naming
// a file, each present of the main OS window appends its time in microseconds.
#pragma once

#include "host/backend.h"

// The backend to install: `backend` itself, or, when the log is asked for and
// its file opens, a copy whose presents are logged.
const HOST_BACKEND* FrameLog_Wrap(const HOST_BACKEND* backend);
// Closes the log (the backend must no longer be installed).
void FrameLog_Close();
