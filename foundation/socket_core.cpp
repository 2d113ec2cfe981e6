// Socket records: creation, options, binding, listening, accepting, connecting.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/mem.h"
#include "foundation/socket_local.h"
#include "foundation/error.h"

static char g_netContext;
void* const Net_Context = &g_netContext;

// The wait of Net_Connect for the handshake.
static const int NET_CONNECT_WAIT_MS = 2500;

// Reads the file status flags and rewrites them with only O_NONBLOCK changed, so the other flags
// are kept; when the read fails nothing is changed.
static void Net_SetNonBlocking(int fd, bool on)
{
    int fl = fcntl(fd, F_GETFL, 0);
    if (fl < 0) return;
    fcntl(fd, F_SETFL, on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK));
}

static int Net_SetFlag(int fd, int level, int name, int value)
{
    return setsockopt(fd, level, name, &value, sizeof(value));
}

// A USB socket gets no descriptor here: it stays at fd -1 with flags 0 from the zeroed allocation
// until the transport connects it. The UDP and TCP descriptors carry SOCK_CLOEXEC, so programs
// started by exec do not inherit them.
SOCKET* Net_Create(void* net, i32 kind, i32 sendSize, i32 recvSize)
{
    if (kind != SOCKET_UDP && kind != SOCKET_TCP && kind != SOCKET_USB) return nullptr;
    SOCKET* s = (SOCKET*)Sys_Calloc(1, sizeof(SOCKET));
    if (!s) return nullptr;
    s->kind = kind;
    s->fd = -1;
    if (kind == SOCKET_USB) return s;

    if (kind == SOCKET_UDP) {
        s->fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (s->fd < 0) {
            Sys_Free(s);
            return nullptr;
        }
        // Without SO_BROADCAST the system refuses datagrams to broadcast addresses, which the
        // broadcast path of Net_SendTo sends. Address reuse starts on; NET_OPTION_REUSE_ADDRESS
        // turns it off for a port that must not be shared.
        if (Net_SetFlag(s->fd, SOL_SOCKET, SO_BROADCAST, 1) != 0) Sys_SetLastError("Unable to use Broadcast socket");
        if (Net_SetFlag(s->fd, SOL_SOCKET, SO_REUSEADDR, 1) != 0) Sys_SetLastError("Unable to configure socket");
        // Arrival stamps; without them the receive time stands in.
        Net_SetFlag(s->fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
    } else {
        s->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (s->fd < 0) {
            Sys_Free(s);
            return nullptr;
        }
        if (Net_SetFlag(s->fd, SOL_SOCKET, SO_REUSEADDR, 1) != 0) Sys_SetLastError("Unable to set reaadr on socket");
        // With linger on, a close of a blocking socket waits up to 10 s for unsent data. The 10 s
        // send time-out bounds each send once the socket is switched to blocking.
        linger lg = {1, 10};
        if (setsockopt(s->fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg)) != 0)
            Sys_SetLastError("Unable to set linger on socket");
        timeval tv = {10, 0};
        if (setsockopt(s->fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv)) != 0)
            Sys_SetLastError("Unable to set timeout on socket");
    }
    s->flags = 0;
    // Sockets start non-blocking so that the main loop can poll them every frame; flags stays 0 to
    // match.
    Net_SetNonBlocking(s->fd, true);
    return s;
}

void Net_Close(void* net, SOCKET* s)
{
    if (!s) return;
    // Switching back to blocking mode first makes the close wait under the linger set at creation.
    Net_SetOption(net, s, NET_OPTION_BLOCKING, 1);
    if (s->fd >= 0) {
        shutdown(s->fd, SHUT_RDWR);
        close(s->fd);
        s->fd = -1;
    }
    // The usbmux connection is dropped after the descriptor for every kind; it does nothing when
    // no connection is open.
    Net_UsbDisconnect(s);
    Sys_Free(s);
}

int Net_SetOption(void* net, SOCKET* s, i32 option, i32 value)
{
    if (!s) return 0;
    // The result is 0 for a socket without a descriptor (USB) or when setsockopt fails. The
    // blocking flag below is recorded even without a descriptor, so that case always returns 1.
    if (option == NET_OPTION_REUSE_ADDRESS)
        return s->fd >= 0 && Net_SetFlag(s->fd, SOL_SOCKET, SO_REUSEADDR, value != 0) == 0;
    if (option != NET_OPTION_BLOCKING) return 0;
    if (value)
        s->flags |= SOCKET_BLOCKING;
    else
        s->flags &= ~(u32)SOCKET_BLOCKING;
    if (s->fd >= 0) Net_SetNonBlocking(s->fd, value == 0);
    return 1;
}

bool Net_TestFlags(void* net, SOCKET* s, u32 bits) { return s && (s->flags & bits) != 0; }

static sockaddr_in Net_Address(u32 ip, u32 port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    // The port is cut to 16 bits: 70000 becomes 4464.
    a.sin_port = htons((u16)port);
    return a;
}

int Net_Bind(void* net, SOCKET* s, u32 port)
{
    if (!s || s->fd < 0) return 0;
    // INADDR_ANY is 0, so it is the same in host and network order.
    sockaddr_in a = Net_Address(INADDR_ANY, port);
    return bind(s->fd, (sockaddr*)&a, sizeof(a)) == 0 ? 1 : 0;
}

int Net_Listen(void* net, SOCKET* s, i32 backlog)
{
    if (!s || s->fd < 0) return 0;
    return listen(s->fd, backlog) == 0 ? 1 : 0;
}

SOCKET* Net_Accept(void* net, SOCKET* s, u32* ip, u32* port)
{
    if (!s || s->fd < 0) return nullptr;
    sockaddr_in a = {};
    socklen_t len = sizeof(a);
    // accept4 makes the new descriptor non-blocking itself; its zeroed record has flags 0, which
    // matches. On a non-blocking listener with nothing pending the call fails at once and gives
    // null.
    int fd = accept4(s->fd, (sockaddr*)&a, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    SOCKET* c = (SOCKET*)Sys_Calloc(1, sizeof(SOCKET));
    if (!c) {
        close(fd);
        return nullptr;
    }
    // An accepted connection is a stream like the listener.
    c->kind = SOCKET_TCP;
    c->fd = fd;
    if (ip) *ip = ntohl(a.sin_addr.s_addr);
    if (port) *port = ntohs(a.sin_port);
    return c;
}

u32 Net_GetLocalPort(void* net, SOCKET* s)
{
    if (!s || s->fd < 0) return 0;
    sockaddr_in a = {};
    socklen_t len = sizeof(a);
    if (getsockname(s->fd, (sockaddr*)&a, &len) != 0 || a.sin_family != AF_INET) return 0;
    // After Net_Bind with port 0 this gives the port the system chose.
    return ntohs(a.sin_port);
}

int Net_Connect(void* net, SOCKET* s, u32 ip, u32 port)
{
    // ip 0 is refused before the kind is checked, so a USB connect also needs a non-zero ip, which
    // is not passed on.
    if (!s || ip == 0) return 0;
    if (s->kind == SOCKET_USB) return Net_UsbConnect(s, port, nullptr, false);
    if (s->fd < 0) return 0;
    sockaddr_in a = Net_Address(ip, port);
    // On a non-blocking socket connect returns EINPROGRESS while the handshake runs; the poll
    // below waits for its outcome. An interrupted poll starts the full 2.5 s wait again.
    if (connect(s->fd, (sockaddr*)&a, sizeof(a)) != 0 && errno != EINPROGRESS) return 0;
    pollfd p = {s->fd, POLLIN | POLLOUT, 0};
    int ready;
    do ready = poll(&p, 1, NET_CONNECT_WAIT_MS);
    while (ready < 0 && errno == EINTR);
    // On a time-out the descriptor is kept, with the attempt possibly still under way.
    if (ready <= 0 || !(p.revents & (POLLIN | POLLOUT | POLLERR | POLLHUP))) return 0;
    int err = 0;
    socklen_t len = sizeof(err);
    // SO_ERROR holds the handshake's outcome; 0 means connected.
    if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return 0;
    if (err != 0) {
        shutdown(s->fd, SHUT_RDWR);
        close(s->fd);
        // With the descriptor gone, later calls on this socket, Net_Connect included, return 0 or
        // -1.
        s->fd = -1;
        return 0;
    }
    return 1;
}
