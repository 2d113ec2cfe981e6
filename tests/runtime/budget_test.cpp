/*
 * Tests the allocator that counts bytes against an engine's budget. The first two tests build an
 * engine by hand to show that an allocation fitting the capacity exactly is accepted, that one
 * byte more or a zero size is refused, and that freeing never takes the used count below zero. The
 * third test clears the current engine to show that allocation still works without counting. The
 * last test fills a project's budget while it reads and checks that the objects already there
 * survive.
 */
#include "foundation/mem.h"
#include "tests/runtime/runtime_fixture.h"

TEST(BudgetTest, RefusesWhatExceedsTheCapacity)
{
    // The engine is built on raw memory with Engine_Construct, without the runtime fixture, so
    // each budget field can be set directly; Engine_Destruct and free must follow.
    ENGINE* engine = static_cast<ENGINE*>(malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    engine->budgetCapacity = 1000;
    engine->budgetUsed = 990;
    // 990 + 10 = 1000 equals the capacity and is allowed.
    void* ten = Budget_AllocTagged(engine, 10, 0);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(engine->budgetUsed, 1000u);
    Budget_FreeTagged(engine, ten, 0);
    EXPECT_EQ(engine->budgetUsed, 990u);
    // 990 + 11 = 1001 would pass the capacity: the call returns null and leaves the count
    // unchanged.
    EXPECT_EQ(Budget_AllocTagged(engine, 11, 0), nullptr);
    EXPECT_EQ(engine->budgetUsed, 990u);
    // A zero-byte request returns null.
    EXPECT_EQ(Budget_AllocTagged(engine, 0, 0), nullptr);
    Engine_Destruct(engine);
    free(engine);
}

TEST(BudgetTest, FreeFloorsAtZero)
{
    ENGINE* engine = static_cast<ENGINE*>(malloc(sizeof(ENGINE)));
    Engine_Construct(engine);
    engine->budgetCapacity = 1000;
    void* block = Budget_AllocTagged(engine, 100, 0);
    ASSERT_NE(block, nullptr);
    // The count is forced below the block's size so that the free below must clamp: 40 - 100
    // becomes 0, not a wrapped unsigned value.
    engine->budgetUsed = 40;
    Budget_FreeTagged(engine, block, 0);
    EXPECT_EQ(engine->budgetUsed, 0u);
    // Freeing null leaves the count alone.
    Budget_FreeTagged(engine, nullptr, 0);
    EXPECT_EQ(engine->budgetUsed, 0u);
    Engine_Destruct(engine);
    free(engine);
}

TEST(BudgetTest, WithoutAnEngineNothingIsCounted)
{
    ENGINE* saved = Engine_GetCurrent();
    // With no current engine the plain Budget_ calls still allocate; the saved engine is restored
    // at the end so that later tests see it.
    Engine_SetCurrent(nullptr);
    void* block = Budget_Alloc(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Mem_GetSize(block, 0), 64u);
    Budget_Free(block);
    void* window = Budget_AllocWindow(32);
    ASSERT_NE(window, nullptr);
    // The window allocation reads as zero at its last byte.
    EXPECT_EQ(static_cast<u8*>(window)[31], 0);
    Budget_FreeWindow(window);
    Engine_SetCurrent(saved);
}

class BudgetRuntimeTest : public RuntimeTest {};

// A project text too large for the budget fails its creations cleanly: what
// was there stays whole and nothing leaks.
TEST_F(BudgetRuntimeTest, OverfilledProjectLosesNothing)
{
    TESTOBJECT* a = CreateTest("Keep");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"Keep\"><VARIABLE name=\"v=\" value=\"7\"/></WINDOW>"), 1);
    std::string before = Tree();
    // The room left is three TESTOBJECTs plus 20000 bytes, so only some of the twenty copied
    // windows below can be created.
    engine->budgetCapacity = engine->budgetUsed + 3 * u32(sizeof(TESTOBJECT)) + 20000;
    std::string text;
    for (int i = 0; i < 20; i++)
        text += "<WINDOW class=\"TestObject\" text=\"F\" x=\"0\" y=\"0\" width=\"10\" height=\"10\">"
                "<VARIABLE name=\"a=\" value=\"1\"/><SCRIPT name=\"s()\" script=\"x=1;\"/></WINDOW>";
    Read("<COPY>" + text + "</COPY>");
    // Whatever fitted was created; then creations failed without harm.
    WINDOW* page = a->owner;
    // The page holds "Keep" plus at least one new window, and fewer than all twenty.
    EXPECT_GT(page->count, 1u);
    EXPECT_LT(page->count, 21u);
    EXPECT_LE(engine->budgetUsed, engine->budgetCapacity);
    dstring keep;
    Window_WriteXml(a, &keep, WINDOW_XML_ALL, 0, 0);
    // Keep's XML after the failed creations still appears unchanged inside the tree text taken
    // before them.
    EXPECT_NE(before.find(Str(&keep)), std::string::npos);
    // Raises the capacity far above use again, so that work after these checks is not refused by
    // the limit set above.
    engine->budgetCapacity = 0x8000000;
}
