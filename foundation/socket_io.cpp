// Sending, receiving and waiting on sockets.
#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include "foundation/clock.h"
#include "foundation/mem.h"
#include "foundation/os.h"
#include "foundation/socket_local.h"

i32 Net_Send(void* net, SOCKET* s, const void* bytes, i32 length)
{
    if (!s) return 0;
    if (s->kind == SOCKET_USB) return Net_UsbSend(s, bytes, length);
    // A USB send is passed to the transport unchecked; the length and buffer tests only guard
    // send.
    if (s->fd < 0 || length < 0 || (!bytes && length > 0)) return -1;
    // A peer that went away must give an error, not a signal that ends the program.
    return (i32)send(s->fd, bytes, (size_t)length, MSG_NOSIGNAL);
}

// Builds the destination like Net_Address in the socket-record module, whose helper is static to
// that file.
static i32 Net_SendOne(int fd, u32 ip, u32 port, const void* bytes, i32 length)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons((u16)port);
    return (i32)sendto(fd, bytes, (size_t)length, MSG_NOSIGNAL, (sockaddr*)&a, sizeof(a));
}

// One datagram to the broadcast address of every interface that is up.
static i32 Net_Broadcast(int fd, u32 port, const void* bytes, i32 length)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    i32 result = 0;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // On Linux, point-to-point links give their peer's address here, so they also get the
        // datagram.
        const sockaddr* b = i->ifa_broadaddr; // the destination of point-to-point links
        if (!b || b->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        u32 ip = ntohl(((const sockaddr_in*)b)->sin_addr.s_addr);
        if (ip == 0x7F000001u) continue;
        // A failed send is negative, so its sign bit stays set in the OR; the byte counts merge by
        // bits and are not a sum.
        result |= Net_SendOne(fd, ip, port, bytes, length);
    }
    freeifaddrs(list);
    return result;
}

i32 Net_SendTo(void* net, SOCKET* s, u32 ip, u32 port, const void* bytes, i32 length)
{
    if (!s) return 0;
    if (s->fd < 0 || length < 0 || (!bytes && length > 0)) return -1;
    if (ip == 0xFFFFFFFFu) return Net_Broadcast(s->fd, port, bytes, length);
    return Net_SendOne(s->fd, ip, port, bytes, length);
}

i32 Net_Recv(void* net, SOCKET* s, void* buffer, i32 length)
{
    if (!s) return 0;
    if (length <= 0) return 0;
    // With a null buffer a scratch buffer of the given length takes the data and is freed below,
    // so the bytes are read and discarded.
    void* scratch = nullptr;
    if (!buffer) {
        scratch = Sys_Malloc((size_t)length);
        if (!scratch) return 0;
        buffer = scratch;
    }
    i32 n;
    if (s->kind == SOCKET_USB)
        n = Net_UsbRecv(s, buffer, length);
    else if (s->fd < 0)
        n = -1;
    else {
        ssize_t r = recv(s->fd, buffer, (size_t)length, 0);
        // A stream read of 0 bytes means an orderly close by the peer, so it is reported as -1
        // rather than as nothing waiting.
        if (r == 0)
            n = -1; // the peer has closed
        else if (r < 0)
            n = (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        else
            n = (i32)r;
    }
    Sys_Free(scratch);
    return n;
}

// The kernel stamps datagrams on the wall clock; move the stamp onto the
// monotonic clock by its age.
static u64 Net_ArrivalTime(const timespec* stamp)
{
    u64 now = Time_Microseconds();
    if (!stamp || (stamp->tv_sec == 0 && stamp->tv_nsec == 0)) return now;
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    // Example: wall clock 100.000500 s, stamp 100.000200 s gives an age of 300 µs; with now at
    // 5,000,000 µs the arrival time is 4,999,700.
    i64 age = ((i64)wall.tv_sec - (i64)stamp->tv_sec) * 1000000 + ((i64)wall.tv_nsec - (i64)stamp->tv_nsec) / 1000;
    // A negative age (wall clock stepped back) or an age older than the monotonic clock's start
    // falls back to now.
    if (age < 0 || (u64)age > now) return now;
    return now - (u64)age;
}

i32 Net_RecvFromTimed(void* net, SOCKET* s, u32* ip, u32* port, void* buffer, i32 length, u64* time)
{
    if (time) *time = 0;
    if (!s || s->fd < 0 || !buffer || length < 0) return 0;
    sockaddr_in from = {};
    iovec io = {buffer, (size_t)length};
    // Room for one timestamp message plus 64 spare bytes for other control messages; the alignment
    // is what the CMSG macros expect of the buffer.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + 64];
    msghdr m = {};
    m.msg_name = &from;
    m.msg_namelen = sizeof(from);
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof(control);
    ssize_t r = recvmsg(s->fd, &m, 0);
    // An error, an empty datagram and nothing waiting all return 0, and the outs are not touched.
    if (r <= 0) return 0;
    if (ip) *ip = ntohl(from.sin_addr.s_addr);
    if (port) *port = ntohs(from.sin_port);
    if (time) {
        const timespec* stamp = nullptr;
        timespec copy;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS &&
                c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
                // Copied with memcpy because CMSG_DATA may not be aligned for a timespec; if
                // several stamps arrive the last is used.
                memcpy(&copy, CMSG_DATA(c), sizeof(copy));
                stamp = &copy;
            }
        }
        *time = Net_ArrivalTime(stamp);
    }
    return (i32)r;
}

i32 Net_RecvFrom(void* net, SOCKET* s, u32* ip, u32* port, void* buffer, i32 length)
{
    return Net_RecvFromTimed(net, s, ip, port, buffer, length, nullptr);
}

int Net_Select(void* net, SOCKET* s, bool read, bool write, u32 timeoutMs)
{
    if (!s) return 0;
    // A USB socket is polled on its usbmux connection value; with no connection it reports not
    // ready.
    int fd = s->kind == SOCKET_USB ? (s->usb ? s->usb : -1) : s->fd;
    if (fd < 0) return 0;
    pollfd p = {fd, (short)((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0};
    // timeoutMs 0 becomes -1, poll's wait without limit; values above the int range are clamped.
    int wait = timeoutMs == 0 ? -1 : timeoutMs > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)timeoutMs;
    u64 end = Time_Milliseconds() + timeoutMs;
    for (;;) {
        int ready = poll(&p, 1, wait);
        if (ready > 0) return p.revents ? 1 : 0;
        if (ready == 0 || errno != EINTR) return 0;
        // After an interrupt only the remaining time is waited: with 1000 ms and an interrupt at
        // 400 ms the next poll waits 600 ms. Without a limit the wait stays -1.
        if (timeoutMs) {
            u64 now = Time_Milliseconds();
            if (now >= end) return 0;
            wait = (int)(end - now);
        }
    }
}
