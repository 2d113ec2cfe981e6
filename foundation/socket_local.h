// Helpers shared by the socket modules.
#pragma once

#include "foundation/socket.h"

// The installed USB transport's calls; without a transport they fail.
int Net_UsbConnect(SOCKET* s, u32 port, const char* name, bool byName);
i32 Net_UsbSend(SOCKET* s, const void* bytes, i32 length);
i32 Net_UsbRecv(SOCKET* s, void* buffer, i32 length);
void Net_UsbDisconnect(SOCKET* s);
