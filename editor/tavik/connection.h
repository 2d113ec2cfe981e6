// The connection dialog: a modal FRAME "Connection" that lists the devices the
// hub finds (its tree is the hub's peer tree A) and lets the user pick one or
// type an address, then connects the runtime to it. Its modal result is 1 when
// the user connected, 2 when the user connected to download the device's
// project, 0 when the dialog was closed.
#pragma once

#include "foundation/base.h"
#include "foundation/str.h"

struct WINDOW;
struct TREEITEM;

// Controls of the dialog.
enum : u32 {
    CONNECT_TREE_ID = 100,              // the device tree
    CONNECT_ADDRESS_ID = 10,            // the address field
    CONNECT_MANUAL_ID = FOURCC("apim"), // "Enable Manual IP Assignment"
    CONNECT_CONNECT_ID = FOURCC("conn"),
    CONNECT_DOWNLOAD_ID = FOURCC("down"),
};

// Modal results.
enum : int {
    CONNECT_CLOSED = 0,
    CONNECT_UPLOAD = 1,
    CONNECT_DOWNLOAD = 2,
};

// The port a device's runtime listens on.
constexpr u32 CONNECT_DEVICE_PORT = 8002;

long Connect_Message(WINDOW* window, int message, long a, long b, long c);

// Under the hub's peer-list mutex, the peer whose item in peer tree A is the
// item: its ip and port, transport 1 (datagrams) or 2 (stream) and its device
// name. 1 when found, else 0 (outputs untouched). Main thread.
int Editor_LookupDevice(TREEITEM* item, u32* ip, u32* port, u32* transport, string* deviceName);

// A typed device address: exactly four decimal parts of 0..255 after the outer
// blanks are trimmed; 0.0.0.0, 255.255.255.255 and multicast (224.0.0.0/4)
// are no device. 1 with the address in *out, else 0.
int Connect_ParseAddress(const char* text, u32* out);
