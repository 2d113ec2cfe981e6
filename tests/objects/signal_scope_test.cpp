/*
 * Exercises the SignalScope object class through the shared object fixture: each test builds a
 * scope from XML, runs frames, clears the recording driver's log and redraws, then compares the
 * FillRect calls with the expected bars.
 */
#include "objects/object_class.h"
#include "objects/signal_scope.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class SignalScopeTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        SignalScope_Register(engine);
    }
    void TearDown() override
    {
        // Clear runs before SignalScope_Unregister, so the test's objects are gone before their
        // class is removed.
        Clear();
        SignalScope_Unregister();
        ObjectTest::TearDown();
    }
    // The FillRect lines of a redraw.
    static std::vector<std::string> Bars()
    {
        std::vector<std::string> out;
        // rfind(..., 0) == 0 is a prefix test; cutting at the last comma drops the final FillRect
        // argument from every comparison.
        for (const std::string& line : RecordingDriver_Log())
            if (line.rfind("FillRect(", 0) == 0) out.push_back(line.substr(0, line.rfind(',')));
        return out;
    }
};

TEST_F(SignalScopeTest, DefaultTraceIsFlatAtMidHeight)
{
    SIGNALSCOPE* s = static_cast<SIGNALSCOPE*>(FromXml("SignalScope", "label=\"0\"", 10, 10, 71, 71));
    ASSERT_NE(s, nullptr);
    Frame(10);
    RecordingDriver_Clear();
    SignalScope_Redraw(s, 71, 71);
    // 0.1 s: 6 samples over S = 60 pixels, at ((65535 - 32767) * 60 >> 16) + 5 = 35.
    EXPECT_EQ(Bars(), (std::vector<std::string>{"FillRect(5,35,10,2", "FillRect(15,35,10,2", "FillRect(25,35,10,2",
                                                "FillRect(35,35,10,2", "FillRect(45,35,10,2", "FillRect(55,35,10,2"}));
    EXPECT_EQ(Window_SendMessage(s, MSG_MOUSE_HIT, 5, 5, 0), -1);
}

TEST_F(SignalScopeTest, TimebaseChoosesTheSampleCount)
{
    struct CASE {
        float timebase;
        int n;
    };
    // The cases fit 60 samples per second of timebase, clamped to 1..255: 0.1 gives 6, 1.0 gives
    // 60, 4.25 lands exactly on 255, and zero or negative give 1.
    const CASE cases[] = {{10.0f, 255}, {0.0f, 1}, {-3.0f, 1}, {0.1f, 6}, {4.25f, 255}, {1.0f, 60}};
    for (const CASE& c : cases) EXPECT_EQ(SignalScope_SampleCount(c.timebase), c.n) << c.timebase;
    EXPECT_EQ(SignalScope_Sample(-1.0f), 0);
    EXPECT_EQ(SignalScope_Sample(2.0f), 65535);
}

TEST_F(SignalScopeTest, TransparentUsesTheWholeWindow)
{
    SIGNALSCOPE* s = static_cast<SIGNALSCOPE*>(FromXml("SignalScope", "label=\"0\" state=\"5\"", 10, 10, 61, 61));
    ASSERT_NE(s, nullptr);
    Variable_SetExpression(&s->y, "1");
    Variable_SetExpression(&s->timebase, "0");
    Frame(3);
    RecordingDriver_Clear();
    SignalScope_Redraw(s, 61, 61);
    // With state 5 the single sample starts at 0 instead of the 5-pixel margin and spans the whole
    // 60 pixels; y = 1 puts it on row 0.
    EXPECT_EQ(Bars(), std::vector<std::string>{"FillRect(0,0,60,2"});
    EXPECT_EQ(RecordingDriver_Log().size(), 1u); // no background
}

TEST_F(SignalScopeTest, PointsInXyMode)
{
    SIGNALSCOPE* s = static_cast<SIGNALSCOPE*>(FromXml("SignalScope", "label=\"0\" mode=\"1\"", 10, 10, 71, 71));
    ASSERT_NE(s, nullptr);
    Variable_SetExpression(&s->x, "0");
    Variable_SetExpression(&s->y, "0");
    Variable_SetExpression(&s->timebase, "0");
    Frame(3);
    RecordingDriver_Clear();
    SignalScope_Redraw(s, 71, 71);
    // The 64 fits the first test's formula with a sample of 0: (65535 * 60 >> 16) + 5 = 59 + 5.
    EXPECT_EQ(Bars(), std::vector<std::string>{"FillRect(5,64,2,2"});
}

} // namespace
