/*
 * Builds CustomButton objects from XML through the ObjectTest fixture, drives them with simulated
 * touches and frames, and checks the x value, the written attributes and the draw calls the
 * recording driver logs. Make places a 100 x 100 button at (100, 100), so a touch at (150, 150)
 * lands inside it and (300, 150) lies outside. Behavior 0 acts as a toggle and behavior 1 as a
 * momentary button, as the press tests expect. Loops end each case with Clear, so the next one
 * starts with no objects or touches.
 */
#include <cmath>

#include "objects/custom_button.h"
#include "objects/object_class.h"
#include "tests/objects/object_fixture.h"

namespace {

class CustomButtonTest : public ObjectTest {
protected:
    // A button at (100, 100), 100 x 100.
    CUSTOMBUTTON* Make(const std::string& attributes = "")
    {
        return static_cast<CUSTOMBUTTON*>(FromXml("CustomButton", attributes, 100, 100, 100, 100));
    }
};

TEST_F(CustomButtonTest, CreatedWithItsDefaults)
{
    CUSTOMBUTTON* b = static_cast<CUSTOMBUTTON*>(FromXml("CustomButton", "", 0, 0, 10, 10));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->outline, 1);
    EXPECT_EQ(b->behavior, 0);
    EXPECT_EQ(b->capture, 1);
    EXPECT_EQ(b->color[0], 0x0D343F);
    EXPECT_EQ(b->color[1], 0x185A6D);
    EXPECT_EQ(b->layout.minWidth, 48);
    EXPECT_EQ(b->flags & 0xF0, 0xF0u);
    EXPECT_EQ(Value(&b->x), 0.0f);
    EXPECT_EQ(Str(&b->light.expression), "0");
    EXPECT_EQ(Str(&b->x.expression), "");
}

TEST_F(CustomButtonTest, AttributesClampCutAndRoundTrip)
{
    // Out-of-range input is corrected on reading: bitmap keeps two values with the second clamped
    // from 99 to 41, behavior 5 becomes 1, and the two color values land in activeColor. The
    // labels are escaped twice, once for C++ and once for the XML reader, so label_on reads back
    // as On "x".
    CUSTOMBUTTON* b = Make("bitmap=\"3,99,7\" color=\"1,2\" label_on=\"On \\\"x\\\"\" label_off=\"a\\\\b\" "
                           "behavior=\"5\" outline=\"0\"");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitmap[0], 3);
    EXPECT_EQ(b->bitmap[1], 41); // clamped; the third value is cut
    EXPECT_EQ(b->behavior, 1);
    EXPECT_EQ(b->activeColor[1], 2u);
    EXPECT_EQ(Str(&b->label_on), "On \"x\"");
    std::string attributes = Attributes(b);
    // Written attributes start with kbmouse_target and then follow in name order, with quotes and
    // backslashes escaped again; a substring search allows attributes before or after this run.
    EXPECT_NE(attributes.find("kbmouse_target=\"-2\" behavior=\"1\" bitmap=\"3,41\" capture=\"1\" color=\"1,2\" "
                              "label_off=\"a\\\\b\" label_on=\"On \\\"x\\\"\" outline=\"0\""),
              std::string::npos)
        << attributes;
    // The whole window tree is written, the objects cleared and the text read back, and the new
    // last child of the parent must write the identical attribute string.
    std::string xml = WindowXml(b);
    Clear();
    ASSERT_TRUE(Read(xml));
    EXPECT_EQ(Attributes(static_cast<OBJECT*>(Parent()->last)), attributes);
}

struct PRESS_CASE {
    int behavior;
    int capture;
};

TEST_F(CustomButtonTest, ToggleAndMomentaryWithAndWithoutCapture)
{
    const PRESS_CASE cases[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (const PRESS_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "behavior " << c.behavior << " capture " << c.capture);
        CUSTOMBUTTON* b =
            Make("behavior=\"" + std::to_string(c.behavior) + "\" capture=\"" + std::to_string(c.capture) + "\"");
        ASSERT_NE(b, nullptr);
        CURSOR* t = Down(150, 150);
        Frame();
        EXPECT_EQ(Value(&b->x), 1.0f);
        // A second finger changes nothing.
        CURSOR* second = Down(160, 160);
        Frame();
        EXPECT_EQ(Value(&b->x), 1.0f);
        Up(second);
        // Sliding out: a captured momentary button goes off while still held;
        // without capture the touch is let go.
        Move(t, 300, 150);
        Frame();
        EXPECT_EQ(Value(&b->x), c.behavior == 0 ? 1.0f : 0.0f);
        Move(t, 150, 150);
        Frame();
        // Back in: on again; a toggle without capture was let go and flips on entering.
        float back = c.behavior == 1 || c.capture ? 1.0f : 0.0f;
        EXPECT_EQ(Value(&b->x), back);
        Up(t);
        Frame();
        // After release a toggle keeps its state while a momentary button returns to 0; no touch
        // may stay counted, and a value from outside is then accepted.
        EXPECT_EQ(Value(&b->x), c.behavior == 0 ? back : 0.0f);
        EXPECT_EQ(b->objectFlags & OBJECT_TOUCHED, 0u);
        EXPECT_EQ(b->touchCount, 0);
        EXPECT_EQ(Incoming(b, &b->x, 0.0f), 1);
        if (c.behavior == 0) {
            // A second press flips it back off.
            Up(Down(150, 150));
            EXPECT_EQ(Value(&b->x), 1.0f);
            Up(Down(150, 150));
            EXPECT_EQ(Value(&b->x), 0.0f);
        }
        Clear();
    }
}

TEST_F(CustomButtonTest, ToggleWithoutCaptureFlipsOnEnteringOnly)
{
    // With capture off, the touch starts outside and is never held by the button: entering flips
    // the toggle on, leaving keeps it on, and touchCount stays 0.
    CUSTOMBUTTON* b = Make("capture=\"0\"");
    ASSERT_NE(b, nullptr);
    CURSOR* t = Down(50, 150); // off the button
    Move(t, 150, 150);
    EXPECT_EQ(Value(&b->x), 1.0f);
    Move(t, 300, 150);
    EXPECT_EQ(Value(&b->x), 1.0f);
    EXPECT_EQ(b->touchCount, 0);
}

TEST_F(CustomButtonTest, ScriptValueHoldsUntilTheNextPress)
{
    // A momentary button given 1 from a script keeps it through a tick instead of dropping to 0,
    // as long as OBJECT_FROM_OUTSIDE is set when the tick runs.
    CUSTOMBUTTON* b = Make("behavior=\"1\"");
    ASSERT_NE(b, nullptr);
    Incoming(b, &b->x, 1.0f);
    b->objectFlags |= OBJECT_FROM_OUTSIDE;
    b->tickProc(b); // the flag is seen before the frame clears it
    EXPECT_EQ(Value(&b->x), 1.0f);
}

TEST_F(CustomButtonTest, OnStateAndLightOffset)
{
    CUSTOMBUTTON* b = Make("label_on=\"ON\" label_off=\"OFF\"");
    ASSERT_NE(b, nullptr);
    struct {
        float x;
        float light;
        const char* colour; // the background tint of the state
        int offset;
    } cases[] = {
        {0.0f, 0.0f, "0x0D343F", 0},    {1.0f, 0.0f, "0x185A6D", 0}, {-0.5f, 1.0f, "0x185A6D", 64},
        {NAN, -2.0f, "0x185A6D", -128}, {-0.0f, NAN, "0x0D343F", 0},
    };
    // Here 1, -0.5 and NaN take the on tint, the default of color[1], while 0 and -0.0 take the
    // default of color[0]; lightOffset is light times 64 (1 gives 64, -2 gives -128) and a NaN
    // light gives 0.
    for (auto& c : cases) {
        SCOPED_TRACE(c.x);
        static_cast<float*>(b->x.values)[0] = c.x;
        // NaN cannot be written as an expression, so that case sets "0" and then stores NaN
        // straight into the value.
        Variable_SetExpression(&b->light, c.light == c.light ? std::to_string(c.light).c_str() : "0");
        if (c.light != c.light) static_cast<float*>(b->light.values)[0] = NAN;
        b->tickProc(b);
        EXPECT_EQ(b->lightOffset, c.offset);
        RecordingDriver_Clear();
        CustomButton_Redraw(b, 100, 100);
        ASSERT_FALSE(RecordingDriver_Log().empty());
        EXPECT_NE(RecordingDriver_Log()[0].find(c.colour), std::string::npos) << RecordingDriver_Log()[0];
    }
}

TEST_F(CustomButtonTest, PictogramSizes)
{
    struct {
        int size;
        int width; // drawn width and height of the 32/64 images
        int x;
    } cases[] = {{60, 32, 14}, {84, 48, 18}, {100, 64, 18}, {40, 32, 4}};
    // The pictogram is centred, x = (size - width) / 2: 60 gives (60 - 32) / 2 = 14 and 84 gives
    // (84 - 48) / 2 = 18; the bitmap is the second of two log entries.
    for (auto& c : cases) {
        SCOPED_TRACE(c.size);
        CUSTOMBUTTON* b = static_cast<CUSTOMBUTTON*>(FromXml("CustomButton", "bitmap=\"5,5\"", 0, 0, c.size, c.size));
        ASSERT_NE(b, nullptr);
        b->rect.width = b->rect.height = c.size;
        RecordingDriver_Clear();
        CustomButton_Redraw(b, c.size, c.size);
        ASSERT_EQ(RecordingDriver_Log().size(), 2u);
        std::string expected = "DrawBitmapScaled(" + std::to_string(c.x) + "," + std::to_string(c.x) + ",";
        EXPECT_EQ(RecordingDriver_Log()[1].rfind(expected, 0), 0u) << RecordingDriver_Log()[1];
        std::string size = "," + std::to_string(c.width) + "," + std::to_string(c.width) + ",";
        EXPECT_NE(RecordingDriver_Log()[1].find(size), std::string::npos) << RecordingDriver_Log()[1];
        EXPECT_NE(RecordingDriver_Log()[1].find(",17)"), std::string::npos); // mirrored, smooth
        Clear();
    }
    i32 w, h;
    CustomButton_PictogramSize(64, 32, 32, 64, 64, &w, &h);
    EXPECT_EQ(w, 48); // halfway
}

TEST_F(CustomButtonTest, EmptyTextDrawsOnlyTheBackground)
{
    CUSTOMBUTTON* b = Make("outline=\"0\"");
    ASSERT_NE(b, nullptr);
    RecordingDriver_Clear();
    CustomButton_Redraw(b, 100, 100);
    ASSERT_EQ(RecordingDriver_Log().size(), 1u);
    EXPECT_EQ(RecordingDriver_Log()[0].rfind("FillRect(0,0,100,100,", 0), 0u);
}

TEST_F(CustomButtonTest, PictogramTable)
{
    // mirror starts at 9 so each check shows the call wrote it; indices 0 and 42 give null.
    u32 mirror = 9;
    EXPECT_STREQ(CustomButton_PictogramName(1, &mirror), "square");
    EXPECT_EQ(mirror, 0u);
    EXPECT_STREQ(CustomButton_PictogramName(22, &mirror), "filterlopass");
    EXPECT_EQ(mirror, 1u);
    EXPECT_STREQ(CustomButton_PictogramName(27, &mirror), "foldup");
    EXPECT_EQ(mirror, 2u);
    EXPECT_STREQ(CustomButton_PictogramName(41, &mirror), "plugins");
    EXPECT_EQ(CustomButton_PictogramName(0, &mirror), nullptr);
    EXPECT_EQ(CustomButton_PictogramName(42, &mirror), nullptr);
}

} // namespace

namespace {

TEST_F(CustomButtonTest, TheTextOfTheStateIsDrawn)
{
    CUSTOMBUTTON* b = Make("label_off=\"Play\" label_on=\"Stop\"");
    ASSERT_NE(b, nullptr);
    RecordingDriver_Clear();
    CustomButton_Redraw(b, 100, 100);
    ASSERT_EQ(RecordingDriver_Log().size(), 2u);
    EXPECT_EQ(RecordingDriver_Log()[1].rfind("DrawGlyphRun(\"Play\",", 0), 0u) << RecordingDriver_Log()[1];
    EXPECT_EQ(b->offView.text(), "Play");
    static_cast<float*>(b->x.values)[0] = 1.0f;
    RecordingDriver_Clear();
    CustomButton_Redraw(b, 100, 100);
    EXPECT_EQ(b->onView.text(), "Stop");
    EXPECT_EQ(RecordingDriver_Log().size(), 2u);
}

} // namespace
