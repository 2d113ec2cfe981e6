// The ports the daemon publishes: "Daemon Input 0".."Daemon Output 7" and
// "Mouse and Keyboard". Any of them may fail (no sequencer, no X display);
// each is deleted again by the handler it came from.
#pragma once

// Creates the ports; one log line for each that could not be made. Main
// thread, before the workers start.
void DaemonApp_PublishPorts();
// Deletes every port made by DaemonApp_PublishPorts (the keyboard/mouse one
// stops its poster thread). Main thread, after the workers stopped.
void DaemonApp_DeletePorts();
