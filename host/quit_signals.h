// The desktop's quit signals: SIGINT, SIGTERM and SIGHUP (a logout or a
// shutdown) are noted and written into a pipe, so that the event pump and any
// toolkit loop running in its place (a GTK file panel) both see them. The
// pump turns a noted signal into the quit event a window's close button makes.
#pragma once

// Installs the handlers in place of the default ones (or SDL's); later calls
// do nothing. False when the pipe could not be made.
bool HostQuitSignals_Install();
// True when a quit signal came that the pump has not taken yet.
bool HostQuitSignals_Pending();
// Takes the noted signal: true once for any number of arrivals before it.
bool HostQuitSignals_Take();
// The pipe's read end, readable after a signal; -1 before the install.
int HostQuitSignals_Fd();
// Empties the pipe (a loop that woke on it).
void HostQuitSignals_Drain();
