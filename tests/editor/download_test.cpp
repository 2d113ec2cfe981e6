// Taking a device's project: a text that replaces the project is read only
// while the user's download waits for it, OSC target answers always pass, an
// arrival leaves the document untitled, modified and without history, and a
// refused or failed download ends in an "Error" alert; through a fake device
// on a loopback socket.
#include <poll.h>

#include <thread>

#include "controls/combo.h"
#include "editor/tavik/download.h"
#include "editor/tavik/plugin.h"
#include "editor/tavik/resolutions.h"
#include "foundation/socket.h"
#include "runtime/device_link.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/control_skins.h"
#include "tests/support/fake_device.h"

namespace {

const char* kInterface = "<WINDOW class=\"VONDINTERFACE\" text=\"%s\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>";

std::string Interface(const std::string& name)
{
    char text[256];
    snprintf(text, sizeof text, kInterface, name.c_str());
    return text;
}

// A project as a device answers "<DOWNLOAD/>".
std::string DeviceProject(const std::string& name, const std::string& version = "5800")
{
    return "<RESET/><PROJECT title=\"Dev\" version=\"" + version + "\" width=\"1000\" height=\"800\"/>" +
           Interface(name);
}

class DownloadTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        engine->budgetCapacity = ENGINE_EDITOR_BUDGET;
        TavikPlugin_CancelDownload();
        TavikPlugin_InstallReceiveHooks(engine);
        ASSERT_EQ(Engine_ConnectDevice(engine, 0x7F000001, device.port, SOCKET_TCP, nullptr), 1);
        device.Accept();
        // An open project with unsaved work and history.
        Editor_Document.projectPath.Assign("/tmp/mine.vdml");
        Editor_Document.projectOpen = 1;
        Paste(Interface("Mine"));
        ASSERT_NE(Find("Mine"), nullptr);
        ASSERT_EQ(UndoCount(), 1u);
    }
    void TearDown() override
    {
        Engine_CloseLink(engine);
        if (engine->oscSocket) Net_Close(Net_Context, engine->oscSocket);
        engine->oscSocket = nullptr;
        engine->onCheckReceivedText = nullptr;
        engine->onReceiveFailed = nullptr;
        engine->onProjectReceived = nullptr;
        TavikPlugin_CancelDownload();
        EditorTest::TearDown();
    }
    void Send(const std::string& text) { device.Send(::Frame(BlobMessage("/vdml", text))); }
    // Peer input until the predicate holds (a few hundred frames at most).
    bool InputUntil(const std::function<bool()>& done, int frames = 2000)
    {
        for (int i = 0; i < frames && !done(); i++) {
            Engine_HandlePeerInput(engine);
            if (!done()) poll(nullptr, 0, 1);
        }
        return done();
    }
    // An OSC target answer gets through: the link still reads whole frames.
    bool StillReads(u32 target)
    {
        u32 ip = 0x0A000000u + target;
        Send("<OSC target=\"" + std::to_string(target) + "\" ip=\"10.0.0." + std::to_string(target) +
             "\" port=\"9000\"/>");
        return InputUntil([&] { return engine->oscTargets[target].ip == ip; });
    }

    LinkPeer device;
};

} // namespace

TEST_F(DownloadTest, TheRequestedProjectReplacesTheDocument)
{
    TavikPlugin_BeginDownload();
    Send(DeviceProject("Dev"));
    ASSERT_TRUE(InputUntil([&] { return Find("Dev") != nullptr; }));
    EXPECT_EQ(Find("Mine"), nullptr);
    EXPECT_EQ(UndoCount(), 0u);                        // Undo cannot apply the old pairs to the new tree
    EXPECT_EQ(Editor_Document.projectPath.length, 0u); // Save cannot overwrite the user's file
    EXPECT_EQ(Undo_IsModified(&Editor_Document.history), 1);
    EXPECT_EQ(TavikPlugin_DownloadPending(), 0);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(DownloadTest, TheResolutionComboFollowsTheReceivedProjectSize)
{
    TestControls_Register();
    // The factory records link into one list at a time: the plug-in's for this test only.
    bool link = !Tavik_Resolutions.factory.first;
    if (link) Resolution_LinkFactory(&Tavik_Resolutions);
    engine->allowResize = 1; // as the plug-in's start-up allows
    WINDOW* combo = Window_Create("COMBO", "", root, i32(RESOLUTION_COMBO_ID), {}, Window_MakeLayout(0, 0, 200, 20, 0));
    ASSERT_NE(combo, nullptr);
    WINDOW* main = Editor_Document.mainWindow;
    Editor_Document.mainWindow = root;
    Resolution_FillCombo(&Tavik_Resolutions, combo);
    TavikPlugin_BeginDownload();
    Send("<RESET/><PROJECT title=\"Dev\" version=\"5800\" width=\"1024\" height=\"724\"/>" + Interface("Dev"));
    bool arrived = InputUntil([&] { return Find("Dev") != nullptr; });
    COMBOITEM* selected = Combo_GetSelectedItem(combo);
    std::string shown = selected ? selected->text.text : "";
    Editor_Document.mainWindow = main;
    Window_Destroy(combo);
    if (link) List_DetachAll<DEVICE_RESOLUTION_LIST, DeviceResolution>(&Tavik_Resolutions.factory);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(engine->width, 1024u);
    EXPECT_EQ(shown, "iPad 9.7\"");
}

TEST_F(DownloadTest, TextsNoDownloadAskedForAreIgnoredButOscAnswersPass)
{
    for (const std::string& text : {DeviceProject("Evil"), std::string("<RESET/>"), Interface("Evil"),
                                    std::string("<OSC target=\"1\" ip=\"10.0.0.1\"/><WINDOW class=\"X\"/>")}) {
        Send(text);
        EXPECT_TRUE(StillReads(2)) << text;
        engine->oscTargets[2].ip = 0;
        EXPECT_NE(Find("Mine"), nullptr) << text;
        EXPECT_EQ(Find("Evil"), nullptr) << text;
        EXPECT_EQ(UndoCount(), 1u) << text;
    }
    EXPECT_EQ(engine->oscTargets[1].ip, 0u);
    EXPECT_STREQ(Editor_Document.projectPath.text, "/tmp/mine.vdml");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(DownloadTest, RefusedOrFailedDownloadsEndWithTheirReason)
{
    std::string deep = "<RESET/>";
    for (int i = 0; i < 300; i++) deep += "<WINDOW class=\"VONDINTERFACE\" text=\"D" + std::to_string(i) + "\">";
    for (int i = 0; i < 300; i++) deep += "</WINDOW>";
    struct CASE {
        const char* name;
        std::string frame;  // what the device sends (whole frames or a header)
        u64 follow;         // bytes the device sends after the header
        const char* reason; // a part of the alert's text
        bool mineStays;     // nothing of the text was read
    } cases[] = {
        {"schema 9999", ::Frame(BlobMessage("/vdml", DeviceProject("Dev", "9999"))), 0,
         "Project schema version 9999 is newer", true},
        {"200 MB", std::string("\x0B\xEB\xC2\x00", 4), 200000000, "200000000 bytes", true},
        {"nesting 300 deep", ::Frame(BlobMessage("/vdml", deep)), 0, "nested too deep", false},
    };
    for (const CASE& c : cases) {
        alerts.clear();
        TavikPlugin_BeginDownload();
        std::thread sender([&] {
            device.Send(c.frame);
            std::string block(1 << 20, '\0');
            for (u64 sent = 0; sent < c.follow; sent += block.size())
                device.Send(block.substr(0, size_t(std::min<u64>(block.size(), c.follow - sent))));
        });
        EXPECT_TRUE(InputUntil([&] { return !alerts.empty(); })) << c.name;
        // The editor keeps ticking and the stream stays framed behind it.
        bool reads = InputUntil(
            [&] {
                Engine_HandlePeerInput(engine);
                return engine->receiveLength == 0 && engine->receiveHeaderRead == 0;
            },
            100000);
        sender.join();
        EXPECT_TRUE(reads) << c.name;
        EXPECT_TRUE(StillReads(3)) << c.name;
        engine->oscTargets[3].ip = 0;
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0].title, "Error") << c.name;
        EXPECT_NE(alerts[0].message.find(c.reason), std::string::npos) << c.name << ": " << alerts[0].message;
        EXPECT_FALSE(alerts[0].message.empty()) << c.name;
        EXPECT_EQ(TavikPlugin_DownloadPending(), 0) << c.name;
        if (c.mineStays) {
            EXPECT_NE(Find("Mine"), nullptr) << c.name;
            EXPECT_EQ(UndoCount(), 1u) << c.name;
        } else {
            // What was read replaced the document: no old pairs may apply to it.
            EXPECT_EQ(UndoCount(), 0u) << c.name;
            EXPECT_EQ(Editor_Document.projectPath.length, 0u) << c.name;
        }
    }
}

TEST_F(DownloadTest, AFourGigabyteLengthEndsTheDownloadAtOnce)
{
    TavikPlugin_BeginDownload();
    device.Send(std::string("\xFF\xFF\xFF\xFF", 4) + std::string(1000, 'z'));
    ASSERT_TRUE(InputUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_NE(alerts[0].message.find("4294967295 bytes"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(TavikPlugin_DownloadPending(), 0);
    // Its bytes are dropped a frame's budget at a time; the editor goes on.
    InputUntil([&] { return engine->receiveRead == 1000; });
    EXPECT_EQ(engine->receiveRead, 1000u);
    EXPECT_EQ(engine->receivePayload, nullptr);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_NE(Find("Mine"), nullptr);
}

TEST(DownloadOscAnswer, OnlyEmptyOscElementsAreAnAnswer)
{
    struct CASE {
        const char* text;
        int answer;
    } cases[] = {
        {"<OSC target=\"0\" ip=\"1.2.3.4\" port=\"9000\"/>", 1},
        {" <OSC target=\"0\"/>\n<OSC target='1' hostname=\"a>b\"/> ", 1},
        {"<OSC/>", 1},
        {"", 0},
        {"<OSCX/>", 0},
        {"<OSC target=\"0\">", 0},
        {"<OSC target=\"0\"/><RESET/>", 0},
        {"<OSC target=\"0\"></OSC>", 0},
        {"<OSC target=\"0\" <WINDOW/>", 0},
        {"<RESET/>", 0},
        {"text", 0},
    };
    for (const CASE& c : cases) EXPECT_EQ(Download_IsOscAnswer(c.text), c.answer) << c.text;
}
