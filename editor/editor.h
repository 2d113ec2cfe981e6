// The editor program's entry.
#pragma once

// Runs the editor from start to quit, including its main loop, and returns
// when the user has quit.
int Editor_Main(int argc, char** argv);
