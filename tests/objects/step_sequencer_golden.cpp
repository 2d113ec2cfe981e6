// The look of the step sequencers on real pixels (GL driver on Mesa
// llvmpipe), held against goldens in tests/objects/golden
// (TAVIK_UPDATE_GOLDENS=1 rewrites them): a two-row StepSwitch showing its
// current step, and a StepSlider with a grid.
#include <cstdlib>

#include "objects/object_class.h"
#include "objects/step_sequencer.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/object_golden.h"
#include "tests/support/fake_clock.h"

namespace {

class StepSequencerGoldenTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        FakeClock_Install(10000000);
        StepSequencer_RegisterKind0(engine);
        StepSequencer_RegisterKind1(engine);
        StepSequencer_RegisterKind2(engine);
        gl.SetUp();
    }
    void TearDown() override
    {
        Clear();
        gl.TearDown();
        ObjectTest::TearDown();
        FakeClock_Remove();
    }
    void Paint(int width, int height) { ObjectGolden_Paint(&gl, Parent(), width, height); }
    void ExpectGolden(const std::string& name, int width, int height) { ObjectGolden_Expect(&gl, name, width, height); }

    ObjectGlEnv gl;
};

TEST_F(StepSequencerGoldenTest, SwitchWithCurrentStepAndSliderWithGrid)
{
    auto* sw = static_cast<STEPSEQUENCER*>(FromXml("StepSwitch", "row=\"2\"", 10, 10, 192, 48));
    auto* sl =
        static_cast<STEPSEQUENCER*>(FromXml("StepSlider", "steps=\"8\" grid=\"1\" grid_steps=\"5\"", 10, 70, 192, 100));
    ASSERT_TRUE(sw && sl);
    Frame();
    float* x = Variable_Floats(&sw->x);
    for (int i : {0, 3, 4, 9, 14}) x[i] = 1;
    x = Variable_Floats(&sl->x);
    const float levels[8] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 8; i++) x[i] = levels[i];
    Clock_Start(&engine->clocks[0]);
    FakeClock_Now() += 3 * 125000 + 1000; // step 3
    Frame();
    Clock_Stop(&engine->clocks[0]);
    ASSERT_EQ(sw->currentStep, 3);
    Paint(212, 180);
    ExpectGolden("step_sequencers", 212, 180);
}

} // namespace
