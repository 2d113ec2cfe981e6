// The computer's IPv4 interfaces and host name as the device runtime asks for
// them.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

// Network settings of one interface. Only the address, netmask and gateway
// come from the computer; the rest are the fixed values the callers expect.
struct NETSETTINGS {
    cstring<16> name; // empty
    u32 linkUp;       // 1
    u32 speed;        // 100
    u8 dhcp;          // 1
    u8 reserved[3];
    u32 dns1, dns2; // 0
    u32 address;    // IPv4 address, host byte order
    u32 netmask;    // 255.255.255.0
    u32 gateway;    // the address with its last byte 1
    u32 serial;     // 2039841
    u16 port;       // 4660
    u16 reserved2;
};

// The host's own record, whose name every filled record copies: set up empty
// at start-up (Mac_InitStatics) and again at exit.
void Host_InitNetRecord();
const NETSETTINGS* Host_NetRecord();

// IPv4 interface addresses other than 127.0.0.1; 0 when the list cannot be read.
int Mac_CountNetInterfaces();
// Fills out for the index-th such address, in the list's order: 1, else 0
// (negative or too large an index, an unreadable list, a null out) with out
// untouched. Safe to call from several threads.
int Mac_GetNetInterface(int index, NETSETTINGS* out);
// The machine's host name (at most 256 bytes) assigned to name; always true.
bool Mac_GetHostName(string* name);
