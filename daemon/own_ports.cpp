// The daemon's own ports, each remembered with the handler that made it.
#include <cstdlib>
#include <cstring>

#include "daemon/daemon_hub.h"
#include "daemon/own_ports.h"
#include "foundation/error.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "link/kbmouse_ports.h"
#include "link/midi_ports.h"

namespace {

struct OWNPORT {
    PORT_HANDLER* handler;
    void* port;
};

// 16 MIDI ports and the keyboard/mouse port.
OWNPORT s_ownPorts[17];
int s_ownPortCount = 0;

// False when the port could not be made.
bool Publish(PORT_HANDLER* handler, u32 kind, const char* name)
{
    void* port = handler->CreatePort(kind, name, nullptr, nullptr, 1);
    if (port) s_ownPorts[s_ownPortCount++] = {handler, port};
    return port != nullptr;
}

const char* LastError(const char* otherwise) { return Sys_GetLastError() ? Sys_GetLastError() : otherwise; }

} // namespace

void DaemonApp_PublishPorts()
{
    cstring<64> name;
    for (int n = 0; n < 16; n++) {
        name.Format(n % 2 ? "Daemon Output %d" : "Daemon Input %d", n / 2);
        if (!Publish(&Midi_Ports, u32(n % 2), name.text))
            Mac_Log("Tavik Daemon: no MIDI port \"%s\": %s\n", name.text, LastError(""));
    }
    if (getenv("TAVIK_MIDI") && strcmp(getenv("TAVIK_MIDI"), "memory-loop") == 0) DaemonApp_JoinMemoryCables();
    // Events from peers are posted to this computer: that needs an X display.
    if (!Publish(&KbMouse_Ports, 1, "Mouse and Keyboard"))
        Mac_Log("Tavik Daemon: no \"Mouse and Keyboard\" port: %s\n", LastError("no input poster"));
}

void DaemonApp_DeletePorts()
{
    for (int i = s_ownPortCount - 1; i >= 0; i--) s_ownPorts[i].handler->DeletePort(s_ownPorts[i].port);
    s_ownPortCount = 0;
}
