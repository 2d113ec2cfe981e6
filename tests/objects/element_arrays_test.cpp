/*
 * Defines a test-only object class whose per-element colour and label arrays are sized from its
 * attributes, then checks that those arrays are given back to the engine budget, that resizing
 * keeps the leading elements, and that a refused resize leaves the old array in place. The
 * fixture's SetUp registers the class once for the whole process. After reading XML, its message
 * handler sizes the arrays on MSG_CHANGE_END, and its destructor frees them. Comparing budgetUsed
 * before and after shows whether anything was left allocated.
 */
#include <cmath>
#include <new>

#include "objects/element_arrays.h"
#include "runtime/budget.h"
#include "tests/objects/object_fixture.h"

namespace {

// An object with many elements that colours and labels them from scripts, as
// the classes with "multicolor" and "multilabel" do: the arrays are sized in
// MSG_CHANGE_END and given back in the destructor.
struct ARRAYOBJECT : OBJECT {
    i32 nbr = 4;
    i32 multicolor = 0;
    i32 multilabel = 0;
    ELEMENT_COLORS colors = {};
    ELEMENT_LABELS labels = {};
    // Freeing here is what lets the budget return to its start value once Clear deletes the
    // objects.
    ~ARRAYOBJECT() override
    {
        ElementColors_Free(&colors);
        ElementLabels_Free(&labels);
    }
};

ARRAYOBJECT ArrayObject_Prototype;

int ArrayObject_Colors(OBJECT* o, SCRIPT_VALUE* values, i32* count, int get)
{
    return ElementColors_Access(&static_cast<ARRAYOBJECT*>(o)->colors, values, count, get);
}
int ArrayObject_Labels(OBJECT* o, SCRIPT_VALUE* values, i32* count, int get)
{
    return ElementLabels_Access(&static_cast<ARRAYOBJECT*>(o)->labels, values, count, get);
}

long ArrayObject_Message(WINDOW* window, int message, long a, long b, long c)
{
    ARRAYOBJECT* self = static_cast<ARRAYOBJECT*>(window);
    switch (message) {
    case MSG_CREATE:
        // Returning 0 reports a failed creation when the object cannot be attached to its parent.
        if (!Object_AttachToParent(self, reinterpret_cast<const string*>(a))) return 0;
        return 1;
    case MSG_XML_READ:
        Object_ReadCommonXml(self, reinterpret_cast<XML_TAG*>(a), 1);
        // Sizing runs only after the common attributes are read, so nbr, multicolor and multilabel
        // are final; with a flag off, that array gets size 0.
        Window_SendMessage(self, MSG_CHANGE_END, 0, 0, 0);
        break;
    case MSG_CHANGE_END:
        ElementColors_Resize(&self->colors, self->engine, self->multicolor ? u32(self->nbr) : 0);
        ElementLabels_Resize(&self->labels, self->engine, self->multilabel ? u32(self->nbr) : 0);
        return 1;
    default: break;
    }
    // After an XML read, the message also goes on to Object_Message.
    return Object_Message(window, message, a, b, c);
}

WINDOW* ArrayObject_New()
{
    ARRAYOBJECT* o = new ARRAYOBJECT();
    if (o) {
        o->New = ArrayObject_New;
        o->Message = ArrayObject_Message;
    }
    return o;
}

class ElementArraysTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The prototype and the class registration are global, so later tests in the same process
        // reuse them instead of registering twice.
        static bool done = false;
        if (done) return;
        done = true;
        ArrayObject_Prototype.text.Assign("ArrayObject");
        ArrayObject_Prototype.New = ArrayObject_New;
        ArrayObject_Prototype.Message = ArrayObject_Message;
        Object_CreateAttributeList(&ArrayObject_Prototype);
        Object_AddIntAttribute(&ArrayObject_Prototype, "nbr", &ArrayObject_Prototype.nbr, 1, 64, 1, 0);
        Object_AddIntAttribute(&ArrayObject_Prototype, "multicolor", &ArrayObject_Prototype.multicolor, 0, 1, 1, 0);
        Object_AddIntAttribute(&ArrayObject_Prototype, "multilabel", &ArrayObject_Prototype.multilabel, 0, 1, 1, 0);
        Object_AddAccessorAttribute(&ArrayObject_Prototype, "colors", ArrayObject_Colors, 1);
        Object_AddAccessorAttribute(&ArrayObject_Prototype, "labels", ArrayObject_Labels, 1);
        Window_RegisterClass(&ArrayObject_Prototype, OBJECT_TAG);
    }
};

TEST_F(ElementArraysTest, DeletingObjectsGivesTheArraysBack)
{
    // Warm up once so that lazily made engine blocks do not count.
    ASSERT_NE(FromXml("ArrayObject", "multicolor=\"1\" multilabel=\"1\" nbr=\"8\"", 0, 0, 10, 10), nullptr);
    Clear();
    u32 start = engine->budgetUsed;
    for (int i = 0; i < 1000; i++) {
        OBJECT* o = FromXml("ArrayObject", "multicolor=\"1\" multilabel=\"1\" nbr=\"8\"", 0, 0, 10, 10);
        ASSERT_NE(o, nullptr);
        ARRAYOBJECT* a = static_cast<ARRAYOBJECT*>(o);
        ASSERT_NE(a->colors.colors, nullptr);
        ASSERT_NE(a->labels.labels, nullptr);
        // Clearing every hundred objects keeps at most a hundred alive, so deletion in batches is
        // covered as well as the final Clear.
        if (i % 100 == 99) Clear();
    }
    Clear();
    EXPECT_EQ(engine->budgetUsed, start);
}

TEST_F(ElementArraysTest, ResizeKeepsTheFirstElementsAndTheCountWithin)
{
    ELEMENT_COLORS colors = {};
    ELEMENT_LABELS labels = {};
    u32 start = engine->budgetUsed;
    ASSERT_TRUE(ElementColors_Resize(&colors, engine, 4));
    ASSERT_TRUE(ElementLabels_Resize(&labels, engine, 4));
    SCRIPT_VALUE values[4];
    for (auto& v : values) Parser_InitValue(&v);
    for (int i = 0; i < 4; i++) Parser_SetInt(&values[i], 0x100 + i);
    i32 n = 4;
    EXPECT_TRUE(ElementColors_Access(&colors, values, &n, 0));
    const char* texts[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; i++) Parser_SetCString(&values[i], texts[i]);
    Parser_SetInt(&values[1], 5); // not a text: clears that element
    n = 4;
    EXPECT_TRUE(ElementLabels_Access(&labels, values, &n, 0));

    struct {
        u32 size;
        u32 count;
    } steps[] = {{2, 2}, {6, 2}, {1, 1}};
    // The count becomes the smaller of the old count and the new size: 4 to 2 gives 2, growing to
    // 6 keeps 2, and shrinking to 1 gives 1; label 1 is empty because it was set from an integer.
    for (auto& s : steps) {
        SCOPED_TRACE(s.size);
        ASSERT_TRUE(ElementColors_Resize(&colors, engine, s.size));
        ASSERT_TRUE(ElementLabels_Resize(&labels, engine, s.size));
        EXPECT_EQ(colors.count, s.count);
        EXPECT_EQ(labels.count, s.count);
        EXPECT_EQ(colors.colors[0], 0x100u);
        EXPECT_STREQ(ElementLabels_Get(&labels, 0), "a");
        if (s.count > 1) {
            EXPECT_EQ(colors.colors[1], 0x101u);
            EXPECT_STREQ(ElementLabels_Get(&labels, 1), "");
        }
    }
    // Get answers what was set, cycling for drawing.
    ASSERT_TRUE(ElementColors_Resize(&colors, engine, 3));
    n = 3;
    for (int i = 0; i < 3; i++) Parser_SetInt(&values[i], 7 + i);
    ElementColors_Access(&colors, values, &n, 0);
    // Get cycles the index by the count: with 3 colors, index 4 gives 4 % 3 = 1, the value 8.
    EXPECT_EQ(ElementColors_Get(&colors, 4, 0), 8u);
    n = 4;
    // A get asked for 4 elements answers with 3, the count, and writes it back to n.
    EXPECT_TRUE(ElementColors_Access(&colors, values, &n, 1));
    EXPECT_EQ(n, 3);
    for (auto& v : values) Parser_ReleaseValue(&v);

    // Size 0 frees the array: Get then returns its default argument, the accessor fails, and the
    // budget is back where the test began.
    ASSERT_TRUE(ElementColors_Resize(&colors, engine, 0));
    ElementLabels_Free(&labels);
    EXPECT_EQ(colors.colors, nullptr);
    EXPECT_EQ(ElementColors_Get(&colors, 2, 0x42), 0x42u);
    EXPECT_FALSE(ElementColors_Access(&colors, values, &n, 1)); // off: the accessor fails
    EXPECT_EQ(engine->budgetUsed, start);
}

TEST_F(ElementArraysTest, RefusedResizeKeepsTheOldArray)
{
    ELEMENT_LABELS labels = {};
    ASSERT_TRUE(ElementLabels_Resize(&labels, engine, 2));
    u32 used = engine->budgetUsed;
    engine->budgetCapacity = used + 64; // room for the pointer block, not for the texts
    // The grow to 8 fails, and the old two-element array and the budget stay as they were.
    EXPECT_FALSE(ElementLabels_Resize(&labels, engine, 8));
    EXPECT_EQ(labels.size, 2u);
    EXPECT_EQ(engine->budgetUsed, used);
    engine->budgetCapacity = 0x8000000;
    ElementLabels_Free(&labels);
}

} // namespace
