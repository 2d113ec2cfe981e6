// Replays the touch tracks of tests/objects/tracks/ (written by
// scripts/make_touch_tracks.py) on a gesture area, one MSG_TIMER per frame.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "objects/gesture.h"
#include "tests/objects/object_fixture.h"
#include "windows/input.h"
#include "windows/window.h"

namespace {

// Gesture messages from the current track. They are cleared before each case.
std::vector<int> TrackEvents;

// Records only the gesture messages and forwards every message to the object's own handler.
long TrackRecording_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message >= MSG_GESTURE_PAN_BEGIN && message <= MSG_GESTURE_ROTATE_END) TrackEvents.push_back(message);
    return Gesture_Message(window, message, a, b, c);
}

std::string TrackPath(const std::string& name)
{
    // TAVIK_SOURCE_DIR is a build-time define, so the track files are read from the source tree.
    return std::string(TAVIK_SOURCE_DIR) + "/tests/objects/tracks/" + name + ".txt";
}

struct TRACK_CASE {
    const char* name;
    int begin;   // the one begin message the track gives; 0 for none
    int end;     // its end message; 0 for none
    int touches; // tracker touches at the most
};

class GestureTrackTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        Gesture_Register(engine);
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        Gesture_Unregister();
    }
};

TEST_F(GestureTrackTest, TracksGiveTheirGestures)
{
    const TRACK_CASE cases[] = {
        {"pan1", MSG_GESTURE_PAN_BEGIN, MSG_GESTURE_PAN_END, 1},
        {"pan2", MSG_GESTURE_PAN_BEGIN, MSG_GESTURE_PAN_END, 2},
        {"pan3", MSG_GESTURE_PAN_BEGIN, MSG_GESTURE_PAN_END, 3},
        {"pan4", MSG_GESTURE_PAN_BEGIN, MSG_GESTURE_PAN_END, 4},
        {"pinch_out_in", MSG_GESTURE_PINCH_BEGIN, MSG_GESTURE_PINCH_END, 2},
        {"rotate_still_finger", MSG_GESTURE_ROTATE_BEGIN, MSG_GESTURE_ROTATE_END, 2},
        {"twist", 0, 0, 2},
        {"fifth_finger", 0, 0, 4},
    };
    for (const TRACK_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        TrackEvents.clear();
        GESTURE* g = static_cast<GESTURE*>(FromXml("Gesture", "", 100, 100, 400, 400));
        ASSERT_NE(g, nullptr);
        g->Message = TrackRecording_Message;
        // A missing or unreadable track file fails the case at the in.good() check.
        std::ifstream in(TrackPath(c.name));
        ASSERT_TRUE(in.good());
        // Maps the track's touch ids to the cursors they created, so later moves and ups find
        // them.
        std::map<int, CURSOR*> cursors;
        std::string line;
        int frame = 0, most = 0;
        // One frame, in the same order as the gesture tests: timer, then tick. It also records the
        // peak touch count the tracker reaches.
        auto step = [&] {
            Window_SendMessage(g, MSG_TIMER, 0, 0, 0);
            Frame();
            if (g->tracker.count > most) most = g->tracker.count;
        };
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            int f, id, x, y;
            std::string kind;
            // Each line holds a frame number, a touch id, a kind and x, y. A malformed line fails
            // the case.
            ASSERT_TRUE(bool(fields >> f >> id >> kind >> x >> y)) << line;
            while (frame < f) step(), frame++;
            // Any kind other than down or move is taken as an up.
            if (kind == "down")
                cursors[id] = Down(x, y);
            else if (kind == "move")
                Move(cursors[id], x, y);
            else
                Up(cursors[id]);
        }
        // One more frame after the last line, so it counts toward the peak and the recorded
        // events.
        step();
        EXPECT_EQ(most, c.touches);
        int begins = 0, ends = 0, others = 0;
        for (int e : TrackEvents) {
            // Only the expected begin and end are counted. A begin of any other gesture counts as
            // stray, and updates and other ends are ignored.
            if (c.begin && e == c.begin)
                begins++;
            else if (c.end && e == c.end)
                ends++;
            else if (e == MSG_GESTURE_PAN_BEGIN || e == MSG_GESTURE_PINCH_BEGIN || e == MSG_GESTURE_ROTATE_BEGIN)
                others++;
        }
        EXPECT_EQ(begins, c.begin ? 1 : 0);
        EXPECT_EQ(ends, c.end ? 1 : 0);
        // On failure, the message prints the first recorded event to help find the stray gesture.
        EXPECT_EQ(others, 0) << (TrackEvents.empty() ? 0 : TrackEvents[0]);
        EXPECT_EQ(g->tracker.count, 0);
    }
}

} // namespace
