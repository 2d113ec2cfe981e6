// Connecting the link, closing it and renewing the OSC socket.
#include "foundation/clock.h"
#include "foundation/error.h"
#include "foundation/mem.h"
#include "foundation/socket.h"
#include "link/usb.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"

void Engine_FreeSendQueue(ENGINE* engine);
void Engine_ClearReceive(ENGINE* engine);

namespace {

constexpr i32 LINK_BUFFER = 16384;

u32 Osc_DefaultPort(ENGINE* engine) { return 8000 + 3 * (engine->editorMode != 0); }

// A new OSC socket bound to port; null, with the last error set, when it
// cannot be made or bound.
SOCKET* Osc_Open(u32 port)
{
    SOCKET* s = Net_Create(Net_Context, SOCKET_UDP, LINK_BUFFER, LINK_BUFFER);
    if (!s) return nullptr;
    if (port && Net_Bind(Net_Context, s, port)) return s;
    Net_Close(Net_Context, s);
    return nullptr;
}

} // namespace

void Engine_CloseLink(ENGINE* engine)
{
    if (!engine) return;
    if (engine->link) Net_Close(Net_Context, engine->link);
    engine->link = nullptr;
    // Both halves go: the rest of an old frame must not reach a new link.
    Engine_FreeSendQueue(engine);
    Engine_ClearReceive(engine);
}

void Engine_DestructLink(ENGINE* engine)
{
    // Normally the engine's stop has closed the link already.
    Engine_CloseLink(engine);
}

int Engine_ConnectDevice(ENGINE* engine, u32 ip, u32 port, i32 kind, const char* deviceName)
{
    if (!engine) return 0;
    Engine_CloseLink(engine);
    engine->synchroTarget.mode = 0;
    engine->deviceIp = ip;
    engine->devicePort = port;
    engine->connectTime = Mac_GetMilliseconds();
    engine->link = Net_Create(Net_Context, kind, LINK_BUFFER, LINK_BUFFER);
    if (!engine->link) return 0;
    int connected;
    if (kind == SOCKET_USB && deviceName && *deviceName)
        connected = Net_ConnectUsb(Net_Context, engine->link, port, deviceName);
    else
        connected = Net_Connect(Net_Context, engine->link, ip, port);
    if (!connected) {
        Net_Close(Net_Context, engine->link);
        engine->link = nullptr;
        return 0;
    }
    engine->lastSendTime = Mac_GetMilliseconds();
    // The device answers OSC on the link's local port. A USB link has none,
    // and the port may be taken: then the usual port, and the link stays.
    if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
    engine->oscSocket = Osc_Open(Net_GetLocalPort(Net_Context, engine->link));
    if (!engine->oscSocket) {
        u32 fallback = Osc_DefaultPort(engine);
        engine->oscSocket = Osc_Open(fallback);
        if (!engine->oscSocket)
            Sys_SetLastError(
                "Couldn't bind to port %d. Please check if port is used by another application or service.",
                int(fallback));
    }
    return 1;
}

int Engine_ResetOscSocket(ENGINE* engine)
{
    if (!engine) return 0;
    Engine_CloseLink(engine);
    // The frame clock stood still while connected: time goes on from there.
    if (engine->editorMode == 1) Mac_SetSeconds(Parser_ToFloat(&engine->timeValue));
    engine->synchroTarget.mode = 0;
    if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
    engine->oscSocket = Net_Create(Net_Context, SOCKET_UDP, LINK_BUFFER, LINK_BUFFER);
    if (!engine->oscSocket) return 0;
    u32 port = Osc_DefaultPort(engine);
    if (!Net_Bind(Net_Context, engine->oscSocket, port)) {
        Net_Close(Net_Context, engine->oscSocket);
        engine->oscSocket = nullptr;
        Sys_SetLastError("Couldn't bind to port %d. Please check if port is used by another application or service.",
                         int(port));
        return 0;
    }
    return 1;
}
