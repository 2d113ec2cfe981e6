// When the X server goes away, Xlib ends the program at once from whichever
// thread noticed it (GTK's handler with _exit(1)): nothing is saved and no
// peer is told. A program that must end in order installs its end here.
#pragma once

// Replaces the handler of a lost X connection, for every connection of the
// process (call it after the toolkits opened theirs): the first thread that
// notices writes "<program>: the X server went away; ending" and asks the
// program to quit. The main thread then runs orderly (which must neither draw
// nor pump) and ends the process with status 0; any other thread that
// notices waits for it. Main thread.
void HostDisplay_OnLostServer(const char* program, void (*orderly)());
