/*
 * Tests the file panels with no backend, where each dialog call takes the next queued answer. A
 * queued cancel, an empty queue or an empty answer makes the call return 0 and leaves the caller's
 * outputs unchanged. A chosen path arrives as UTF-8 text. The last request records the panel kind,
 * its title and the pattern derived from the filter.
 */
#include <gtest/gtest.h>

#include "host/panels.h"

namespace {
class Panels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no backend the calls use the answer queue, which is emptied so no answer carries
        // over between tests.
        HostPanels_SetBackend(nullptr);
        HostPanels_ClearAnswers();
    }
    void TearDown() override { HostPanels_ClearAnswers(); }
};
} // namespace

TEST_F(Panels, ACancelLeavesTheResultUntouched)
{
    dstring result;
    result.Assign("before");
    HostPanels_QueueCancel();
    EXPECT_EQ(Mac_OpenFileDialog("Open", &result, "", ".vdml"), 0);
    EXPECT_STREQ(result.text, "before");
    // With nothing queued the save call counts as cancelled.
    EXPECT_EQ(Mac_SaveFileDialog("Save", &result, "", ".vdml"), 0); // nothing queued: cancelled
    EXPECT_STREQ(result.text, "before");
    // Sentinel values that are never dereferenced; they show that a failed call writes neither
    // output.
    dstring* paths = reinterpret_cast<dstring*>(1);
    int count = 77;
    HostPanels_QueueAnswer({}); // OK with no selection
    EXPECT_EQ(Mac_OpenFilesDialog("Open", &paths, &count, "", nullptr), 0);
    EXPECT_EQ(paths, reinterpret_cast<dstring*>(1));
    EXPECT_EQ(count, 77);
}

TEST_F(Panels, ChoicesArriveAsUtf8AndFiltersBecomePatterns)
{
    dstring result;
    HostPanels_QueueAnswer({"/home/ü/Lieder/ß.vdml"});
    EXPECT_EQ(Mac_OpenFileDialog("Öffnen", &result, "ignored", ".vdml"), 1);
    EXPECT_STREQ(result.text, "/home/ü/Lieder/ß.vdml");
    EXPECT_EQ(HostPanels_LastRequest().kind, PANEL_OPEN);
    EXPECT_EQ(HostPanels_LastRequest().title, "Öffnen");
    EXPECT_EQ(HostPanels_LastRequest().pattern, "*.vdml");
    struct {
        const char* filter;
        const char* pattern;
    } filters[] = {{".vdml", "*.vdml"}, {"vdml", ""}, {".", ""}, {nullptr, ""}, {"", ""}};
    for (auto& f : filters) {
        HostPanels_QueueAnswer({"/x"});
        EXPECT_EQ(Mac_SaveFileDialog("Save", &result, "", f.filter), 1);
        EXPECT_EQ(HostPanels_LastRequest().pattern, f.pattern);
        EXPECT_EQ(HostPanels_LastRequest().kind, PANEL_SAVE);
    }
}

TEST_F(Panels, SeveralFilesComeInOrderWithTheirCount)
{
    HostPanels_QueueAnswer({"/a.vdml", "/b.vdml", "/c d.vdml"});
    dstring* paths = nullptr;
    int count = 0;
    ASSERT_EQ(Mac_OpenFilesDialog("Open", &paths, &count, "", ".vdml"), 1);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(paths[0].text, "/a.vdml");
    EXPECT_STREQ(paths[2].text, "/c d.vdml");
    EXPECT_EQ(HostPanels_LastRequest().kind, PANEL_OPEN_MANY);
    // The array of paths belongs to the caller, who frees it with delete[].
    delete[] paths;
}
