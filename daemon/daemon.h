// The daemon program's entry.
#pragma once

// Runs the daemon from start to quit, including its main loop.
int DaemonApp_Main(int argc, char** argv);
