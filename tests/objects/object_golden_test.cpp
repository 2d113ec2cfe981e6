// The look of the object classes on real pixels: each object is painted
// through the GL driver on Mesa llvmpipe and held against a golden image in
// tests/objects/golden (TAVIK_UPDATE_GOLDENS=1 rewrites them).
#include <cstdlib>

#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/knob.h"
#include "objects/knob_images.h"
#include "objects/range.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/object_golden.h"

namespace {

class ObjectGoldenTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        gl.SetUp(); // the GL driver replaces the recording one
    }
    void TearDown() override
    {
        // Objects are destroyed, and the knob images and the global knob style are put back to the
        // pixel style, so a style loaded by one test does not carry into the next.
        Clear();
        KnobImages_Clear();
        KnobSkin_Style = KNOB_STYLE_PIXEL;
        gl.TearDown();
        ObjectTest::TearDown();
    }
    void Paint(int width, int height) { ObjectGolden_Paint(&gl, Parent(), width, height); }
    void ExpectGolden(const std::string& name, int width, int height) { ObjectGolden_Expect(&gl, name, width, height); }
    // Writes element 0, and element 1 only when b is 0 or more, then flags the object as set from
    // outside so its next tick takes the values as external ones, much as Incoming does but
    // without clamping.
    void SetValue(OBJECT* o, VARIABLE* v, float a, float b = -1)
    {
        float* values = static_cast<float*>(v->values);
        values[0] = a;
        if (b >= 0) values[1] = b;
        o->objectFlags |= OBJECT_PARAM_FROM_OUTSIDE;
    }

    ObjectGlEnv gl;
};

TEST_F(ObjectGoldenTest, Faders)
{
    FADER* plain = static_cast<FADER*>(FromXml("Fader", "physic=\"0\"", 10, 10, 80, 220));
    FADER* grid = static_cast<FADER*>(FromXml("Fader", "physic=\"0\" grid=\"1\" grid_steps=\"5\"", 100, 10, 80, 220));
    FADER* zoom = static_cast<FADER*>(FromXml("Fader", "physic=\"0\" zoom=\"4\" color=\"8355584\"", 190, 10, 80, 220));
    FADER* wide = static_cast<FADER*>(FromXml("Fader", "physic=\"0\"", 280, 10, 220, 60));
    FADER* wideGrid =
        static_cast<FADER*>(FromXml("Fader", "physic=\"0\" grid=\"1\" grid_steps=\"4\"", 280, 90, 220, 60));
    ASSERT_TRUE(plain && grid && zoom && wide && wideGrid);
    SetValue(plain, &plain->x, 0.7f);
    SetValue(grid, &grid->x, 0.5f);
    SetValue(zoom, &zoom->x, 0.45f);
    SetValue(wide, &wide->x, 0.3f);
    SetValue(wideGrid, &wideGrid->x, 0.66f);
    // One frame lets each fader's tick see its value before painting.
    Frame();
    Paint(510, 240);
    ExpectGolden("faders", 510, 240);
}

TEST_F(ObjectGoldenTest, KnobStylesAndTypes)
{
    const char* styles[] = {"<style name=\"Classic\"/>", "<style name=\"Pixel\"/>", "<style name=\"Flat\"/>",
                            "<style name=\"Shaded\"/>"};
    // Each pass loads one style as if its resource had just loaded, draws knob types 0, 1 and 2
    // side by side at x 10, 100 and 190, and compares the result with that style's own golden.
    for (int s = 0; s < 4; s++) {
        SCOPED_TRACE(s);
        cstring<128> text;
        text.Assign(styles[s]);
        RESOURCE_ENTRY entry;
        entry.data = &text;
        KnobSkin_Reload(RESOURCE_EVENT_LOADED, &entry, nullptr);
        for (int type = 0; type < 3; type++) {
            KNOB* k = static_cast<KNOB*>(
                FromXml("Knob", "physic=\"0\" type=\"" + std::to_string(type) + "\"", 10 + type * 90, 10, 80, 80));
            ASSERT_NE(k, nullptr);
            SetValue(k, &k->x, type == 1 ? 0.3f : 0.7f);
        }
        Frame();
        Paint(280, 100);
        ExpectGolden(std::string("knobs_") + (s == 0   ? "classic"
                                              : s == 1 ? "pixel"
                                              : s == 2 ? "flat"
                                                       : "shaded"),
                     280, 100);
        // The interface is emptied after each style, so the next pass paints only its own three
        // knobs.
        Clear();
    }
}

TEST_F(ObjectGoldenTest, CustomButtonsAndRanges)
{
    CUSTOMBUTTON* off = static_cast<CUSTOMBUTTON*>(FromXml("CustomButton", "bitmap=\"13,13\"", 10, 10, 100, 100));
    CUSTOMBUTTON* on = static_cast<CUSTOMBUTTON*>(FromXml("CustomButton", "bitmap=\"5,31\"", 120, 10, 64, 64));
    RANGE* range = static_cast<RANGE*>(FromXml("Range", "grid=\"1\" grid_steps=\"5\"", 200, 10, 40, 160));
    RANGE* wide = static_cast<RANGE*>(FromXml("Range", "horizontal=\"1\"", 10, 130, 180, 30));
    ASSERT_TRUE(off && on && range && wide);
    // The second button is set fully on and the first range is lit through its light expression,
    // so both states appear in one golden.
    SetValue(on, &on->x, 1.0f);
    Variable_SetExpression(&range->light, "1");
    Frame();
    Paint(250, 180);
    ExpectGolden("buttons_ranges", 250, 180);
}

} // namespace
