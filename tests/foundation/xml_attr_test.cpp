/*
 * Tests the getters that look up an attribute of a parsed tag by its case-sensitive name, parse
 * its value and remove it from the list. A getter given no output only returns the value, and the
 * attribute stays in the list. The numeric getters read comma-separated values and clamp each one
 * to a range. They put a default where a value is missing or cannot be read, and return false when
 * the attribute is absent. Each test calls Load first, which points attrs at the first tag's
 * attribute list.
 */
#include <gtest/gtest.h>

#include "foundation/xml.h"
#include "tests/foundation/xml_test_util.h"

namespace {

// A tag parsed from text whose attributes the getters consume.
struct XmlAttrTest : ::testing::Test {
    XML_DOCUMENT doc;
    XML_ATTRIBUTE_LIST* attrs = nullptr;

    // A failing ASSERT returns only from Load, leaving attrs null, so the test then fails on the
    // failed assertion rather than reading a missing tag.
    void Load(const char* text)
    {
        ASSERT_EQ(Xml_Parse(&doc, text, nullptr, nullptr), 1);
        attrs = &doc.first->attributes;
    }
};

TEST_F(XmlAttrTest, StringTakesOrPeeks)
{
    Load("<T name=\"Fader 1\" Name=other/>");
    XmlText name("name"), missing("nam");
    string* peek = Xml_TakeAttrString(attrs, &name, nullptr);
    ASSERT_NE(peek, nullptr);
    EXPECT_STREQ(peek->text, "Fader 1");
    EXPECT_EQ(attrs->count, 2u); // peeking keeps it

    cstring<64> out;
    EXPECT_EQ(Xml_TakeAttrString(attrs, &name, &out), &out);
    EXPECT_STREQ(out.text, "Fader 1");
    EXPECT_EQ(attrs->count, 1u);
    EXPECT_EQ(Xml_TakeAttrString(attrs, &name, &out), nullptr); // gone now
    EXPECT_EQ(Xml_TakeAttrString(attrs, &missing, &out), nullptr);
    EXPECT_STREQ(out.text, "Fader 1");
    EXPECT_STREQ(attrs->first->text, "Name"); // lookup is case-sensitive
}

TEST_F(XmlAttrTest, IntsAndUInts)
{
    Load("<T a=\"1, 2,\t3,4\" b=\"-500,x,9\" c=\"\" d=0x10 e=\"7,8\"/>");
    struct CASE {
        const char* name;
        i32 count;
        std::vector<i32> expected; // the slots after the call (initially 99)
    };
    // For "b", -500 is clamped to -100 and "x" stops the parse with -7 in its slot, so 9 is never
    // read despite count 4.
    const CASE cases[] = {
        {"a", 3, {1, 2, 3, 99}},                                   // at most count values
        {"b", 4, {-100, -7, 99, 99}},                              // clamped; stops at x, whose slot gets the default
        {"c", 2, {-7, 99, 99, 99}},                                // present but empty: still true
        {"d", 1, {16, 99, 99, 99}},   {"zz", 3, {-7, 99, 99, 99}}, // missing: default in the first slot, false
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        XmlText name(c.name);
        std::vector<i32> slots(4, 99);
        // Only "zz" is absent from the loaded text.
        bool present = std::string(c.name) != "zz";
        EXPECT_EQ(Xml_TakeAttrInts(attrs, &name, slots.data(), -100, 100, -7, c.count), present);
        EXPECT_EQ(slots, c.expected);
        // Consumed: a second call reports it missing.
        EXPECT_FALSE(Xml_TakeAttrInts(attrs, &name, slots.data(), -100, 100, -7, c.count));
    }
    XmlText e("e");
    u32 u[2] = {0, 0};
    EXPECT_TRUE(Xml_TakeAttrUInts(attrs, &e, u, 0, 7, 1, 2));
    EXPECT_EQ(u[0], 7u);
    EXPECT_EQ(u[1], 7u); // 8 clamped to the maximum
    EXPECT_EQ(attrs->count, 0u);
}

TEST_F(XmlAttrTest, IpIntListAndFloats)
{
    Load("<T ip=\"192.168.1.300\" short=10.1 list=\"5,6,7,8\" f=\"0.5,-2,.25\"/>");
    XmlText ip("ip"), shortIp("short"), list("list"), f("f"), none("none");

    u32 address = 0;
    EXPECT_TRUE(Xml_TakeAttrIp(attrs, &ip, &address, 1));
    // The last octet, 300, is clamped to 255, which gives the low byte 0xFF.
    EXPECT_EQ(address, 0xC0A801FFu);
    EXPECT_TRUE(Xml_TakeAttrIp(attrs, &shortIp, &address, 1));
    // Octets missing from a short address become zero.
    EXPECT_EQ(address, 0x0A010000u);
    // The earlier call consumed "ip", so the default is stored.
    EXPECT_FALSE(Xml_TakeAttrIp(attrs, &ip, &address, 0x7F000001u));
    EXPECT_EQ(address, 0x7F000001u);

    i32 values[3] = {0, 0, 0};
    i32 n = -1;
    // The bounds 0 to 6 clamp 7 to 6, so the three values read are 5, 6 and 6.
    EXPECT_TRUE(Xml_TakeAttrIntList(attrs, &list, values, &n, 3, 0, 6, 0));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[2], 6);
    EXPECT_FALSE(Xml_TakeAttrIntList(attrs, &list, values, &n, 3, 0, 6, 0));
    // A missing list reports zero values read.
    EXPECT_EQ(n, 0);

    float floats[4] = {9, 9, 9, 9};
    // The value -2 is clamped to -1, and the fourth slot lies past count, so it keeps its 9.
    EXPECT_TRUE(Xml_TakeAttrFloats(attrs, &f, floats, 3, -1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(floats[0], 0.5f);
    EXPECT_FLOAT_EQ(floats[1], -1.0f);
    EXPECT_FLOAT_EQ(floats[2], 0.25f);
    EXPECT_FLOAT_EQ(floats[3], 9.0f);
    // When the attribute is absent, only the first slot gets the default.
    EXPECT_FALSE(Xml_TakeAttrFloats(attrs, &none, floats, 3, -1.0f, 1.0f, 0.75f));
    EXPECT_FLOAT_EQ(floats[0], 0.75f);
    EXPECT_EQ(attrs->count, 0u);
}

TEST_F(XmlAttrTest, ManyAttributesStaySortedAndFindable)
{
    std::string text = "<T";
    // Odd names arrive descending and even names ascending, so the sorted order has to come from
    // the list itself. Comparison is by bytes, so "k10" sorts before "k2".
    for (int i = 199; i >= 0; i -= 2) text += " k" + std::to_string(i) + "=" + std::to_string(i);
    for (int i = 0; i < 200; i += 2) text += " k" + std::to_string(i) + "=" + std::to_string(i);
    text += "/>";
    Load(text.c_str());
    ASSERT_EQ(attrs->count, 200u);
    for (const XML_ATTRIBUTE* a = attrs->first; a && a->next; a = a->next)
        EXPECT_LT(std::string(a->text), a->next->text);
    for (int i = 0; i < 200; i += 3) {
        XmlText name(("k" + std::to_string(i)).c_str());
        i32 v = -1;
        EXPECT_TRUE(Xml_TakeAttrInts(attrs, &name, &v, 0, 1000, -1, 1));
        EXPECT_EQ(v, i);
    }
    // The loop takes every third name from 0 to 198, which is 67 attributes.
    EXPECT_EQ(attrs->count, 200u - 67u);
}

} // namespace
