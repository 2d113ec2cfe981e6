// The saved port connections on the hub: restoring a line as a sticky
// binding, and collecting the bindings for the preference "Setup".
#include "daemon/daemon.h"
#include "daemon/input_consent.h"
#include "daemon/setup.h"
#include "foundation/error.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/thread.h"
#include "foundation/xml.h"
#include "host/prefs.h"
#include "link/hub.h"
#include "link/port_handler.h"

void Setup_RestoreTarget(DAEMON* hub, const SETUP_TARGET* target)
{
    // Kind and direction are cut to one bit each and pick the list: a keyboard/mouse output (1, 1)
    // is ports[3]. Setup_Collect reads the same index back as index >> 1 and index & 1.
    u32 kind = target->kind & 1, direction = target->direction & 1;
    SHAREDPORTLIST* list = &hub->ports[kind * 2 + direction];
    // The list's mutex is the one every binding change takes.
    if (!Mutex_Lock(list->mutex)) return;
    SHAREDPORT* port = BsTree_FindName(list, target->local.text);
    if (!port) {
        // A port that does not exist yet is only worth keeping with a remote end.
        if (target->remote.length == 0 || list->count >= LINK_MAX_SHARED_PORTS) {
            Mutex_Unlock(list->mutex);
            return;
        }
        port = new SHAREDPORT(hub, kind, direction);
        if (!port) {
            Mutex_Unlock(list->mutex);
            return;
        }
        port->AssignString(&target->local);
        BsTree_Insert(list, port, false);
        // The new port is inserted and announced while the list's mutex is still held.
        hub->PortAdded(port);
    }
    port->peerName.AssignString(&target->host);
    port->remoteName.AssignString(&target->remote);
    Setup_RestoreAddress(port, target->address.text);
    if (kind == 1 && direction == 1 && target->address.length == 0) Consent_NoteSavedWithoutAddress(target->host.text);
    // A fresh binding id with no peer bound yet; sticky 1 is what makes Setup_Collect save it
    // again.
    port->bindingId = Daemon_NewBindingId(hub);
    port->boundPeer = nullptr;
    port->sticky = 1;
    // The port is opened only when it is present and has no handle yet.
    if (!port->handle && port->present) port->handle = Daemon_PortHandler(kind)->OpenPort(direction, port->text);
    Mutex_Unlock(list->mutex);
    // Logged after the unlock; DaemonApp_LogText writes control bytes as \xNN.
    Mac_Log("Tavik Daemon: saved connection of \"%s\" to \"%s\" of \"%s\" restored\n",
            DaemonApp_LogText(target->local.text).c_str(), DaemonApp_LogText(target->remote.text).c_str(),
            DaemonApp_LogText(target->host.text).c_str());
}

void Setup_RestoreAddress(SHAREDPORT* port, const char* address)
{
    // Four dotted numbers are a datagram peer's address; anything else names a USB device.
    u32 ip = 0, dots = 0;
    bool dotted = address && *address;
    for (const char* c = address; dotted && *c; c++) {
        dots += *c == '.';
        dotted = (*c >= '0' && *c <= '9') || *c == '.';
    }
    const char* end = dotted && dots == 3 ? Str_ParseIp(address, &ip) : nullptr;
    // Every address field is reset first, so nothing of a previous address is left over.
    port->peerIp = port->peerPort = 0;
    port->peerDeviceName.Clear();
    port->peerTransport = 1;
    if (end && !*end && ip != 0)
        port->peerIp = ip;
    else if (address && *address) {
        port->peerDeviceName.Assign(address);
        port->peerTransport = 2;
    }
}

void Setup_AddressOf(const SHAREDPORT* port, string* address)
{
    address->Clear();
    // Only keyboard/mouse outputs save an address, and a device name wins when the transport is 2.
    if (port->kind != 1 || port->direction != 1) return;
    if (port->peerTransport == 2 && port->peerDeviceName.length > 0)
        address->AssignString(&port->peerDeviceName);
    else if (port->peerIp != 0)
        address->FormatIp(port->peerIp);
}

int DaemonApp_ReadTarget(XML_TAG* tag, void* context, i32 event)
{
    // Each tag is taken once: on its opening or empty form, not on its close.
    if (event == XML_EVENT_CLOSE) return 0;
    SETUP_TARGET target;
    if (Setup_TakeTarget(tag, &target)) Setup_RestoreTarget(static_cast<DAEMON*>(context), &target);
    return 0;
}

int Setup_Restore(DAEMON* hub, const char* text)
{
    XML_DOCUMENT document;
    int ok = Xml_Parse(&document, text ? text : "", DaemonApp_ReadTarget, hub);
    while (XML_TAG* tag = document.first) delete tag;
    // Runs even after a parse error, over whatever lines were restored.
    DaemonApp_NoteUsersPeers(hub);
    return ok;
}

void Setup_Collect(DAEMON* hub, string* text)
{
    for (u32 index = 0; index < 4; index++) {
        SHAREDPORTLIST* list = &hub->ports[index];
        // Each list is locked only while it is walked; a list that cannot be locked is left out of
        // the text.
        if (!Mutex_Lock(list->mutex)) continue;
        for (SHAREDPORT* port = list->first; port; port = port->next)
            if (port->sticky == 1 && port->peerName.length > 0) {
                cstring<128> address;
                Setup_AddressOf(port, &address);
                Setup_AppendTarget(text, index >> 1, index & 1, port->text, port->peerName.text, port->remoteName.text,
                                   address.text);
            }
        Mutex_Unlock(list->mutex);
    }
}

bool Setup_Save(DAEMON* hub)
{
    dstring text;
    Setup_Collect(hub, &text);
    if (Mac_WritePrefString("Setup", &text)) return true;
    Mac_Log("Tavik Daemon: the connections could not be saved: %s\n",
            Sys_GetLastError() ? Sys_GetLastError() : "unknown reason");
    return false;
}

bool Setup_Load(DAEMON* hub)
{
    dstring text;
    if (!Mac_ReadPrefString("Setup", &text)) return false;
    // A damaged text is still restored as far as it reads; a parse error is only logged, and the
    // result is still true.
    const char* setup = text.text ? text.text : "";
    // The save at exit writes only what was restored: keep the rest first.
    if (!Setup_IsWhole(setup)) Prefs_KeepAsBad("the saved connections \"Setup\" are damaged");
    if (!Setup_Restore(hub, setup))
        Mac_Log("Tavik Daemon: the saved connections stop at an error: %s\n",
                Sys_GetLastError() ? Sys_GetLastError() : "");
    return true;
}
