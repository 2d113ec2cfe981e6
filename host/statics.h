// The host's process-wide records, set up once at start-up in a fixed order,
// each with its tear-down registered for process exit. Records that live
// above the host (the port handlers' lists of the device link) come in
// through a set-up call the program installs before Mac_InitStatics runs.
#pragma once

// Installs the set-up of the port handlers' lists (null: none). It runs last,
// after the host's own records, and registers its own tear-down.
void Host_SetPortStatics(void (*setup)());
// In this order: the OS-window list (emptied; at exit only unlinked), the
// host's network-settings record (empty name), then the port handlers' lists.
// Runs once per process: later calls do nothing.
void Mac_InitStatics();
