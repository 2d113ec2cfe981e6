/*
 * Tests how an image object sizes and draws bitmaps from an in-memory resource source. Across its
 * three resizeable modes, the tests cover natural size, fitting with proportions kept, and
 * stretching. The tests also cover double-resolution bitmaps and the handling of missing ones.
 * SetUp registers the source before the image class, and TearDown removes it after clearing the
 * objects. The recording driver's log shows which draw call a redraw made.
 */
#include "objects/image.h"
#include "objects/object_class.h"
#include "render/resources/resource_manager.h"
#include "render/resources/sources.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

class ImageTest : public ObjectTest {
protected:
    // wide is 200 × 100. retina and dot are registered only under @2x names, at 400 × 200 and 1 ×
    // 1.
    void SetUp() override
    {
        ObjectTest::SetUp();
        wide = {};
        wide.width = 200;
        wide.height = 100;
        retina = {};
        retina.width = 400;
        retina.height = 200;
        dot = {};
        dot.width = 1;
        dot.height = 1;
        memory = new ResourceSourceMem;
        memory->addBitmap("pictures/wide", &wide);
        memory->addBitmap("pictures/retina@2x", &retina);
        memory->addBitmap("pictures/dot@2x", &dot);
        Resource_AddSource(&Resource_Manager, memory);
        Image_Register(engine);
    }
    void TearDown() override
    {
        Clear();
        Image_Unregister();
        // Some tests set the scale option to 1, so it is reset here to keep it from reaching later
        // tests.
        Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
        Resource_RemoveSource(&Resource_Manager, memory);
        // The source is deleted only after it has been removed from the manager.
        delete memory;
        ObjectTest::TearDown();
    }
    IMAGE* Make(const std::string& attributes, int w, int h)
    {
        return static_cast<IMAGE*>(FromXml("Image", attributes, 10, 10, w, h));
    }
    BITMAP wide, retina, dot;
    ResourceSourceMem* memory = nullptr;
};

TEST_F(ImageTest, NaturalSizeWhateverTheXmlSays)
{
    // The requested 50 × 70 is ignored. Without resizeable, the object takes the bitmap's 200 ×
    // 100.
    IMAGE* i = Make("bitmap=\"pictures/wide\"", 50, 70);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->rect.width, 200);
    EXPECT_EQ(i->rect.height, 100);
    RecordingDriver_Clear();
    Image_Redraw(i, 200, 100);
    ASSERT_EQ(RecordingDriver_Log().size(), 1u);
    // A single unscaled draw at the object's origin.
    EXPECT_EQ(RecordingDriver_Log()[0].rfind("DrawBitmap(0,0,", 0), 0u);
}

TEST_F(ImageTest, FitKeepsTheProportions)
{
    struct CASE {
        int w, h, ew, eh;
    };
    // wide is 2:1. A 300 × 300 box is width-limited, giving 300 × 150. 100 × 300 gives 100 × 50.
    // 40 × 10 is height-limited, giving 20 × 10.
    const CASE cases[] = {{300, 300, 300, 150}, {100, 300, 100, 50}, {40, 10, 20, 10}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        IMAGE* i = Make("bitmap=\"pictures/wide\" resizeable=\"1\"", 10, 10);
        ASSERT_NE(i, nullptr);
        Window_SetSize(i, c.w, c.h, 0);
        EXPECT_EQ(i->rect.width, c.ew);
        EXPECT_EQ(i->rect.height, c.eh);
        Clear();
    }
}

TEST_F(ImageTest, StretchTakesAnySize)
{
    IMAGE* i = Make("bitmap=\"pictures/wide\" resizeable=\"2\"", 33, 77);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->rect.width, 33);
    EXPECT_EQ(i->rect.height, 77);
    RecordingDriver_Clear();
    Image_Redraw(i, 33, 77);
    ASSERT_EQ(RecordingDriver_Log().size(), 1u);
    EXPECT_EQ(RecordingDriver_Log()[0].rfind("DrawBitmapScaled(0,0,", 0), 0u);
    // The scaled draw call carries the object's 33 × 77.
    EXPECT_NE(RecordingDriver_Log()[0].find(",33,77,"), std::string::npos);
}

TEST_F(ImageTest, DoubleResolutionBitmapHasItsLogicalSize)
{
    // At scale 1, the name without a suffix loads the @2x bitmap, and halving 400 × 200 gives 200
    // × 100.
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    IMAGE* i = Make("bitmap=\"pictures/retina\"", 5, 5);
    ASSERT_NE(i, nullptr);
    ASSERT_NE(Image_Bitmap(i), nullptr);
    EXPECT_EQ(i->rect.width, 200);
    EXPECT_EQ(i->rect.height, 100);
}

TEST_F(ImageTest, MissingOrEmptyBitmapsDrawNothingAndSizeDownToOne)
{
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    // The last is one pixel at @2x: logical size 0, which counts as no image.
    for (const char* name : {"", "no/such", "pictures/dot"})
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << name << " " << mode);
            // Every pairing of a missing, absent or zero-sized bitmap with each mode must end at 1
            // × 1 with no bitmap.
            IMAGE* i = Make("bitmap=\"" + std::string(name) + "\" resizeable=\"" + std::to_string(mode) + "\"", 0, 0);
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(Image_Bitmap(i), nullptr);
            EXPECT_EQ(i->rect.width, 1);
            EXPECT_EQ(i->rect.height, 1);
            RecordingDriver_Clear();
            Image_Redraw(i, 1, 1);
            // With no bitmap, a redraw makes no driver calls.
            EXPECT_TRUE(RecordingDriver_Log().empty());
            Clear();
        }
}

} // namespace
