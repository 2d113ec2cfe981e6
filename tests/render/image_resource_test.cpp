// Image resources: sizes in points, unscaled or scaled drawing, references
// held while alive, and the three fit modes.
#include <gtest/gtest.h>

#include <cstdio>

#include "render/gfx.h"
#include "render/resources/image_resource.h"
#include "render/resources/resource_manager.h"
#include "tests/support/recording_driver.h"

using namespace zvOskelBridge;

namespace {

// Registers two memory bitmaps, a 100x50 one and a 64x64 one under an @2x name, and routes drawing
// to the recording driver. Teardown puts back an empty driver with a view scale of 1.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wide.width = 100;
        wide.height = 50;
        retina.width = 64;
        retina.height = 64;
        Resource_AddMemoryBitmap(&Resource_Manager, "test/wide", &wide);
        Resource_AddMemoryBitmap(&Resource_Manager, "test/retina@2x", &retina);
        RecordingDriver_Install(&Gfx_Driver);
        RecordingDriver_Clear();
    }
    void TearDown() override
    {
        Gfx_Driver = GFX_DRIVER();
        Gfx_Driver.context.viewScale = 1.0f;
    }
    // Formats the log line expected from the recording driver. A negative w picks the unscaled
    // form, which has no size. The colour is always 0x123456, since every logged draw here uses
    // it.
    std::string Drawn(const char* op, int x, int y, const BITMAP* b, int w, int h, u32 flags)
    {
        char s[128];
        if (w < 0)
            snprintf(s, sizeof s, "%s(%d,%d,%p,0x%06X,%u)", op, x, y, (const void*)b, 0x123456u, flags);
        else
            snprintf(s, sizeof s, "%s(%d,%d,%p,%d,%d,0x%06X,%u)", op, x, y, (const void*)b, w, h, 0x123456u, flags);
        return s;
    }
    // The memory source keeps the first bitmap of a name for good.
    static inline BITMAP wide = {}, retina = {};
};

} // namespace

TEST_F(ImageTest, FitModesPlaceA100By50ImageInA60By60Rectangle)
{
    RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, "test/wide");
    ASSERT_EQ(e->data, &wide);
    // The rectangle is at (10, 20) plus the offset (5, 7), so (15, 27), at 60x60. Mode 0 stretches
    // the image to 60x60. Mode 1 scales it by 0.6 to 60x30 and centres it: 27 + (60 - 30) / 2 =
    // 42. Mode 2 scales it by 1.2 to 120x60 and centres it: 15 - (120 - 60) / 2 = -15.
    struct Case {
        u32 mode;
        int x, y, w, h;
    } cases[] = {{0, 15, 27, 60, 60}, {1, 15, 42, 60, 30}, {2, -15, 27, 120, 60}};
    for (const Case& c : cases) {
        RecordingDriver_Clear();
        ImagePlacement p{c.mode, 0x123456, 10, 20, 60, 60, std::make_shared<AutoManagedBitmap>(e), 1};
        drawImageFitted(p, 5, 7);
        EXPECT_EQ(RecordingDriver_Log(),
                  (std::vector<std::string>{Drawn("DrawBitmapScaled", c.x, c.y, &wide, c.w, c.h, GFX_SMOOTH)}))
            << c.mode;
    }
    RecordingDriver_Clear();
    // None of these draws anything: mode 3, a zero last field, no image at all, and an image
    // around a null entry.
    for (ImagePlacement p : {ImagePlacement{3, 0, 0, 0, 60, 60, std::make_shared<AutoManagedBitmap>(e), 1},
                             ImagePlacement{0, 0, 0, 0, 60, 60, std::make_shared<AutoManagedBitmap>(e), 0},
                             ImagePlacement{0, 0, 0, 0, 60, 60, nullptr, 1},
                             ImagePlacement{0, 0, 0, 0, 60, 60, std::make_shared<AutoManagedBitmap>(nullptr), 1}})
        drawImageFitted(p, 0, 0);
    EXPECT_TRUE(RecordingDriver_Log().empty());
    // The count is back to the one reference from Resource_GetBitmap, so every temporary image let
    // its reference go.
    EXPECT_EQ(e->refCount, 1);
    Resource_Release(&Resource_Manager, e);
}

TEST_F(ImageTest, SizeIsInPointsAndEqualRectanglesDrawUnscaled)
{
    // With scale 1 set while acquiring, test/retina resolves to the @2x bitmap. Clearing the
    // option afterwards leaves the entry as it was loaded.
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 1);
    RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, "test/retina");
    Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_SCALE, 0);
    ASSERT_EQ(e->data, &retina);
    AutoManagedBitmap image(e);
    // Size is in points: 64 pixels halved by the scale give 32.
    EXPECT_EQ(image.size().width, 32);
    EXPECT_EQ(image.size().height, 32);
    // A rectangle equal to the size in points draws unscaled, while 64x64 needs DrawBitmapScaled
    // with flag 0x10.
    image.draw(1, 2, 32, 32, 0x123456);
    image.draw(1, 2, 64, 64, 0x123456);
    EXPECT_EQ(RecordingDriver_Log(),
              (std::vector<std::string>{Drawn("DrawBitmap", 1, 2, &retina, -1, -1, 0),
                                        Drawn("DrawBitmapScaled", 1, 2, &retina, 64, 64, 0x10)}));
    Resource_Release(&Resource_Manager, e);

    // A missing name still yields an entry. Its image has a size of 0x0 and still issues a scaled
    // draw, with a null bitmap.
    RESOURCE_ENTRY* missing = Resource_GetBitmap(&Resource_Manager, "test/missing");
    AutoManagedBitmap none(missing);
    EXPECT_EQ(none.size().width, 0);
    EXPECT_EQ(none.size().height, 0);
    RecordingDriver_Clear();
    none.draw(0, 0, 10, 10, 0x123456);
    EXPECT_EQ(RecordingDriver_Log(),
              (std::vector<std::string>{Drawn("DrawBitmapScaled", 0, 0, nullptr, 10, 10, 0x10)}));
    Resource_Release(&Resource_Manager, missing);
}

TEST_F(ImageTest, CopiesHoldTheirOwnReferences)
{
    RESOURCE_ENTRY* e = Resource_GetBitmap(&Resource_Manager, "test/wide");
    {
        // The count is 1 from Resource_GetBitmap plus 1 for each image holding the entry.
        // Self-assignment changes nothing, and the end of the block drops the two references still
        // held, leaving 1.
        AutoManagedBitmap a(e);
        EXPECT_EQ(e->refCount, 2);
        AutoManagedBitmap& self = a;
        a = self;
        EXPECT_EQ(e->refCount, 2);
        AutoManagedBitmap b(a);
        EXPECT_EQ(e->refCount, 3);
        AutoManagedBitmap empty;
        b = empty; // releases the held one
        EXPECT_EQ(e->refCount, 2);
        EXPECT_EQ(b.resource(), nullptr);
        empty = a;
        EXPECT_EQ(e->refCount, 3);
    }
    EXPECT_EQ(e->refCount, 1);
    Resource_Release(&Resource_Manager, e);
}
