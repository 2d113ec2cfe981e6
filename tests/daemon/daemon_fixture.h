// Fixture of the daemon's tests: the control classes and test fonts, the
// preferences in a folder of the test's own, and a hub whose port lists and
// peers are emptied after each test.
#pragma once

#include <filesystem>
#include <string>

#include "daemon/daemon.h"
#include "daemon/daemon_hub.h"
#include "daemon/daemon_windows.h"
#include "daemon/input_consent.h"
#include "daemon/setup.h"
#include "foundation/list.h"
#include "foundation/thread.h"
#include "host/prefs.h"
#include "host/status_menu.h"
#include "tests/support/panel_fixture.h"

class DaemonTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        char name[] = "/tmp/tavik-daemon-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        Prefs_UseFolder(folder.c_str(), "tavik-daemon");
        StatusMenu_ResetRecord();
        hub = DaemonApp_Hub();
    }
    void TearDown() override
    {
        DaemonApp_ForgetWindows();
        Empty();
        PanelTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Drops every shared port and peer of the hub.
    void Empty()
    {
        for (SHAREDPORTLIST& l : hub->ports) {
            Mutex_Lock(l.mutex);
            while (SHAREDPORT* port = l.first) delete port;
            Mutex_Unlock(l.mutex);
        }
        Mutex_Lock(hub->peerMutex);
        while (PEER* peer = hub->peers.first) {
            List_Remove<PEERLIST, PEER>(peer);
            Peer_Free(peer);
        }
        Mutex_Unlock(hub->peerMutex);
        DaemonApp_NoteUsersPeers(hub);
        DaemonApp_ApplyChanges();
    }

    // A present local port with no binding.
    SHAREDPORT* AddPort(u32 kind, u32 direction, const char* name)
    {
        SHAREDPORTLIST* l = &hub->ports[kind * 2 + direction];
        Mutex_Lock(l->mutex);
        SHAREDPORT* port = new SHAREDPORT(hub, kind, direction);
        port->Assign(name);
        BsTree_Insert(l, port, false);
        Mutex_Unlock(l->mutex);
        hub->PortAdded(port);
        return port;
    }

    SHAREDPORT* Find(u32 kind, u32 direction, const char* name)
    {
        return BsTree_FindName(&hub->ports[kind * 2 + direction], name);
    }

    // A peer reached by datagrams.
    PEER* AddPeer(const char* name, u32 ip, u32 port)
    {
        PEER* peer = Peer_New(hub);
        peer->name.Assign(name);
        peer->transport = 1;
        peer->ip = ip;
        peer->port = port;
        Mutex_Lock(hub->peerMutex);
        List_Append(&hub->peers, peer);
        Mutex_Unlock(hub->peerMutex);
        return peer;
    }

    static std::string SavedSetup()
    {
        dstring text;
        if (!Mac_ReadPrefString("Setup", &text)) return "(none)";
        return text.text ? std::string(text.text, text.length) : "";
    }

    static WINDOW* Open()
    {
        Settings_Message(nullptr, MSG_COMMAND, long(FOURCC("open")), 0, 0);
        return DaemonApp_SettingsWindow();
    }
    // The settings window over one bound row: "Daemon Input 0" held by the
    // device's port, the device reached over Wi-Fi at 127.0.0.1:46744. Its port list.
    WINDOW* OpenBoundRow(const char* device, const char* remote)
    {
        if (!Find(0, 1, "Daemon Input 0")) AddPort(0, 1, "Daemon Input 0");
        PEER* pad = AddPeer(device, 0x7F000001, 46744);
        std::string setup = std::string("<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"") + device +
                            "\" remote=\"" + remote + "\"/>";
        Setup_Restore(hub, setup.c_str());
        SHAREDPORT* port = Find(0, 1, "Daemon Input 0");
        Mutex_Lock(hub->peerMutex);
        port->boundPeer = pad;
        port->state = 2;
        Mutex_Unlock(hub->peerMutex);
        WINDOW* settings = Open();
        hub->RefreshPorts();
        return settings ? Window_FindById(settings, DAEMONWIN_LIST) : nullptr;
    }
    // Lets go of the device before the hub frees it.
    void Unbind()
    {
        Mutex_Lock(hub->peerMutex);
        Find(0, 1, "Daemon Input 0")->boundPeer = nullptr;
        Mutex_Unlock(hub->peerMutex);
    }
    // Two devices allowed to control the mouse and keyboard: "Mouse" at
    // 127.0.0.1 and "Old", saved without an address.
    static void AllowTwoDevices()
    {
        dstring allowed;
        allowed.Assign("<ALLOW name=\"Mouse\" address=\"127.0.0.1\"/>\n<ALLOW name=\"Old\"/>\n");
        ASSERT_TRUE(Mac_WritePrefString("AllowInput", &allowed));
        Consent_Reset();
        Consent_Load(false);
    }

    std::string folder;
    DaemonHub* hub = nullptr;
};
