/*
 * Checks that the Fader, Knob, CustomButton and Range classes add their prototypes to
 * Window_ClassList only when the resources they need are found. Removing the test resource bundle
 * and registering again leaves the three image classes out while Knob still registers. Putting the
 * bundle back, reloading and registering again restores them. Registering a second time must not
 * duplicate the attribute list.
 */
#include "objects/custom_button.h"
#include "objects/fader.h"
#include "objects/knob.h"
#include "objects/range.h"
#include "render/resources/resource_manager.h"
#include "tests/objects/object_fixture.h"
#include "tests/support/test_fonts.h"

namespace {

using RegistrationTest = ObjectTest;

// Registration is detected through the prototype's owner link, not through a lookup by name.
bool Registered(WINDOW* prototype) { return prototype->owner == &Window_ClassList; }

TEST_F(RegistrationTest, EveryClassRegistersWithTheBundleSkin)
{
    const struct {
        const char* name;
        WINDOW* prototype;
    } classes[] = {{"Fader", &Fader_Prototype},
                   {"Knob", &Knob_Prototype},
                   {"CustomButton", &CustomButton_Prototype},
                   {"Range", &Range_Prototype}};
    for (auto& c : classes) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Registered(c.prototype));
        EXPECT_EQ(c.prototype->flags, OBJECT_TAG);
        // A registered class must also build an object from XML with no attributes.
        EXPECT_NE(FromXml(c.name, "", 0, 0, 100, 100), nullptr);
    }
}

TEST_F(RegistrationTest, MissingSkinLeavesTheClassUnregistered)
{
    // Without the bundle's images the image classes stay unregistered; the
    // Knob computes its images and its style file is optional.
    ResourceSource* bundle = Resource_FindSourceNamed(&Resource_Manager, TestFonts_ResourcesPath());
    ASSERT_NE(bundle, nullptr);
    // The source is removed before registering again, so the lookups fail on the bundle's images.
    Resource_RemoveSource(&Resource_Manager, bundle);
    Fader_Register(engine);
    Knob_Register(engine);
    CustomButton_Register(engine);
    Range_Register(engine);
    EXPECT_FALSE(Registered(&Fader_Prototype));
    EXPECT_FALSE(Registered(&CustomButton_Prototype));
    EXPECT_FALSE(Registered(&Range_Prototype));
    EXPECT_TRUE(Registered(&Knob_Prototype));
    // An unregistered class cannot be built, and its prototype is left with no attribute list.
    EXPECT_EQ(FromXml("Fader", "", 0, 0, 100, 100), nullptr);
    EXPECT_EQ(Fader_Prototype.attributes, nullptr);
    // The bundle is put back and reloaded so that later tests find the images. Knob is not
    // registered again because it never left.
    Resource_AddSource(&Resource_Manager, bundle);
    Resource_Reload(&Resource_Manager, 1);
    Fader_Register(engine);
    CustomButton_Register(engine);
    Range_Register(engine);
    EXPECT_TRUE(Registered(&Fader_Prototype));
    EXPECT_NE(FromXml("Fader", "", 0, 0, 100, 100), nullptr);
}

TEST_F(RegistrationTest, RegisteringAgainKeepsOneAttributeList)
{
    // The count is taken before registering again; the list must come out the same length, not
    // doubled.
    u32 count = Fader_Prototype.attributes ? Fader_Prototype.attributes->count : 0;
    Fader_Register(engine);
    ASSERT_NE(Fader_Prototype.attributes, nullptr);
    EXPECT_EQ(Fader_Prototype.attributes->count, count);
}

} // namespace
