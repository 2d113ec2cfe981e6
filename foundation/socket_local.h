// Helpers shared by the socket modules.
#pragma once

#include "foundation/socket.h"

// The installed USB transport's calls; without a transport they fail.
int Net_UsbConnect(SOCKET* s, u32 port, const char* name, bool byName);
i32 Net_UsbSend(SOCKET* s, const void* bytes, i32 length);
i32 Net_UsbRecv(SOCKET* s, void* buffer, i32 length);
void Net_UsbDisconnect(SOCKET* s);

// Test hook of the host-name lookup worker; null in the programs. The worker
// calls it with the name when it starts (NET_RESOLVE_STARTING) and again once
// the result is stored (NET_RESOLVE_STORED; under the resolver's lock, so it
// must not call the resolver). The name is valid only during the call. A test
// blocks in the first call to hold a lookup while it runs and waits for the
// second to know it is over. Set it only while no lookup is running.
enum : int { NET_RESOLVE_STARTING = 0, NET_RESOLVE_STORED = 1 };
extern void (*Net_ResolveHook)(const char* name, int stage);
