// Reference-counted objects behind script values: counts, pools, the free
// list of reference records and the custom type that ties them to values.
#include <gtest/gtest.h>

#include "script/rcobject.h"
#include "script/value.h"

namespace {

int s_destroyed = 0;

struct Shape : RCObject {
    ~Shape() override { s_destroyed++; }
};

struct RC : ::testing::Test {
    Parser_RCType gradient{"Gradient"};
    Parser_RCType path{"Path"};
    RCObjectPool pool;
    SCRIPT_VALUE a, b;

    RC()
    {
        gradient.id = 4;
        path.id = 5;
        Parser_InitValue(&a);
        Parser_InitValue(&b);
        s_destroyed = 0;
    }
    ~RC() override
    {
        Parser_ReleaseValue(&a);
        Parser_ReleaseValue(&b);
        while (RCObject* o = pool.first) delete o;
    }
};

TEST_F(RC, CopiesCountAndTheLastReleaseReturnsToThePool)
{
    Shape* shape = new Shape;
    RCObject_ConstructTyped(shape, &pool);
    EXPECT_EQ(RCObject_MakeValue(&gradient, &a, shape), 4u);
    EXPECT_EQ(a.type, 4u);
    EXPECT_EQ(a.handler, &gradient);
    Parser_CopyValue(&b, &a);
    EXPECT_EQ(shape->references.count, 2u);
    EXPECT_NE(a.payload, b.payload) << "each value has its own record";
    EXPECT_EQ(RCObject_FromValue(&gradient, &b), shape);

    u32 freeBefore = RCObject_FreeRefCount();
    Parser_ResetValue(&a);
    EXPECT_EQ(shape->references.count, 1u);
    EXPECT_EQ(pool.count, 0u);
    Parser_ResetValue(&b);
    EXPECT_EQ(pool.count, 1u);
    EXPECT_EQ(pool.first, shape);
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(RCObject_FreeRefCount(), freeBefore + 2);

    // Records are reused: no new one while the free list has some.
    RCObject_MakeValue(&gradient, &a, shape);
    EXPECT_EQ(RCObject_FreeRefCount(), freeBefore + 1);
    EXPECT_EQ(pool.count, 1u) << "taking an object out of its pool is its creator's business";
}

TEST_F(RC, WithoutAPoolTheLastReleaseDestroys)
{
    Shape* shape = new Shape;
    RCObject_MakeValue(&path, &a, shape);
    Parser_CopyValue(&b, &a);
    Parser_SetInt(&a, 1);
    EXPECT_EQ(s_destroyed, 0);
    Parser_SetInt(&b, 2);
    EXPECT_EQ(s_destroyed, 1);
}

TEST_F(RC, ReassigningTheSameObjectKeepsItAlive)
{
    Shape* shape = new Shape;
    RCObject_MakeValue(&path, &a, shape);
    RCObject_MakeValue(&path, &a, shape);
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(shape->references.count, 1u);

    // Attaching a record to the object it is already on changes nothing.
    RCRef* record = reinterpret_cast<RCRef*>(static_cast<uintptr_t>(a.payload));
    RCObject_AttachRef(record, shape);
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(shape->references.count, 1u);
    Parser_ResetValue(&a);
    EXPECT_EQ(s_destroyed, 1);
}

TEST_F(RC, CopyingADetachedReferenceLeavesTheDestination)
{
    Shape* shape = new Shape;
    RCObject_MakeValue(&path, &a, shape);
    delete shape; // values still refer to it: their records are let go, not freed
    EXPECT_EQ(RCObject_FromValue(&path, &a), nullptr);
    Parser_SetCString(&b, "kept");
    Parser_CopyValue(&b, &a);
    EXPECT_STREQ(Parser_ValueText(&b), "kept");
    Parser_ResetValue(&a); // harmless: the record goes to the free list
    EXPECT_EQ(a.type, VALUE_EMPTY);
}

TEST_F(RC, FormatAndTypeChecks)
{
    Shape* g = new Shape;
    Shape* p = new Shape;
    RCObject_MakeValue(&gradient, &a, g);
    RCObject_MakeValue(&path, &b, p);
    cstring<64> text;
    gradient.Format(&text, &a);
    text.AppendChar(' ');
    path.Format(&text, &b);
    EXPECT_STREQ(text.text, "Gradient Path");
    gradient.Format(nullptr, &a);
    EXPECT_EQ(RCObject_FromValue(&gradient, &b), nullptr);
    EXPECT_EQ(RCObject_FromValue(&path, &b), p);
    SCRIPT_VALUE number;
    Parser_InitValue(&number);
    Parser_SetInt(&number, 4);
    EXPECT_EQ(RCObject_FromValue(&gradient, &number), nullptr);
}

TEST_F(RC, RecycleAndDetachEdges)
{
    RCObject_Recycle(nullptr);
    RCRef loose;
    RCObject_InitRef(&loose);
    RCObject_DetachRef(&loose);
    EXPECT_EQ(RCObject_FromRef(&loose), nullptr);

    // A pooled object taken back into use by attaching a record directly.
    Shape* shape = new Shape;
    RCObject_ConstructTyped(shape, &pool);
    RCObject_AttachRef(&loose, shape);
    EXPECT_EQ(RCObject_FromRef(&loose), shape);
    RCObject_DetachRef(&loose);
    EXPECT_EQ(pool.first, shape);
    RCObject_AttachRef(&loose, shape);
    delete shape; // leaves the pool and lets the record go
    EXPECT_EQ(pool.count, 0u);
    EXPECT_EQ(loose.owner, nullptr);
}

} // namespace
