// The settings window, the port list, the port picker and the connect dialog,
// driven through their procedures; the modal dialogs through the idle hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "controls/checkbox.h"
#include "controls/list.h"
#include "controls/tree.h"
#include "daemon/input_consent.h"
#include "host/pump.h"
#include "render/bridge/font_metrics.h"
#include "render/resources/resource_manager.h"
#include "host/status.h"
#include "host/window_frame.h"
#include "tests/daemon/daemon_fixture.h"
#include "windows/timer.h"

namespace {

class DaemonWindows : public DaemonTest {
protected:
    // Runs the steps on the modal dialogs in turn, once per idle pass; a step
    // that returns false runs again on the next pass. A step may open another
    // dialog, whose passes run the next step.
    static inline std::vector<std::function<bool(WINDOW*)>> s_steps;
    static inline size_t s_next = 0;
    static void Step(WINDOW* modal, void*)
    {
        if (!modal || s_next >= s_steps.size()) return;
        size_t index = s_next++;
        std::function<bool(WINDOW*)> step = s_steps[index];
        if (!step(modal) && s_next == index + 1) s_next = index;
    }
    void Drive(std::vector<std::function<bool(WINDOW*)>> steps)
    {
        s_steps = std::move(steps);
        s_next = 0;
        Window_SetIdleHook(Step, nullptr);
    }

    static std::string Text(WINDOW* w) { return w && w->text.text ? w->text.text : ""; }
    static std::string CellText(LISTROW* row, u32 index)
    {
        cstring<600> text;
        ListBox_GetItemText(ListBox_GetCellAt(row, index), &text);
        return text.text;
    }
    // The text as read: the marks of dimmed and plain parts left out.
    static std::string Unmarked(std::string text)
    {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c >= 0x02 && c <= 0x04; }), text.end());
        return text;
    }
    // The texts the first row's remote cell draws, left to right: the runs
    // after its "Receives from" up to the header's.
    static std::vector<std::string> RemoteCellRuns(WINDOW* list)
    {
        RecordingDriver_Clear();
        ListBox_Redraw(list, list->rect.width, list->rect.height);
        std::vector<std::string> runs;
        bool inCell = false;
        for (const std::string& call : RecordingDriver_Log()) {
            const std::string start = "DrawGlyphRun(\"";
            if (call.rfind(start, 0) != 0) continue;
            std::string text = call.substr(start.size(), call.rfind("\",") - start.size());
            if (text == "Local Port") break;
            if (inCell) runs.push_back(text);
            inCell = inCell || text == "Receives from";
        }
        return runs;
    }
    static std::string ItemText(TREEITEM* item)
    {
        cstring<600> text;
        TreeView_GetItemText(item, &text);
        return text.text;
    }
    static std::string Prompt(WINDOW* dialog)
    {
        for (WINDOW* w = dialog->first; w; w = w->next)
            if (Window_GetId(w) == 0 && w->klass && std::string(w->klass->text.text) == "STATIC") return Text(w);
        return "";
    }
    static TREEITEM* Child(TREEITEM* parent, const char* text)
    {
        for (TREEITEM* i = TreeView_GetFirstChild(parent); i; i = TreeView_GetNextItem(i))
            if (ItemText(i) == text) return i;
        return nullptr;
    }
};

} // namespace

TEST_F(DaemonWindows, SetupOpensTheSettingsWindowWithItsThreeColumns)
{
    WINDOW* settings = Open();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Text(settings), "Tavik Daemon 5.8.0");
    EXPECT_EQ(Open(), settings); // only brought to the front
    WINDOW* list = Window_FindById(settings, DAEMONWIN_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(hub->connectionList, list);
    const char* columns[] = {"Local Port", "Connection", "Remote Port"};
    for (const char* c : columns) EXPECT_NE(ListBox_FindColumn(list, c), nullptr) << c;
    EXPECT_EQ(Text(Window_FindById(settings, DAEMONWIN_CLOSE)), "Close");
    EXPECT_EQ(Text(Window_FindById(settings, DAEMONWIN_ADD)), "Add");
    EXPECT_EQ(Text(Window_FindById(settings, DAEMONWIN_REMOVE)), "Remove");
    WINDOW* launch = Window_FindById(settings, DAEMONWIN_LAUNCH);
    EXPECT_EQ(Text(launch), "Launch Daemon at startup");
    EXPECT_EQ(Checkbox_GetCheck(launch), Mac_GetLaunchAtStartup());

    // "Close" saves the frame and forgets the list.
    Window_SendMessage(settings, MSG_BUTTON_PUSHED, DAEMONWIN_CLOSE, 0, 0);
    EXPECT_EQ(DaemonApp_SettingsWindow(), nullptr);
    EXPECT_EQ(hub->connectionList, nullptr);
    WINDOWFRAME saved;
    EXPECT_EQ(Mac_ReadPrefData("WindowV2", &saved, sizeof saved), 1);
}

TEST_F(DaemonWindows, QuitFromTheStatusItemAsksTheProgramToQuit)
{
    HostPump_Reset();
    Settings_Message(nullptr, MSG_COMMAND, long(FOURCC("exit")), 0, 0);
    EXPECT_TRUE(Mac_IsQuitRequested());
    HostPump_Reset();
}

TEST_F(DaemonWindows, RowsFollowTheBindingsAndRemoveReleasesOne)
{
    AddPort(0, 1, "Daemon Input 0");
    AddPort(0, 0, "Daemon Output 0");
    Setup_Restore(hub, "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>");
    WINDOW* settings = Open();
    WINDOW* list = Window_FindById(settings, DAEMONWIN_LIST);
    hub->RefreshPorts();
    LISTROW* row = ListBox_GetFirstRow(list);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ListBox_GetNextRow(row), nullptr); // the unbound port has no row
    EXPECT_EQ(CellText(row, 0).substr(1), "Daemon Input 0");
    EXPECT_EQ(CellText(row, 1).substr(1), "Receives from");
    EXPECT_EQ(Unmarked(CellText(row, 2).substr(1)), "Pad : Port 1");

    ListBox_SelectRow(row, 0);
    Window_SendMessage(Window_FindById(settings, DAEMONWIN_PORTS), MSG_BUTTON_PUSHED, DAEMONWIN_REMOVE, 0, 0);
    hub->RefreshPorts();
    EXPECT_EQ(ListBox_GetFirstRow(list), nullptr);
    EXPECT_EQ(SavedSetup(), ""); // saved at once, without the binding
}

// The row's address tells the device from another host using its name: it
// shows whole at the window's default size, and the device and port names
// before it give way (the longer first) and end in "…"; a wider window shows
// them whole. A 16-character name with a 20-character port and the address
// do not fit the cell's 64 bytes: both give way there already.
TEST_F(DaemonWindows, TheRowsAddressShowsWholeWhereTheNamesGiveWay)
{
    struct CASE {
        const char* device;
        const char* port;
        const char* kept; // what the cell keeps, marks left out
    } cases[] = {
        {"Studio Pad", "Studio Pad Port", "Studio Pad(Wifi) : Studio Pad Port (127.0.0.1:46744)"},
        {"Studio Pad Mk II", "Studio Pad Port Left", "Studio Pad Mk…(Wifi) : Studio Pad Por… (127.0.0.1:46744)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.device);
        WINDOW* list = OpenBoundRow(c.device, c.port);
        ASSERT_NE(list, nullptr);
        LISTROW* row = ListBox_GetFirstRow(list);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Unmarked(CellText(row, 2).substr(1)), c.kept);

        std::vector<std::string> shown = RemoteCellRuns(list);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back(), " (127.0.0.1:46744)");
        EXPECT_EQ(shown.front().rfind("Studio", 0), 0u) << shown.front();
        std::string names;
        for (size_t i = 0; i + 1 < shown.size(); i++) names += shown[i];
        EXPECT_NE(names.find("…"), std::string::npos) << names;

        WINDOW* settings = DaemonApp_SettingsWindow();
        Window_SetSize(settings, Window_GetWidth(settings) + 400, Window_GetHeight(settings), 0);
        shown = RemoteCellRuns(list);
        std::string all;
        for (const std::string& run : shown) all += run;
        EXPECT_EQ(all, c.kept);

        Window_SendMessage(settings, MSG_BUTTON_PUSHED, DAEMONWIN_CLOSE, 0, 0);
        Mac_ClearPreferences();
        Unbind();
    }
}

// The three columns share the list's width: no empty column stands right of
// "Remote Port", which takes what the others leave and widens with the window.
TEST_F(DaemonWindows, TheRemotePortTakesTheRestOfTheListsWidth)
{
    struct CASE {
        const char* device;
        const char* port;
    } cases[] = {
        {"Studio Pad", "Studio Pad Port"}, {"Studio Pad Mk II", "Studio Pad Port Left"}, // 16 and 20 characters
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.device);
        WINDOW* list = OpenBoundRow(c.device, c.port);
        ASSERT_NE(list, nullptr);
        WINDOW* settings = DaemonApp_SettingsWindow();
        auto widths = [list] {
            std::vector<i32> out;
            for (LISTCELL* column = ListBox_GetFirstColumn(list); column; column = ListBox_GetNextCell(column))
                out.push_back(column->width);
            return out;
        };
        // The last column's separator falls on the list's right border.
        i32 rest = Window_GetViewWidth(list) - 180 - 110 - 1;
        EXPECT_GT(rest, 200);
        EXPECT_EQ(widths(), (std::vector<i32>{180, 110, rest}));

        // A wider window gives its width to the remote port.
        Window_SetSize(settings, Window_GetWidth(settings) + 200, Window_GetHeight(settings), 0);
        EXPECT_EQ(widths(), (std::vector<i32>{180, 110, rest + 200}));

        // The next case opens at the default size again.
        Window_SendMessage(settings, MSG_BUTTON_PUSHED, DAEMONWIN_CLOSE, 0, 0);
        Mac_ClearPreferences();
        Unbind();
    }
}

// Enough rows for the vertical scroll bar: its width comes out of the remote
// port's column, so the columns still end at the view and no horizontal scroll
// bar comes.
TEST_F(DaemonWindows, TheScrollBarTakesItsWidthFromTheRemotePort)
{
    WINDOW* settings = Open();
    ASSERT_NE(settings, nullptr);
    WINDOW* ports = Window_FindById(settings, DAEMONWIN_PORTS);
    WINDOW* list = Window_FindById(settings, DAEMONWIN_LIST);
    ASSERT_FALSE(list->flags & WINDOW_VSCROLL);
    i32 before = ListBox_FindColumn(list, "Remote Port")->width;
    std::string setup;
    for (int i = 0; i < 30; i++) {
        std::string name = "Daemon Input " + std::to_string(i);
        AddPort(0, 1, name.c_str());
        setup += "<MIDITARGET type=\"1\" local=\"" + name + "\" host=\"Pad\" remote=\"Port\"/>\n";
    }
    Setup_Restore(hub, setup.c_str());
    Window_SendMessage(ports, MSG_TIMER, 0, 0, 0); // the refresh tick
    ASSERT_TRUE(list->flags & WINDOW_VSCROLL);
    EXPECT_EQ(ListBox_FindColumn(list, "Remote Port")->width, before - list->scrollBarSize);
    ListBox_UpdateScrollSize(ListBox_Cast(list));
    EXPECT_FALSE(list->flags & WINDOW_HSCROLL);
}

// "Allowed Devices" shows each allowed device's name under "Device" and its
// address under "Address". Before, the name stood under "Address" and the
// address in a third cell without a column. The two columns share the list's
// width: no empty column stands right of "Address".
TEST_F(DaemonWindows, AllowedDevicesShowNameAndAddressInTheirColumns)
{
    AllowTwoDevices();
    WINDOW* parent = Make(nullptr, 0, 0, 600, 360);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> columns;
    std::vector<i32> widths;
    i32 view = 0;
    Drive({[&](WINDOW* dialog) {
        WINDOW* list = Window_FindById(dialog, DAEMONWIN_ALLOWED_LIST);
        EXPECT_NE(list, nullptr);
        if (!list) return true;
        for (const char* c : {"Device", "Address"})
            if (ListBox_FindColumn(list, c)) columns.push_back(c);
        for (LISTCELL* column = ListBox_GetFirstColumn(list); column; column = ListBox_GetNextCell(column))
            widths.push_back(column->width);
        view = Window_GetViewWidth(list);
        for (LISTROW* row = ListBox_GetFirstRow(list); row; row = ListBox_GetNextRow(row)) {
            std::vector<std::string> cells;
            for (LISTCELL* cell = ListBox_GetFirstCell(row); cell; cell = ListBox_GetNextCell(cell)) {
                cstring<600> text;
                ListBox_GetItemText(cell, &text);
                cells.push_back(text.text);
            }
            rows.push_back(cells);
        }
        Window_SendMessage(dialog, MSG_BUTTON_PUSHED, DAEMONWIN_CANCEL, 0, 0);
        return true;
    }});
    DaemonApp_RunDialog(parent, AllowedInput_Message);
    EXPECT_EQ(columns, (std::vector<std::string>{"Device", "Address"}));
    EXPECT_GT(view - 260 - 1, 200);
    EXPECT_EQ(widths, (std::vector<i32>{260, view - 260 - 1}));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Mouse", "127.0.0.1"}, {"Old", "(any, asked again)"}}));
    Consent_Reset();
}

TEST_F(DaemonWindows, TheConnectDialogPromptsForTheOtherEnd)
{
    struct CASE {
        u32 direction;
        const char* prompt;
    } cases[] = {
        {1, "Select Source for port : \"Daemon Input 0\""},
        {0, "Select Destination for port : \"Daemon Input 0\""},
    };
    WINDOW* parent = Make(nullptr, 0, 0, 600, 360);
    for (const CASE& c : cases) {
        DaemonApp_Choice().name.Assign("Daemon Input 0");
        DaemonApp_Choice().kind = 0;
        DaemonApp_Choice().direction = c.direction;
        std::string prompt;
        Drive({[&](WINDOW* dialog) {
            prompt = Prompt(dialog);
            Window_SendMessage(dialog, MSG_BUTTON_PUSHED, DAEMONWIN_CANCEL, 0, 0);
            return true;
        }});
        DaemonApp_RunDialog(parent, PortConnect_Message);
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(hub->peerTreeA, nullptr);
    }
}

TEST_F(DaemonWindows, ConnectBindsToTheSelectedPeerPortAndSavesIt)
{
    AddPort(0, 1, "Daemon Input 0");
    PEER* pad = AddPeer("Pad", 0x7F000001, 8000);
    WINDOW* parent = Make(nullptr, 0, 0, 600, 360);
    for (bool peerGone : {true, false}) {
        DaemonApp_Choice().name.Assign("Daemon Input 0");
        DaemonApp_Choice().direction = 1;
        Drive({[&](WINDOW* dialog) {
            WINDOW* tree = Window_FindById(dialog, DAEMONWIN_TREE);
            TREEITEM* peerItem = TreeView_GetFirstItem(tree);
            if (!peerItem) return false; // the first timer has not run yet
            EXPECT_NE(ItemText(peerItem).find("Pad(Wifi)"), std::string::npos) << ItemText(peerItem);
            TREEITEM* port = TreeView_InsertItem(tree, "Port 1", nullptr, nullptr, peerItem, 0, 0, nullptr, 0);
            TreeView_SelectItem(port, 1);
            if (peerGone) {
                Mutex_Lock(hub->peerMutex);
                List_Remove<PEERLIST, PEER>(pad);
                Mutex_Unlock(hub->peerMutex);
            }
            Window_SendMessage(dialog, MSG_BUTTON_PUSHED, DAEMONWIN_CONNECT, 0, 0);
            if (peerGone) {
                Mutex_Lock(hub->peerMutex);
                List_Append(&hub->peers, pad);
                Mutex_Unlock(hub->peerMutex);
            }
            return true;
        }});
        DaemonApp_RunDialog(parent, PortConnect_Message);
        SHAREDPORT* port = Find(0, 1, "Daemon Input 0");
        if (peerGone) {
            EXPECT_EQ(port->peerName.length, 0u); // a peer that went binds nothing
            EXPECT_EQ(SavedSetup(), "(none)");
        } else {
            EXPECT_STREQ(port->peerName.text, "Pad");
            EXPECT_STREQ(port->remoteName.text, "Port 1");
            EXPECT_EQ(port->sticky, 1u);
            EXPECT_EQ(SavedSetup(),
                      "<MIDITARGET type=\"1\" local=\"Daemon Input 0\" host=\"Pad\" remote=\"Port 1\"/>\n");
        }
    }
}

TEST_F(DaemonWindows, ThePickerListsLocalPortsAndClosesAfterTheConnectDialog)
{
    AddPort(0, 0, "Daemon Output 3");
    AddPort(0, 1, "Daemon Input 3");
    AddPort(1, 1, "Mouse and Keyboard");
    WINDOW* parent = Make(nullptr, 0, 0, 600, 360);
    std::vector<std::string> roots;
    int dialogs = 0;
    std::string prompt;
    Drive({[&](WINDOW* modal) {
               dialogs++;
               WINDOW* tree = Window_FindById(modal, DAEMONWIN_TREE);
               for (TREEITEM* i = TreeView_GetFirstItem(tree); i; i = TreeView_GetNextItem(i))
                   roots.push_back(ItemText(i));
               TREEITEM* in = TreeView_GetFirstItem(tree);
               // A root carries no port: opening it does nothing.
               Window_SendMessage(modal, MSG_ITEM_OPENED, DAEMONWIN_TREE, long(in), 0);
               TREEITEM* port = nullptr;
               for (TREEITEM* r = in; r && !port; r = TreeView_GetNextItem(r)) port = Child(r, "Daemon Input 3");
               EXPECT_NE(port, nullptr);
               // The connect dialog opens over the picker; cancelling it closes both.
               Window_SendMessage(modal, MSG_ITEM_OPENED, DAEMONWIN_TREE, long(port), 0);
               return true;
           },
           [&](WINDOW* connect) {
               dialogs++;
               prompt = Prompt(connect);
               Window_SendMessage(connect, MSG_BUTTON_PUSHED, DAEMONWIN_CANCEL, 0, 0);
               return true;
           }});
    DaemonApp_RunDialog(parent, AddPort_Message);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(prompt, "Select Source for port : \"Daemon Input 3\"");
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(roots, (std::vector<std::string>{"Daemon KbMouse Out", "Daemon MIDI In", "Daemon MIDI Out"}));
    EXPECT_EQ(hub->portTree, nullptr);
}
