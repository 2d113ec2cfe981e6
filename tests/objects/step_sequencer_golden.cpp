// The look of the step sequencers on real pixels (GL driver on Mesa
// llvmpipe), held against goldens in tests/objects/golden
// (TAVIK_UPDATE_GOLDENS=1 rewrites them): a two-row StepSwitch showing its
// current step, and a StepSlider with a grid.
#include <cstdlib>

#include "objects/object_class.h"
#include "objects/step_sequencer.h"
#include "tests/objects/object_fixture.h"
#include "tests/render/gl_test_env.h"
#include "tests/support/fake_clock.h"

namespace {

struct StepGlEnv : GlTest {
    void TestBody() override {}
    using GlTest::OpenWindow;
    using GlTest::ReadFrame;
    using GlTest::SetUp;
    using GlTest::TearDown;
};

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
    void Paint(int width, int height)
    {
        gl.OpenWindow(width, height);
        Gfx_Driver.ClearRect(0, 0, width, height, 0x101010);
        for (WINDOW* w = Parent()->first; w; w = w->next) {
            Gfx_SetOrigin(&Gfx_Driver, w->rect.x, w->rect.y);
            if (w->Redraw) w->Redraw(w, w->rect.width, w->rect.height);
        }
        Gfx_SetOrigin(&Gfx_Driver, 0, 0);
    }
    void ExpectGolden(const std::string& name, int width, int height)
    {
        std::string path = std::string(TAVIK_SOURCE_DIR) + "/tests/objects/golden/" + name + ".png";
        std::vector<u8> frame = gl.ReadFrame();
        const char* update = std::getenv("TAVIK_UPDATE_GOLDENS");
        if (update && *update == '1') {
            ASSERT_TRUE(WritePng(path, frame, width, height));
            return;
        }
        std::vector<u8> expected;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPng(path, &expected, &w, &h)) << "missing golden " << path;
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        size_t off = 0;
        for (size_t i = 0; i < frame.size(); i += 4) {
            int d = 0;
            for (int k = 0; k < 4; k++) d = std::max(d, std::abs(int(frame[i + k]) - int(expected[i + k])));
            if (d > 3) off++;
        }
        EXPECT_LE(off, frame.size() / 4 / 1000) << off << " pixels differ from " << path;
    }

    StepGlEnv gl;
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
