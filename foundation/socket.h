// UDP, TCP and USB stream sockets behind one record and one set of calls, all
// non-blocking by default so that the main loop can poll them every frame, and
// host-name lookups.
//
// Addresses are IPv4 in host order (first dotted part in the top byte); ports
// are host-order 16-bit values. Every operation first takes a network-context
// pointer, which callers pass as Net_Context and the layer does not use. A
// null socket makes every call return 0 (or null) and do nothing. A socket is
// used by one thread at a time.
#pragma once

#include "foundation/base.h"

class string;
class dstring;

enum {
    SOCKET_UDP = 0, // datagrams
    SOCKET_TCP = 1, // stream, listening or connecting
    SOCKET_USB = 2, // stream to a device attached by cable, through usbmuxd
};

// Flags bits.
enum {
    SOCKET_BLOCKING = 1,
};

// Options of Net_SetOption.
enum {
    NET_OPTION_BLOCKING = 1,
    // Address reuse on (value != 0) or off. Two UDP sockets that both ask for
    // it share a port on Linux, so a port that must stay one program's own is
    // bound without it.
    NET_OPTION_REUSE_ADDRESS = 2,
};

struct SOCKET {
    i32 kind;             // SOCKET_UDP, SOCKET_TCP or SOCKET_USB
    i32 fd;               // the socket descriptor, -1 when none (always -1 for USB)
    u32 flags;            // SOCKET_BLOCKING
    i32 usb;              // the usbmux connection, 0 when none
    char deviceName[128]; // identifier of the connected USB device, else empty
};

// The one network context callers pass.
extern void* const Net_Context;

// A new socket of the kind, null on failure or for an unknown kind. The buffer
// sizes are not applied. Option failures are reported in the last error and do
// not stop the creation.
SOCKET* Net_Create(void* net, i32 kind, i32 sendSize, i32 recvSize);
// Back to blocking mode, shut down and close, disconnect from usbmux, free.
void Net_Close(void* net, SOCKET* s);
// NET_OPTION_BLOCKING: value != 0 blocks; NET_OPTION_REUSE_ADDRESS: value != 0
// allows address reuse. 1 when the option was set, else 0.
int Net_SetOption(void* net, SOCKET* s, i32 option, i32 value);
// True when the flags have any of the bits.
bool Net_TestFlags(void* net, SOCKET* s, u32 bits);
// Binds to any local address and the port (0: any free port); 1 on success.
int Net_Bind(void* net, SOCKET* s, u32 port);
int Net_Listen(void* net, SOCKET* s, i32 backlog);
// One pending connection as a new non-blocking stream socket, with the peer's
// address and port in the optional outs; null when none waits or on error.
SOCKET* Net_Accept(void* net, SOCKET* s, u32* ip, u32* port);
// The bound local port, 0 on error.
u32 Net_GetLocalPort(void* net, SOCKET* s);
// Connects, waiting at most 2.5 s; 1 connected, 0 failed (a refused connection
// also loses its descriptor). A USB socket connects to the port of the first
// attached device that accepts; ip must only be non-zero.
int Net_Connect(void* net, SOCKET* s, u32 ip, u32 port);
// The connected USB device's identifier; "" for a null socket.
const char* Net_GetDeviceName(void* net, SOCKET* s);
// Bytes sent, negative on error (never raises SIGPIPE).
i32 Net_Send(void* net, SOCKET* s, const void* bytes, i32 length);
// One datagram to ip:port; ip 0xFFFFFFFF sends one to the broadcast address of
// every interface that is up (127.0.0.1 excepted) and returns the OR of the
// results (negative when one failed, 0 when no interface qualified).
i32 Net_SendTo(void* net, SOCKET* s, u32 ip, u32 port, const void* bytes, i32 length);
// Bytes received; 0 when nothing waits (a USB receive also after its time-out),
// -1 on error or once the peer has closed. A null buffer discards the data.
i32 Net_Recv(void* net, SOCKET* s, void* buffer, i32 length);
// One datagram; the sender goes to the optional outs. 0 when nothing waits or
// on error.
i32 Net_RecvFrom(void* net, SOCKET* s, u32* ip, u32* port, void* buffer, i32 length);
// Net_RecvFrom that also gives the datagram's arrival time in microseconds of
// Time_Microseconds when time is not null.
i32 Net_RecvFromTimed(void* net, SOCKET* s, u32* ip, u32* port, void* buffer, i32 length, u64* time);
// Waits until the socket is readable (read) and/or writable (write); timeout 0
// waits without limit. 1 when ready, else 0.
int Net_Select(void* net, SOCKET* s, bool read, bool write, u32 timeoutMs);

// ---- Host names ------------------------------------------------------------------------

struct HOSTLOOKUP;

typedef void (*HOSTLOOKUP_CALLBACK)(u32 ip, void* context);

// Blocking lookup: the first IPv4 address, 0 when the name is null, unknown or
// has none.
u32 Net_Resolve(void* net, const char* name);
// Starts a lookup on a worker thread; its result (0 when none) reaches the
// callback on the main thread from Net_PollResolves. Null when name is null or
// empty, callback is null or the lookup cannot start.
HOSTLOOKUP* Net_ResolveAsync(void* net, const char* name, HOSTLOOKUP_CALLBACK callback, void* context);
// Drops the lookup; its callback is never called.
void Net_CancelResolve(void* net, HOSTLOOKUP* lookup);
// Delivers finished lookups; the main-loop step calls it. Returns the number of
// callbacks made.
int Net_PollResolves();
// This computer's host name.
void Net_GetHostName(void* net, string* name);

// ---- USB transport ---------------------------------------------------------------------

// USB sockets reach devices through a transport that the device-link layer
// installs at start-up (link/usb.h). Until one is installed, USB sockets
// cannot connect, and their sends and receives fail.
struct NET_USB_TRANSPORT {
    // Connects: every attached device in list order, or with byName and a
    // non-empty name only the device with that identifier; sets s->usb and
    // s->deviceName. 1 or 0.
    int (*connect)(SOCKET* s, u32 port, const char* name, bool byName);
    i32 (*send)(SOCKET* s, const void* bytes, i32 length);
    i32 (*recv)(SOCKET* s, void* buffer, i32 length);
    void (*disconnect)(i32 connection);
};

// Installs the transport; null removes it.
void Net_SetUsbTransport(const NET_USB_TRANSPORT* transport);
const NET_USB_TRANSPORT* Net_GetUsbTransport();
