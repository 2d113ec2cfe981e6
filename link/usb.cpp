// USB streams to devices attached by cable, through the usbmuxd service.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <usbmuxd.h>

#include "foundation/str.h"
#include "link/usb.h"

// Receive time-outs of a blocking and a non-blocking USB socket.
static const unsigned NET_USB_WAIT_BLOCKING_MS = 5000;
static const unsigned NET_USB_WAIT_POLLING_MS = 1;

static int Usb_Connect(SOCKET* s, u32 port, const char* name, bool byName)
{
    s->deviceName[0] = 0;
    usbmuxd_device_info_t* devices = nullptr;
    int n = usbmuxd_get_device_list(&devices);
    if (n < 0) return 0;
    int connected = 0;
    for (int i = 0; i < n && !connected; i++) {
        const usbmuxd_device_info_t* d = &devices[i];
        if (byName && name && *name && strcmp(d->udid, name) != 0) continue;
        int fd = usbmuxd_connect(d->handle, (unsigned short)(port & 0xFFFF));
        if (fd < 0) continue;
        // The record keeps 0 for "no connection"; move a connection that got
        // descriptor 0 elsewhere so that it is neither lost nor mistaken.
        if (fd == 0) {
            int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
            usbmuxd_disconnect(fd);
            if (moved < 0) continue;
            fd = moved;
        }
        if (s->usb) usbmuxd_disconnect(s->usb);
        s->usb = fd;
        size_t len = strnlen(d->udid, sizeof(d->udid));
        if (len > sizeof(s->deviceName) - 1) len = sizeof(s->deviceName) - 1;
        memcpy(s->deviceName, d->udid, len);
        s->deviceName[len] = 0;
        connected = 1;
    }
    usbmuxd_device_list_free(&devices);
    return connected;
}

int Net_ConnectUsb(void* net, SOCKET* s, u32 port, const char* deviceName)
{
    if (!s || s->kind != SOCKET_USB) return 0;
    Usb_Install();
    return Usb_Connect(s, port, deviceName, true);
}

int Net_ListUsbDevices(void* net, dstring* names, i32 max)
{
    if (!names || max < 1) return 0;
    usbmuxd_device_info_t* devices = nullptr;
    int n = usbmuxd_get_device_list(&devices);
    if (n < 0) return 0;
    int count = n < max ? n : max;
    for (int i = 0; i < count; i++)
        names[i].AssignN(devices[i].udid, (i32)strnlen(devices[i].udid, sizeof(devices[i].udid)));
    usbmuxd_device_list_free(&devices);
    return count;
}

// The library sends with MSG_NOSIGNAL, so a device that went away gives an
// error here rather than a signal.
static i32 Usb_Send(SOCKET* s, const void* bytes, i32 length)
{
    if (!s->usb || length < 0 || (!bytes && length > 0)) return -1;
    uint32_t sent = 0;
    // A failed send is a failure, not "nothing sent".
    if (usbmuxd_send(s->usb, (const char*)bytes, (uint32_t)length, &sent) < 0) return -1;
    return (i32)sent;
}

static i32 Usb_Recv(SOCKET* s, void* buffer, i32 length)
{
    if (!s->usb) return -1;
    uint32_t got = 0;
    unsigned wait = (s->flags & SOCKET_BLOCKING) ? NET_USB_WAIT_BLOCKING_MS : NET_USB_WAIT_POLLING_MS;
    int r = usbmuxd_recv_timeout(s->usb, (char*)buffer, (uint32_t)length, &got, wait);
    if (r == -ETIMEDOUT) return 0;
    if (r < 0) return -1;
    return (i32)got;
}

static void Usb_Disconnect(i32 connection) { usbmuxd_disconnect(connection); }

static const NET_USB_TRANSPORT s_usbmux = {Usb_Connect, Usb_Send, Usb_Recv, Usb_Disconnect};

void Usb_Install() { Net_SetUsbTransport(&s_usbmux); }
