// The port handlers' process-wide lists, set up at start-up through the
// host's static set-up (Host_SetPortStatics) and freed at process exit.
#pragma once

// Registers the exit tear-down of both handlers' lists (ports still listed
// are freed, the MIDI ones after their rings; open MIDI handles are only let
// go). The lists themselves start empty with their handlers.
void Ports_InitStatics();
// The tear-down itself.
void Ports_FreeStatics();
