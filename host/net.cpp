// Interfaces from getifaddrs, the host name from gethostname.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include "host/net.h"

// The index-th IPv4 address that is not 127.0.0.1 (host byte order), or the
// count of them when index is negative. -1 when the list cannot be read.
static i64 Walk(int index, u32* address)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return -1;
    i64 count = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        u32 ip = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (ip == 0x7F000001u) continue;
        if (count == index) {
            *address = ip;
            freeifaddrs(list);
            return count;
        }
        count++;
    }
    freeifaddrs(list);
    return index < 0 ? count : -1;
}

static NETSETTINGS s_hostRecord;

void Host_InitNetRecord() { s_hostRecord = NETSETTINGS(); }

const NETSETTINGS* Host_NetRecord() { return &s_hostRecord; }

int Mac_CountNetInterfaces()
{
    u32 unused;
    i64 n = Walk(-1, &unused);
    return n < 0 ? 0 : int(n);
}

int Mac_GetNetInterface(int index, NETSETTINGS* out)
{
    u32 ip = 0;
    if (index < 0 || !out || Walk(index, &ip) < 0) return 0;
    // Filled here, on the caller's record, so that two threads never mix
    // their answers; only the name comes from the host's record.
    out->name.Assign(s_hostRecord.name.text);
    out->linkUp = 1;
    out->speed = 100;
    out->dhcp = 1;
    out->reserved[0] = out->reserved[1] = out->reserved[2] = 0;
    out->dns1 = out->dns2 = 0;
    out->address = ip;
    out->netmask = 0xFFFFFF00u;
    out->gateway = (ip & 0xFFFFFF00u) | 1;
    out->serial = 2039841;
    out->port = 4660;
    out->reserved2 = 0;
    return 1;
}

bool Mac_GetHostName(string* name)
{
    char buffer[257];
    if (gethostname(buffer, sizeof buffer - 1) != 0) buffer[0] = 0;
    buffer[sizeof buffer - 1] = 0; // gethostname need not end a name it cut
    if (name) name->Assign(buffer);
    return true;
}
