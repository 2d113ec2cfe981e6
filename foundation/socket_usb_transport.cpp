// The slot for the USB transport and the socket calls that go through it.
#include <atomic>

#include "foundation/socket_local.h"

// Atomic so that a transport installed on one thread is seen whole by calls on another.
static std::atomic<const NET_USB_TRANSPORT*> s_transport{nullptr};

void Net_SetUsbTransport(const NET_USB_TRANSPORT* transport) { s_transport.store(transport); }

const NET_USB_TRANSPORT* Net_GetUsbTransport() { return s_transport.load(); }

int Net_UsbConnect(SOCKET* s, u32 port, const char* name, bool byName)
{
    // Each call loads the pointer once, so one call never mixes two transports.
    const NET_USB_TRANSPORT* t = s_transport.load();
    if (!t) {
        // Clearing the name makes Net_GetDeviceName give "" after a connect that had no transport.
        s->deviceName[0] = 0;
        return 0;
    }
    return t->connect(s, port, name, byName);
}

i32 Net_UsbSend(SOCKET* s, const void* bytes, i32 length)
{
    const NET_USB_TRANSPORT* t = s_transport.load();
    return t ? t->send(s, bytes, length) : -1;
}

i32 Net_UsbRecv(SOCKET* s, void* buffer, i32 length)
{
    const NET_USB_TRANSPORT* t = s_transport.load();
    // The -1 without a transport reaches Net_Recv's caller as an error.
    return t ? t->recv(s, buffer, length) : -1;
}

void Net_UsbDisconnect(SOCKET* s)
{
    if (!s->usb) return;
    if (const NET_USB_TRANSPORT* t = s_transport.load()) t->disconnect(s->usb);
    // Cleared even without a transport, so a later close or connect does not disconnect the same
    // connection again.
    s->usb = 0;
}

const char* Net_GetDeviceName(void* net, SOCKET* s) { return s ? s->deviceName : ""; }
