/*
 * Checks how a test object's attributes are read and written by name through arrays of script
 * values. The fixture makes one object named "Obj" and eight values for each test; SetUp
 * initialises them and TearDown resets them. The tests cover clamping, truncation and how many
 * values are stored, type refusals, unknown names, zero counts, and the common rect, name and
 * transparent attributes.
 */
#include "tests/runtime/runtime_fixture.h"

class AttributeTest : public RuntimeTest {
protected:
    // The values are initialised only after the object exists, because a failed ASSERT in SetUp
    // ends SetUp early.
    void SetUp() override
    {
        RuntimeTest::SetUp();
        o = CreateTest("Obj");
        ASSERT_NE(o, nullptr);
        for (SCRIPT_VALUE& v : values) Parser_InitValue(&v);
    }
    void TearDown() override
    {
        for (SCRIPT_VALUE& v : values) Parser_ResetValue(&v);
        RuntimeTest::TearDown();
    }
    TESTOBJECT* o = nullptr;
    SCRIPT_VALUE values[8];
};

// Three values go to "steps", but the get below reports a count of 2, so the third value (5) is
// never stored. 20 is clamped to 10, and 3.7 is truncated to 3.
TEST_F(AttributeTest, IntegerSetClampsAndStoresAtMostCount)
{
    Parser_SetInt(&values[0], 20);
    Parser_SetFloat(&values[1], 3.7f);
    Parser_SetInt(&values[2], 5);
    EXPECT_EQ(Object_SetAttributeValue(o, "steps", values, 3), 1);
    EXPECT_EQ(o->steps[0], 10);
    EXPECT_EQ(o->steps[1], 3);
    EXPECT_EQ(o->changeEnds, 1);
    Parser_SetInt(&values[0], 4);
    // A single value rewrites only element 0; element 1 keeps the 3 from before.
    EXPECT_EQ(Object_SetAttributeValue(o, "steps", values, 1), 1);
    EXPECT_EQ(o->steps[0], 4);
    EXPECT_EQ(o->steps[1], 3);
    // The count is passed in as the capacity of values and comes back as the number written.
    i32 count = 8;
    EXPECT_EQ(Object_GetAttributeValue(o, "steps", values, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Parser_ToInt(&values[1]), 3);
    // The prototype keeps its own values.
    EXPECT_EQ(TestObject_Prototype.steps[0], 1);
}

TEST_F(AttributeTest, StringsFloatsAndFailures)
{
    Parser_SetCString(&values[0], "hello");
    EXPECT_EQ(Object_SetAttributeValue(o, "label", values, 1), 1);
    EXPECT_EQ(Str(&o->label), "hello");
    Parser_SetInt(&values[0], 3);
    // An integer given to a string attribute is refused, and the old text stays.
    EXPECT_EQ(Object_SetAttributeValue(o, "label", values, 1), 0);
    EXPECT_EQ(Str(&o->label), "hello");
    Parser_SetFloat(&values[0], -5.0f);
    EXPECT_EQ(Object_SetAttributeValue(o, "weights", values, 1), 1);
    // A weight of -5 is clamped up to -1.
    EXPECT_EQ(o->weights[0], -1.0f);
    EXPECT_EQ(Object_SetAttributeValue(o, "nothing", values, 1), 0);
    EXPECT_EQ(Object_SetAttributeValue(o, "label", values, 0), 0);
    i32 zero = 0;
    // A capacity of zero fails even for an attribute that exists.
    EXPECT_EQ(Object_GetAttributeValue(o, "label", values, &zero), 0);
}

TEST_F(AttributeTest, CommonAccessors)
{
    i32 count = 3;
    // rect needs four slots: a capacity of 3 is refused, and 4 returns x, y, width and height,
    // with width (index 2) at 100.
    EXPECT_EQ(Object_GetAttributeValue(o, "rect", values, &count), 0);
    count = 4;
    EXPECT_EQ(Object_GetAttributeValue(o, "rect", values, &count), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Parser_ToInt(&values[2]), 100);
    Parser_SetInt(&values[0], 5);
    Parser_SetInt(&values[1], 6);
    Parser_SetInt(&values[2], 70);
    Parser_SetInt(&values[3], 80);
    EXPECT_EQ(Object_SetAttributeValue(o, "rect", values, 4), 1);
    EXPECT_EQ(o->rect.x, 5);
    EXPECT_EQ(o->rect.height, 80);
    count = 1;
    EXPECT_EQ(Object_GetAttributeValue(o, "name", values, &count), 1);
    EXPECT_STREQ(Parser_ValueText(&values[0]), "Obj");
    Parser_SetCString(&values[0], "Renamed");
    // name can be read but not written: the set fails and the scope keeps "Obj".
    EXPECT_EQ(Object_SetAttributeValue(o, "name", values, 1), 0);
    EXPECT_EQ(Str(&o->scope), "Obj");
    Parser_SetInt(&values[0], 1);
    EXPECT_EQ(Object_SetAttributeValue(o, "transparent", values, 1), 1);
    EXPECT_TRUE(Window_IsTransparent(o));
}
