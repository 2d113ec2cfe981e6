// The product plug-in's project hooks against the fake device, inside the
// whole editor run headless in a network namespace of its own: edits, undo,
// a device that goes away during an upload, opening a project while
// connected and the project header of a save.
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/project_file.h"
#include "editor/tavik/plugin.h"
#include "foundation/socket.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "tests/apps/shell_fixture.h"
#include "tests/support/fake_device.h"
#include "tests/support/netns.h"

namespace {

// The texts the editor offered its plug-ins, as the core hands them on.
class TextRecorder : public EditorPlugin {
public:
    std::vector<std::string> texts;
    u32 OnAction(const char* text) override
    {
        texts.push_back(text ? text : "");
        return 0;
    }
};

// The blob of a "/vdml" frame ("" for any other frame).
std::string VdmlText(const std::string& payload)
{
    const std::string head = Padded("/vdml") + Padded(",b");
    if (payload.compare(0, head.size(), head) != 0 || payload.size() < head.size() + 4) return "";
    u32 length = GetBE(payload, head.size());
    return payload.substr(head.size() + 4, length);
}

} // namespace

class PluginHooksTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        EditorPlugin_LinkTail(&Editor_Document.plugins, &texts);
    }
    void TearDown() override
    {
        EditorPlugin_Unlink(&texts);
        delete device;
        ShellTest::TearDown();
    }
    // Runs the editor on a thread inside a namespace of its own with only
    // loopback up; false when no namespace could be made.
    bool RunIsolated(std::vector<std::function<void()>> steps, int* result)
    {
        Namespace ns("hooks");
        if (!ns.made || !ns.Do("link set lo up")) return false;
        return ns.Inside([&] { *result = Run(std::move(steps)); });
    }
    void Connect()
    {
        device = new LinkPeer();
        ASSERT_EQ(Engine_ConnectDevice(TavikPlugin_Engine(), 0x7F000001, device->port, SOCKET_TCP, nullptr), 1);
        device->Accept();
    }
    // The "/vdml" texts the device has read so far.
    std::vector<std::string> Received()
    {
        std::string payload;
        while (device->NextFrame(&payload))
            if (std::string text = VdmlText(payload); !text.empty()) vdml.push_back(text);
        return vdml;
    }

    TextRecorder texts;
    LinkPeer* device = nullptr;
    std::vector<std::string> vdml;
};

TEST_F(PluginHooksTest, EditsAndUndoReachTheDeviceAndALostDeviceRefusesTheEdit)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    int result = -1;
    bool ran = RunIsolated({[&] {
                                // Without a device every edit is accepted.
                                ASSERT_NE(PasteFader("F1", 10, 10), nullptr);
                                EXPECT_EQ(UndoCount(), 1u);
                                Connect();
                            },
                            [&] {
                                texts.texts.clear();
                                ASSERT_NE(PasteFader("F2", 100, 10), nullptr);
                                EXPECT_EQ(UndoCount(), 2u);
                                EXPECT_EQ(Editor_Undo(d), 1);
                                ASSERT_EQ(texts.texts.size(), 2u);
                                // The redo text, then the undo text, each as one frame, byte for byte.
                                std::vector<std::string> got = Received();
                                ASSERT_EQ(got.size(), 2u);
                                EXPECT_EQ(got[0], texts.texts[0]);
                                EXPECT_EQ(got[1], texts.texts[1]);
                                EXPECT_EQ(FindText("F2", d->rootDesign), nullptr);
                            },
                            [&] {
                                // The device resets the connection: the next edit is refused
                                // with the link's reason and leaves the layout as it was.
                                linger hard = {1, 0};
                                setsockopt(device->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                                close(device->fd);
                                device->fd = -1;
                                alerts.clear();
                                u32 before = UndoCount();
                                PasteFader("F3", 200, 10);
                                EXPECT_EQ(FindText("F3", d->rootDesign), nullptr);
                                EXPECT_EQ(UndoCount(), before);
                                ASSERT_FALSE(alerts.empty());
                                EXPECT_EQ(alerts.back().title, "Error");
                                EXPECT_EQ(TavikPlugin_Engine()->link, nullptr);
                            }},
                           &result);
    if (!ran) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(result, 0);
}

TEST_F(PluginHooksTest, OpeningWhileConnectedKeepsTheLinkAndSendsTheProjectOnce)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string path = folder + "/open.vdml";
    int result = -1;
    bool ran = RunIsolated({[&] {
                                ASSERT_NE(PasteFader("Opened", 10, 10), nullptr);
                                dstring text(4096);
                                ASSERT_EQ(Editor_WriteProjectText(&text), 1);
                                ASSERT_EQ(Editor_WriteTextFile(path.c_str(), &text), 1);
                                Undo_Clear(&d->history, 0);
                                Connect();
                            },
                            [&] {
                                ASSERT_EQ(Editor_OpenProject(path.c_str()), 1);
                                EXPECT_NE(TavikPlugin_Engine()->link, nullptr);
                                std::vector<std::string> got = Received();
                                ASSERT_GE(got.size(), 2u);
                                EXPECT_EQ(got[0], "<RESET/>");
                                int whole = 0;
                                for (const std::string& t : got)
                                    whole +=
                                        t.rfind("<RESET/>\n", 0) == 0 && t.find("text=\"Opened\"") != std::string::npos;
                                EXPECT_EQ(whole, 1);
                                EXPECT_EQ(got.back().rfind("<RESET/>\n", 0), 0u);
                            }},
                           &result);
    if (!ran) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(result, 0);
}

TEST_F(PluginHooksTest, ASaveWhileConnectedAnnouncesTheTitleEscaped)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    const struct {
        const char* path;
        const char* header;
    } rows[] = {
        {"", "<PROJECT title=\"Untitled\" version=\"5800\" width=\"667\" height=\"331\"/>"},
        {"/tmp/Live.vdml", "<PROJECT title=\"Live\" version=\"5800\" width=\"667\" height=\"331\"/>"},
        {"/tmp/a\"b\\c.vdml", "<PROJECT title=\"a\\\"b\\\\c\" version=\"5800\" width=\"667\" height=\"331\"/>"},
    };
    int result = -1;
    bool ran = RunIsolated({[&] { Connect(); },
                            [&] {
                                for (const auto& row : rows) {
                                    d->projectPath.Assign(row.path);
                                    d->history.position++;
                                    Tavik_Plugin.OnSave();
                                    // The title step copies the history's position too.
                                    EXPECT_EQ(TavikPlugin_Engine()->projectRevision, d->history.position);
                                }
                                d->projectPath.Clear();
                                std::vector<std::string> got = Received();
                                ASSERT_EQ(got.size(), 3u);
                                for (int i = 0; i < 3; i++) EXPECT_EQ(got[size_t(i)], rows[i].header);
                            }},
                           &result);
    if (!ran) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(result, 0);
}
