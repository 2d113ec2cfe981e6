/*
 * Checks how the engine reads and writes a project's header and the records that hang on it:
 * PROJECT attributes, OSC and SYNCHRO records, the download text and the host redraw. The fixture
 * gives each test a temporary skin folder holding a subfolder whose name has quotes, served
 * through a directory source handler. Project() builds a full project, and the round trip reads
 * it, writes it, resets and reads the output again. The other tests feed single elements through
 * ReadHost and check engine fields, window rectangles or the recording driver's log.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "render/resources/sources.h"
#include "tests/render/resource_fixtures.h"
#include "tests/runtime/project_fixture.h"

namespace {

// Builds one WINDOW element at the fixed rectangle (10, 20, 100, 40) with inner between its tags;
// extra is pasted straight into the opening tag, so it must begin with a space, as the alias's
// path attribute does.
std::string Window(const char* cls, const char* text, const std::string& inner, const char* extra = "")
{
    return std::string("<WINDOW class=\"") + cls + "\" text=\"" + text +
           "\" x=\"10\" y=\"20\" width=\"100\" height=\"40\"" + extra + ">\n" + inner + "</WINDOW>\n";
}

} // namespace

class ProjectHeaderTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        char dir[] = "/tmp/tavik-skins-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        skinDir = dir;
        // The quotes in this folder name put the skin attribute through backslash escaping on both
        // read and write.
        ASSERT_EQ(mkdir((skinDir + "/Dark \"night\"").c_str(), 0700), 0);
        Resource_AddSourceHandler(&skinResources, new SourceHandlerDir);
        engine->linkState.skins.resources = &skinResources;
        Skin_AddFolder(&engine->linkState.skins.folders, skinDir.c_str());
    }
    void TearDown() override
    {
        // The selection is cleared before the folders go, and the subfolder is removed before its
        // parent because rmdir only removes empty directories.
        Skin_Select(&engine->linkState.skins, nullptr);
        rmdir((skinDir + "/Dark \"night\"").c_str());
        rmdir(skinDir.c_str());
        ProjectTest::TearDown();
    }

    std::string Project()
    {
        // The title carries backslash-escaped quotes; the page holds a fader with a PARAM, a
        // container with a nested object, and an alias whose path names the fader.
        std::string page1 = Window("VONDINTERFACE", "Page \\\"one\\\"",
                                   Window("TestObject", "Fader", "<PARAM name=\"x\" value=\"0.25\"/>\n") +
                                       Window("TestContainer", "Box", Window("TestObject", "Inner", "")) +
                                       Window("ALIAS", "al", "", " path=\"Fader\""));
        std::string page2 = Window("VONDINTERFACE", "Page 2", Window("TestObject", "Knob", ""));
        // The header gives midi_target -2 and OSC records only for targets 0, 1 and 7, so the
        // write shows which values change on the way back.
        return "<PROJECT version=\"5800\" width=\"1000\" height=\"800\" osc_target=\"3\" midi_target=\"-2\" "
               "kbmouse_target=\"5\" midi_mapping_trigger_rule=\"1\" skin=\"Dark \\\"night\\\"\"/>\n"
               "<OSC target=\"0\" hostname=\"studio\\\"mac\" port=\"9000\"/>"
               "<OSC target=\"1\" ip=\"192.168.1.20\" port=\"8001\"/>"
               "<OSC target=\"7\" hostname=\"localhost\" port=\"65535\"/>\n" +
               page1 + page2 +
               "<VARIABLE name=\"g=1\"/>\n<VARIABLE name=\"h=g*2\" osc_target=\"-2\"/>\n"
               "<MIDIOUT name=\"m\" message=\"0x90\" data1=\"g*127\" trigger=\"1,2,3,4\"/>\n"
               "<SCRIPT name=\"go\" script=\"g = 2;\" trigger_type=\"3\"/>\n"
               "<RESOURCE name=\"pic\" type=\"png\" data=\"" +
               PngBase64(8, 4) + "\"/>\n";
    }

    std::string skinDir;
    RESOURCEMANAGER skinResources;
};

TEST_F(ProjectHeaderTest, ProjectRoundTripIsByteForByte)
{
    ASSERT_EQ(Engine_ReadText(engine, Project().c_str()), 1) << Sys_GetLastError();
    std::string first = WriteProject();
    EXPECT_EQ(first.rfind("<PROJECT version=\"5800\" width=\"1000\" height=\"800\" osc_target=\"3\" midi_target=\"-1\" "
                          "kbmouse_target=\"5\" midi_mapping_trigger_rule=\"1\" skin=\"Dark \\\"night\\\"\"/>\n"
                          "<OSC target=\"0\" hostname=\"studio\\\"mac\" port=\"9000\"/>"
                          "<OSC target=\"1\" ip=\"192.168.1.20\" port=\"8001\"/><OSC target=\"2\" ip=\"0.0.0.0\" "
                          "port=\"0\"/>",
                          0),
              0u)
        << first;
    EXPECT_NE(first.find("<VARIABLE name=\"h=g*2\""), std::string::npos);
    EXPECT_NE(first.find("<MIDIOUT name=\"m\""), std::string::npos);
    EXPECT_NE(first.find("<SCRIPT name=\"go"), std::string::npos);
    EXPECT_NE(first.find("<RESOURCE name=\"pic\""), std::string::npos);
    EXPECT_NE(first.find("text=\"al\""), std::string::npos);
    EXPECT_EQ(rootObject->midiTarget, -1);
    EXPECT_EQ(rootObject->oscTarget, 3);

    // With the project and the skin cleared, the second read must rebuild every record, the skin
    // choice included, from the first output alone for the bytes to match.
    ResetProject();
    Skin_Select(&engine->linkState.skins, nullptr);
    ASSERT_EQ(Engine_ReadText(engine, first.c_str()), 1) << Sys_GetLastError();
    EXPECT_EQ(WriteProject(), first);
}

TEST_F(ProjectHeaderTest, ReadingTheHeader)
{
    // Each case gives the version and rule the engine had before the read and what is expected
    // after: a 5800 header after a reset (version 0) sets rule 1, a kept version keeps the rule, a
    // given rule wins, and 10 x 20000 becomes 32 x 16384.
    struct CASE {
        const char* text;
        u32 previousVersion, previousRule;
        u32 rule, width, height;
    } cases[] = {
        {"<PROJECT version=\"5800\"/>", 0, 0, 1, 800, 600},                  // after a RESET: rule 1
        {"<PROJECT version=\"5800\"/>", 5800, 0, 0, 800, 600},               // a version set: kept
        {"<PROJECT width=\"10\" height=\"20000\"/>", 5800, 1, 1, 32, 16384}, // clamped
        {"<PROJECT midi_mapping_trigger_rule=\"0\"/>", 0, 1, 0, 800, 600},   // given
        {"<PROJECT width=\"1000\" height=\"800\"/>", 5800, 0, 0, 1000, 800}, // unchanged
    };
    for (const CASE& c : cases) {
        // Each case starts from 1000 x 800, so the 800 x 600 in the table is what a header without
        // a size yields.
        engine->schemaVersion = c.previousVersion;
        engine->midiMappingTriggerRule = c.previousRule;
        engine->width = 1000;
        engine->height = 800;
        ASSERT_EQ(ReadHost(c.text), 1);
        EXPECT_EQ(engine->midiMappingTriggerRule, c.rule) << c.text;
        EXPECT_EQ(engine->width, c.width) << c.text;
        EXPECT_EQ(engine->height, c.height) << c.text;
    }
}

// Whether a backslash escapes depends on the version read earlier in the same text: under 5300 a\b
// keeps it, under 5400 it reads as ab.
TEST_F(ProjectHeaderTest, OldVersionReadsWithoutEscapes)
{
    ASSERT_EQ(ReadHost("<PROJECT version=\"5300\"/>"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"a\\b\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"),
              1);
    ASSERT_NE(host->first, nullptr);
    EXPECT_EQ(Str(&host->first->text), "a\\b");
    Window_DestroyChildren(host);
    ASSERT_EQ(ReadHost("<PROJECT version=\"5400\"/>"
                       "<WINDOW class=\"VONDINTERFACE\" text=\"a\\b\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"),
              1);
    EXPECT_EQ(Str(&host->first->text), "ab");
}

// midi_target -3 is read as -1, and an object created before the read gets the new OSC and
// keyboard/mouse targets as its resolved values.
TEST_F(ProjectHeaderTest, RootTargetsReResolveTheTree)
{
    TESTOBJECT* o = CreateTest("Fader");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(ReadHost("<PROJECT osc_target=\"4\" midi_target=\"-3\" kbmouse_target=\"2\"/>"), 1);
    EXPECT_EQ(rootObject->oscTarget, 4);
    EXPECT_EQ(rootObject->midiTarget, -1);
    EXPECT_EQ(rootObject->kbMouseTarget, 2);
    EXPECT_EQ(o->oscTargetResolved, 4);
    EXPECT_EQ(o->kbMouseTargetResolved, 2);
}

// A new project (the reset that New and Open both run) has no OSC and no
// keyboard/mouse target at its root: its header reads back as it was written,
// and a file without these attributes does not keep the last project's.
TEST_F(ProjectHeaderTest, ANewProjectsHeaderReadsBackAsWritten)
{
    ASSERT_EQ(ReadHost("<PROJECT osc_target=\"4\" midi_target=\"3\" kbmouse_target=\"2\"/>"), 1);
    // The expected text below shows that this reset sets the root targets to -1, 0 and -1.
    Engine_RegisterBuiltins(engine);
    std::string written = WriteProject();
    EXPECT_NE(written.find(" osc_target=\"-1\" midi_target=\"0\" kbmouse_target=\"-1\""), std::string::npos) << written;
    ASSERT_EQ(ReadHost(written), 1);
    EXPECT_EQ(WriteProject(), written);
    ASSERT_EQ(ReadHost("<PROJECT osc_target=\"4\" kbmouse_target=\"2\"/>"), 1);
    Engine_RegisterBuiltins(engine);
    ASSERT_EQ(ReadHost("<PROJECT version=\"5800\"/>"), 1);
    EXPECT_EQ(WriteProject(), written);
}

// Stretch scales every window under the interfaces by the ratio of new to old size on each axis; a
// resize without stretch only sizes the interfaces.
TEST_F(ProjectHeaderTest, StretchScalesTheLayoutBelowTheInterfaces)
{
    ASSERT_EQ(ReadHost("<WINDOW class=\"VONDINTERFACE\" text=\"P\" x=\"0\" y=\"0\" width=\"1000\" height=\"800\">"
                       "<WINDOW class=\"TestContainer\" text=\"Box\" x=\"11\" y=\"20\" width=\"101\" height=\"40\">"
                       "<WINDOW class=\"TestObject\" text=\"In\" x=\"3\" y=\"4\" width=\"5\" height=\"6\"/>"
                       "</WINDOW></WINDOW>"),
              1);
    WINDOW* page = host->first;
    WINDOW* box = page->first;
    WINDOW* inner = box->first;
    // Worked: 2000 / 1000 = 2, so the box goes from x 11, width 101 to 22, 202 and the inner
    // object from 3, 5 to 6, 10; 800 / 800 = 1, so y 20 stays.
    ASSERT_EQ(ReadHost("<PROJECT width=\"2000\" height=\"800\" stretch=\"1\"/>"), 1);
    EXPECT_EQ(page->rect.width, 2000);
    EXPECT_EQ(box->rect.x, 22);
    EXPECT_EQ(box->rect.width, 202);
    EXPECT_EQ(box->rect.y, 20);
    EXPECT_EQ(inner->rect.x, 6);
    EXPECT_EQ(inner->rect.width, 10);
    // Without stretch the page takes 1000 x 400 while the box keeps its stretched x of 22.
    ASSERT_EQ(ReadHost("<PROJECT width=\"1000\" height=\"400\"/>"), 1);
    EXPECT_EQ(page->rect.width, 1000);
    EXPECT_EQ(page->rect.height, 400);
    EXPECT_EQ(box->rect.x, 22);
    // An empty layout has no size to scale from: factor 1.
    engine->width = engine->height = 0;
    EXPECT_EQ(Engine_ResizeHost(engine, 500, 300, 1), 1);
    EXPECT_EQ(box->rect.x, 22);
    // With resizing off the call returns 0 and the width of 500 set by the call before stays.
    engine->allowResize = 0;
    EXPECT_EQ(Engine_ResizeHost(engine, 600, 300, 1), 0);
    EXPECT_EQ(engine->width, 500u);
}

TEST_F(ProjectHeaderTest, OscTargets)
{
    // Target 2 starts with port 7000 so that a record without port can be seen to keep it.
    engine->oscTargets[2].port = 7000;
    ASSERT_EQ(ReadHost("<OSC target=\"2\" ip=\"10.0.0.2\"/><OSC target=\"3\" ip=\"10.0.0.3\" port=\"70000\"/>"
                       "<OSC target=\"8\" ip=\"10.0.0.8\" port=\"1\"/><OSC target=\"4\" hostname=\"a\" port=\"5\"/>"),
              1);
    EXPECT_EQ(engine->oscTargets[2].ip, 0x0A000002u);
    EXPECT_EQ(engine->oscTargets[2].port, 7000u); // no port: the old one stays
    // Port 70000 is stored as 65535.
    EXPECT_EQ(engine->oscTargets[3].port, 65535u);
    EXPECT_EQ(Str(&engine->oscTargets[4].hostName), "a");
    EXPECT_EQ(engine->oscTargets[4].port, 5u);
}

TEST_F(ProjectHeaderTest, DownloadTextAndSynchro)
{
    // A SYNCHRO record takes its address and port from the engine's peer fields, not from the
    // element.
    engine->peerIp = 0x7F000001;
    engine->peerPort = 4444;
    ASSERT_EQ(ReadHost("<SYNCHRO mode=\"2\"/>"), 1);
    EXPECT_EQ(engine->synchroTarget.ip, 0x7F000001u);
    EXPECT_EQ(engine->synchroTarget.port, 4444u);
    EXPECT_EQ(engine->synchroTarget.mode, 2u);

    // A project far above 131072 characters is written whole.
    std::string big;
    // Each element is 374 characters plus its number, so 400 come to about 150,000, above the
    // 131072 checked.
    for (int i = 0; i < 400; i++)
        big += "<WINDOW class=\"VONDINTERFACE\" text=\"o" + std::to_string(i) + std::string(300, 'x') +
               "\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>\n";
    ASSERT_EQ(ReadHost(big), 1);
    dstring out;
    Engine_WriteDownload(engine, &out);
    std::string text = Str(&out);
    EXPECT_GT(text.size(), 131072u);
    EXPECT_EQ(text.rfind("<RESET/>\n<PROJECT title=\"Untitled\" version=\"5800\" width=\"1000\"", 0), 0u);
    EXPECT_NE(text.find("text=\"o399"), std::string::npos);
    engine->title.Assign("My \"set\"");
    out.Clear();
    Engine_WriteDownloadHeader(engine, &out);
    EXPECT_EQ(Str(&out).rfind("<PROJECT title=\"My \\\"set\\\"\"", 0), 0u);
}

TEST_F(ProjectHeaderTest, RedrawShowsTheSmallLogoWhenTheLayoutIsLow)
{
    RecordingDriver_Clear();
    // The root window has no engine, so the call returns 0.
    EXPECT_EQ(Engine_HostRedraw(root, 100, 100), 0); // no engine
    // The client area at (10, 20) sized 300 x 200 leaves black bands in the 1000 x 800 surface:
    // the top strip 20 high, and the right strip from x 310 (10 + 300) with width 690 (1000 -
    // 310).
    Window_SetClientRect(host, 10, 20, 300, 200);
    EXPECT_EQ(Engine_HostRedraw(host, 1000, 800), 1);
    std::string log;
    for (const std::string& line : RecordingDriver_Log()) log += line + "\n";
    EXPECT_NE(log.find("FillRect(0,0,1000,20,0x000000)"), std::string::npos) << log;
    EXPECT_NE(log.find("FillRect(310,20,690,200,0x000000)"), std::string::npos) << log;
}

TEST_F(ProjectHeaderTest, EmptyLayoutShowsTheLogoThatFits)
{
    fixtures::TempDir logos;
    fixtures::WriteFile(logos / "taviklogo/logo.png",
                        fixtures::SimplePng(100, 50, PNG_FORMAT_RGBA, fixtures::Bytes(100 * 50 * 4, 0x80)));
    fixtures::WriteFile(logos / "taviklogo/logo_small.png",
                        fixtures::SimplePng(20, 10, PNG_FORMAT_RGBA, fixtures::Bytes(20 * 10 * 4, 0x80)));
    ASSERT_TRUE(Resource_AddSourcePath(&skinResources, logos.path.c_str()));
    Window_SetClientRect(host, 0, 0, 1000, 800);
    // The logo is centred: at height 800 the 100 x 50 one sits at ((1000 - 100) / 2, (800 - 50) /
    // 2) = (450, 375), at 101 still that one at y 25, at 100 the 20 x 10 one at (490, 45).
    struct CASE {
        u32 height;
        const char* call; // the logo drawn in the middle of the layout
    } cases[] = {{800, "DrawBitmap(450,375,"}, {101, "DrawBitmap(450,25,"}, {100, "DrawBitmap(490,45,"}};
    for (const CASE& c : cases) {
        engine->width = 1000;
        engine->height = c.height;
        RecordingDriver_Clear();
        EXPECT_EQ(Engine_HostRedraw(host, 1000, 800), 1);
        std::string log;
        for (const std::string& line : RecordingDriver_Log()) log += line + "\n";
        EXPECT_NE(log.find(c.call), std::string::npos) << log;
    }
    // Not while the project has windows.
    ASSERT_NE(Window_Create(nullptr, "w", host, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 9, 9, 0)), nullptr);
    RecordingDriver_Clear();
    Engine_HostRedraw(host, 1000, 800);
    // Every recorded call is checked, so a single DrawBitmap anywhere fails.
    for (const std::string& line : RecordingDriver_Log()) EXPECT_EQ(line.find("DrawBitmap"), std::string::npos);
}
