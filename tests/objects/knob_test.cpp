#include <cmath>

#include "foundation/mem.h"
#include "foundation/numeric.h"
#include "objects/knob.h"
#include "objects/knob_images.h"
#include "objects/object_class.h"
#include "render/gfx.h"
#include "render/resources/resource_manager.h"
#include "tests/objects/object_fixture.h"

namespace {

class KnobTest : public ObjectTest {
protected:
    void TearDown() override
    {
        ObjectTest::TearDown();
        KnobSkin_Style = KNOB_STYLE_PIXEL;
        KnobImages_Clear();
    }
    // A knob at (100, 100), 80 wide, without texts: centre (140, 140).
    KNOB* Make(const std::string& attributes = "physic=\"0\"", int width = 80)
    {
        return static_cast<KNOB*>(FromXml("Knob", attributes, 100, 100, width, width));
    }
    // The screen point at angle theta (clockwise from straight down) and radius r.
    static int PX(float theta, float r = 30) { return 140 - int(std::lround(r * std::sin(theta))); }
    static int PY(float theta, float r = 30) { return 140 + int(std::lround(r * std::cos(theta))); }
    // Turns a held touch from angle a to b in small steps, a frame each.
    void Turn(CURSOR* t, float a, float b)
    {
        int steps = int(std::ceil(std::fabs(b - a) / 0.2f));
        for (int i = 1; i <= steps; i++) {
            float th = a + (b - a) * float(i) / float(steps);
            Move(t, PX(th), PY(th));
            Frame();
        }
    }
    static void SetX(KNOB* k, float v)
    {
        Incoming(k, &k->x, v);
        k->tickProc(k);
        k->objectFlags &= ~OBJECT_PARAM_FROM_OUTSIDE;
    }
};

TEST_F(KnobTest, CreatedWithItsDefaults)
{
    KNOB* k = static_cast<KNOB*>(FromXml("Knob", "", 0, 0, 30, 10));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->rect.width, 48);
    EXPECT_EQ(k->rect.height, 48);
    EXPECT_FLOAT_EQ(Value(&k->x), 0.7f);
    EXPECT_EQ(k->physic, 1);
    EXPECT_EQ(k->mode, 1);
    EXPECT_EQ(k->color[0], 0x0D343F);
    EXPECT_EQ(k->color[1], 0x185A6D);
    EXPECT_TRUE(k->flags & WINDOW_TRANSPARENT);
    EXPECT_NEAR(Knob_K1, 0.18671033f, 1e-6f);
    EXPECT_NEAR(Knob_K2, 1.1731356f, 1e-6f);
    KNOB* texts = static_cast<KNOB*>(FromXml("Knob", "label=\"1\" value=\"1\"", 0, 0, 60, 10));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->rect.height, 60 + Knob_TextHeight(texts));
    EXPECT_GT(Knob_TextHeight(texts), 2);
}

TEST_F(KnobTest, AttributesRoundTripAndLegacyMode)
{
    KNOB* k = Make("mode=\"3\" color=\"1,2,3\" unit=\"%\" cursor=\"9\"");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->type, 2);
    EXPECT_EQ(k->mode, 1);
    EXPECT_EQ(k->cursor, 3);
    EXPECT_TRUE(k->x.flags & VARIABLE_UNLIMITED);
    std::string attributes = Attributes(k);
    EXPECT_NE(
        attributes.find("kbmouse_target=\"-2\" color=\"1,2\" cursor=\"3\" grid=\"0\" grid_steps=\"1\" label=\"0\" "
                        "mode=\"1\" physic=\"1\" precision=\"3\" type=\"2\" unit=\"%\" value=\"0\""),
        std::string::npos)
        << attributes;
    std::string xml = WindowXml(k);
    Clear();
    ASSERT_TRUE(Read(xml));
    EXPECT_EQ(Attributes(static_cast<OBJECT*>(Parent()->last)), attributes);
}

TEST_F(KnobTest, RotaryTouchToValue)
{
    KNOB* k = Make();
    ASSERT_NE(k, nullptr);
    CURSOR* t = Down(PX(MAC_PI), PY(MAC_PI)); // the top
    Frame();
    EXPECT_NEAR(Value(&k->x), 0.5f, 0.01f);
    EXPECT_EQ(Value(&k->z), 1.0f);
    // Past the end of the travel x stays at 1; one turn and a half forward,
    // then a quarter back: the turn beyond k2 was forgotten, so x falls at once.
    Turn(t, MAC_PI, 4.0f * MAC_PI);
    EXPECT_EQ(Value(&k->x), 1.0f);
    Turn(t, 4.0f * MAC_PI, 3.5f * MAC_PI);
    EXPECT_LT(Value(&k->x), 1.0f);
    EXPECT_GT(Value(&k->x), 0.6f);
    Up(t);
    Frame();
    EXPECT_EQ(Value(&k->z), 0.0f);
    EXPECT_EQ(k->previousAngle, KNOB_NO_ANGLE);
}

TEST_F(KnobTest, OvershootWithinOneTurnMustBeRetraced)
{
    KNOB* k = Make();
    ASSERT_NE(k, nullptr);
    CURSOR* t = Down(PX(MAC_PI), PY(MAC_PI));
    Frame();
    Turn(t, MAC_PI, 2.5f * MAC_PI); // past the end, less than k2 + 1 of travel
    EXPECT_EQ(Value(&k->x), 1.0f);
    Turn(t, 2.5f * MAC_PI, 2.25f * MAC_PI);
    EXPECT_EQ(Value(&k->x), 1.0f);
}

TEST_F(KnobTest, EndlessCircleGivesExactlyOne)
{
    for (int physic = 0; physic < 3; physic++) {
        SCOPED_TRACE(physic);
        KNOB* k = Make("type=\"2\" physic=\"" + std::to_string(physic) + "\"");
        ASSERT_NE(k, nullptr);
        SetX(k, 0.25f);
        CURSOR* t = Down(PX(1.0f), PY(1.0f));
        Frame();
        Turn(t, 1.0f, 1.0f + 2.0f * MAC_PI);
        if (physic == 2) Frame(200);
        EXPECT_NEAR(Value(&k->x), 1.25f, physic == 2 ? 0.02f : 1e-4f); // not clamped
        Up(t);
        Clear();
    }
}

TEST_F(KnobTest, LinearDragAddsAThirdPerWidth)
{
    for (int physic = 0; physic < 3; physic++) {
        SCOPED_TRACE(physic);
        KNOB* k = Make("mode=\"0\" physic=\"" + std::to_string(physic) + "\"");
        ASSERT_NE(k, nullptr);
        SetX(k, 0.2f);
        CURSOR* t = Down(140, 170);
        Frame();
        Move(t, 140, 90); // one dial width up
        Frame();
        if (physic == 2) Frame(300); // the spring is not suspended
        EXPECT_NEAR(Value(&k->x), 0.53f, physic == 2 ? 0.02f : 1e-4f);
        Up(t);
        Clear();
    }
}

TEST_F(KnobTest, GridSnapsAndDisablesPhysics)
{
    struct {
        int steps;
        float expected;
    } cases[] = {{5, 0.5f}, {0, 0.6f}, {1, 0.6f}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.steps);
        KNOB* k = Make("physic=\"1\" grid=\"1\" grid_steps=\"" + std::to_string(c.steps) + "\"");
        ASSERT_NE(k, nullptr);
        SetX(k, 0.6f);
        EXPECT_NEAR(Value(&k->x), c.expected, 1e-5f);
        Clear();
    }
}

TEST_F(KnobTest, TouchedFlagClearsInEveryCursorMode)
{
    for (int cursor = 0; cursor < 4; cursor++) {
        SCOPED_TRACE(cursor);
        KNOB* k = Make("physic=\"0\" cursor=\"" + std::to_string(cursor) + "\"");
        ASSERT_NE(k, nullptr);
        CURSOR* a = Down(PX(1.0f), PY(1.0f));
        CURSOR* b = Down(PX(2.0f), PY(2.0f));
        Frame();
        // Mode 0 keeps the first touch only, mode 2 the newest; 1 and 3 take both.
        EXPECT_EQ(Cursor_GetOwnerTag(a) == OBJECT_TOUCH_TAG, cursor != 2);
        EXPECT_EQ(Cursor_GetOwnerTag(b) == OBJECT_TOUCH_TAG, cursor != 0);
        EXPECT_EQ(k->touchCount, cursor == 1 || cursor == 3 ? 2 : 1);
        EXPECT_EQ(Incoming(k, &k->x, 0.1f), 0);
        Up(a);
        Up(b);
        Frame();
        EXPECT_EQ(k->objectFlags & OBJECT_TOUCHED, 0u);
        EXPECT_EQ(k->touchCount, 0);
        EXPECT_EQ(Incoming(k, &k->x, 0.1f), 1);
        Clear();
    }
}

TEST_F(KnobTest, ImageCacheSharesResizesAndReloads)
{
    KNOB* a = Make("", 80);
    KNOB* b = static_cast<KNOB*>(FromXml("Knob", "", 300, 100, 80, 80));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    KNOB_IMAGES* e = KnobImages_Find(80);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->references, 2);
    EXPECT_EQ(KnobImages_List.count, 1u);
    EXPECT_EQ(e->needleCount, 4u); // Pixel
    EXPECT_EQ(e->outerRing, nullptr);
    Window_SetSize(b, 96, 96, 0);
    EXPECT_EQ(e->references, 1);
    ASSERT_NE(KnobImages_Find(96), nullptr);
    EXPECT_EQ(b->imageKey, 96);

    // A style reload renders the entries again in place.
    cstring<128> text;
    text.Assign("<skin><style name=\"Classic\"/><style name=\"Flat\"/><style name=\"Other\"/></skin>");
    RESOURCE_ENTRY style;
    style.data = &text;
    KnobSkin_Reload(RESOURCE_EVENT_LOADED, &style, nullptr);
    EXPECT_EQ(KnobSkin_Style, KNOB_STYLE_FLAT);
    EXPECT_EQ(KnobImages_Find(80), e);
    EXPECT_NE(e->outerRing, nullptr);
    EXPECT_NE(e->innerRing, nullptr);
    EXPECT_NE(e->gapLine, nullptr);
    EXPECT_NE(e->centreLine, nullptr);
    EXPECT_EQ(e->needleCount, 0u);
    EXPECT_EQ(e->references, 1);

    Window_Destroy(a);
    EXPECT_EQ(KnobImages_Find(80), nullptr);
    Window_Destroy(b);
    EXPECT_EQ(KnobImages_List.count, 0u);
    EXPECT_EQ(KnobSkin_ParseStyle(""), KNOB_STYLE_PIXEL);
    EXPECT_EQ(KnobSkin_ParseStyle("<style name=\"Shaded\"/>"), KNOB_STYLE_SHADED);
}

TEST_F(KnobTest, ImageSizesAtScaleShiftOne)
{
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    KnobSkin_Style = KNOB_STYLE_FLAT;
    KNOB_IMAGES* e = KnobImages_Acquire(&KnobImages_List, 64);
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->face, nullptr);
    EXPECT_EQ(e->face->width, 64);
    EXPECT_EQ(e->face->height, 64);
    EXPECT_EQ(e->face->scaleShift, 1);
    ASSERT_NE(e->gapLine, nullptr);
    EXPECT_EQ(e->gapLine->width, 32);
    EXPECT_EQ(e->gapLine->height, 64);
    ASSERT_NE(e->centreLine, nullptr);
    EXPECT_EQ(e->centreLine->width, 128);
    KnobImages_Release(64);
    EXPECT_EQ(KnobImages_Find(64), nullptr);
}

TEST_F(KnobTest, FacePixelRules)
{
    // Width 64: R1 30, R2 16, a quarter of 32 x 32 whose centre is the bottom-right corner.
    BITMAP* hard = KnobImages_MakeFace(64, 30, 16, 0, 0, 0);
    BITMAP* smooth = KnobImages_MakeFace(64, 30, 16, 0, 1, 0);
    BITMAP* shaded = KnobImages_MakeFace(64, 30, 16, 1, 1, 0);
    ASSERT_TRUE(hard && smooth && shaded);
    auto pixel = [](BITMAP* b, int i, int j) { return reinterpret_cast<u8*>(b + 1) + (i * b->width + j) * 4; };
    // Pixels of the bottom row (dy = 1): d = sqrt((32 - j)^2 + 1).
    struct {
        int i, j;
        int hardAlpha, smoothAlpha;
    } cases[] = {
        {31, 31, 0, 0},    // d 1.41: the hole
        {31, 17, 0, 8},    // d 15.03: inside R2, smooth k = 0.033
        {31, 9, 255, 255}, // d 23.02: the band
        {31, 3, 255, 255}, // d 29.02
        {31, 2, 0, 250},   // d 30.02: past R1, smooth k = 0.98
        {31, 0, 0, 0},     // d 32.02: beyond R1 + 1
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.j);
        EXPECT_EQ(pixel(hard, c.i, c.j)[3], c.hardAlpha);
        EXPECT_EQ(pixel(smooth, c.i, c.j)[3], c.smoothAlpha);
    }
    // Shaded: bright at the outer edge, 0.3 inside the middle of the band.
    EXPECT_GT(pixel(shaded, 31, 3)[0], pixel(shaded, 31, 12)[0]);
    EXPECT_EQ(pixel(shaded, 31, 12)[0], u8(0.3f * 255.0f));
    for (BITMAP* b : {hard, smooth, shaded}) Mem_Free(b, 0);
}

TEST_F(KnobTest, SharpLinesHaveAGradedFringe)
{
    BITMAP* line = KnobImages_MakeCentreLine(64, 1, 0);
    ASSERT_NE(line, nullptr);
    u8* row = reinterpret_cast<u8*>(line + 1);
    EXPECT_EQ(row[32 * 4 + 3], 255);       // on the line
    EXPECT_EQ(row[(32 + 1) * 4 + 3], 255); // dist 1: the fringe starts full
    EXPECT_EQ(row[(32 + 2) * 4 + 3], 0);   // dist 2: clear
    EXPECT_EQ(row[(32 + 1) * 4 + 0], 255); // colour bytes 255 in the fringe
    Mem_Free(line, 0);
    BITMAP* glow = KnobImages_MakeCentreLine(64, 0, 0);
    ASSERT_NE(glow, nullptr);
    row = reinterpret_cast<u8*>(glow + 1);
    EXPECT_EQ(row[32 * 4 + 3], 255);
    EXPECT_EQ(row[33 * 4 + 3], u8(std::exp(-0.5f) * 255.0f));
    Mem_Free(glow, 0);
}

TEST_F(KnobTest, RedrawMasksPerType)
{
    for (int type = 0; type < 3; type++) {
        SCOPED_TRACE(type);
        KNOB* k = Make("physic=\"0\" type=\"" + std::to_string(type) + "\"");
        ASSERT_NE(k, nullptr);
        Frame();
        RecordingDriver_Clear();
        Knob_Redraw(k, 80, 80);
        int begins = 0, ends = 0, disables = 0;
        for (const std::string& line : RecordingDriver_Log()) {
            begins += line.rfind("BeginClipMask", 0) == 0;
            ends += line.rfind("EndClipMask", 0) == 0;
            disables += line.rfind("DisableClipMask", 0) == 0;
        }
        EXPECT_EQ(begins, ends);
        EXPECT_EQ(begins, disables);
        // Pixel style: body mask, arc mask, and the bipolar overlay.
        EXPECT_EQ(begins, type == 0 ? 2 : type == 1 ? 3 : 1);
        Clear();
    }
}

TEST_F(KnobTest, MasksRotateWithTheValue)
{
    KNOB* k = Make("physic=\"0\"");
    ASSERT_NE(k, nullptr);
    SetX(k, 0.0f);
    // Value 0: the left mask turned by 0, the gap edge point at its built place.
    EXPECT_FLOAT_EQ(k->leftMask.rotated[2], 0.0f);
    SetX(k, 0.5f);
    // Value 0.5: the left mask turned by pi - a clockwise; its lower-left point goes up and right.
    EXPECT_GT(k->leftMask.rotated[2], 40.0f);
    EXPECT_LT(k->leftMask.rotated[3], 40.0f);
    static_cast<float*>(k->x.values)[0] = NAN;
    Knob_UpdateMasks(k, 0); // a value that is not a number draws as 0
    EXPECT_TRUE(std::isfinite(k->leftMask.rotated[2]));
}

} // namespace
