// Helpers shared by the socket modules.
#pragma once

#include "foundation/socket.h"

// Connects a USB socket: every attached device in list order, or with byName
// and a non-empty name only the device with that identifier. 1 or 0.
int Net_UsbConnect(SOCKET* s, u32 port, const char* name, bool byName);
i32 Net_UsbSend(SOCKET* s, const void* bytes, i32 length);
i32 Net_UsbRecv(SOCKET* s, void* buffer, i32 length);
