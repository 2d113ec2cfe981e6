// USB streams to devices attached by cable, through the usbmuxd service.
#pragma once

#include "foundation/socket.h"
#include "foundation/str.h"

// Installs the usbmuxd transport behind USB sockets (start-up does this;
// Net_ConnectUsb does it too, so a direct caller needs nothing more).
void Usb_Install();
// USB sockets: connects to the port of the device with that identifier (null
// or empty: the first device that accepts). 1 or 0.
int Net_ConnectUsb(void* net, SOCKET* s, u32 port, const char* deviceName);
// Identifiers of up to max attached USB devices into names; their number, 0
// when max < 1 or usbmux cannot be reached.
int Net_ListUsbDevices(void* net, dstring* names, i32 max);
