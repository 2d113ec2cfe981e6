/*
 * Tests of the undo history on its own. Each edit is staged with Undo_Prepare and stored by
 * Undo_Commit. Undo and redo move entries between the undo and redo lists and copy the chosen text
 * out. Comparing position with savedPosition decides whether the history counts as modified. A
 * count limit and a byte budget drop the oldest entries, and a merge joins a run of the newest
 * entries into one.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/undo_history.h"

namespace {

class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { Undo_Init(&h); }
    void TearDown() override { Undo_Free(&h); }

    // Returns 0 when Undo_Prepare refuses the edit, and otherwise whatever Undo_Commit returns, so
    // callers can assert on a single value; the redo and undo texts default to "r" and "u".
    int Commit(const std::string& label, const std::string& redo = "r", const std::string& undo = "u")
    {
        dstring r, u;
        r.Assign(redo.c_str());
        u.Assign(undo.c_str());
        if (!Undo_Prepare(&h, label.c_str(), &r, &u)) return 0;
        return Undo_Commit(&h);
    }
    // Maps a null entry to "", so an empty list compares like any other label.
    std::string Label(UNDO_ENTRY* e) { return e ? e->label.text : ""; }

    UNDO_HISTORY h;
};

TEST_F(UndoHistoryTest, TheLimitKeepsTheNewestEntries)
{
    Undo_SetLimit(&h, 100);
    // 101 commits against a limit of 100 drop only e1, which is why the oldest kept entry is e2
    // and the newest is e101.
    for (int i = 1; i <= 101; i++) ASSERT_EQ(Commit("e" + std::to_string(i)), 1);
    EXPECT_EQ(h.undoList.count, 100u);
    EXPECT_EQ(Label(h.undoList.first), "e2");
    EXPECT_EQ(Label(Undo_TopUndo(&h)), "e101");
}

TEST_F(UndoHistoryTest, UndoRedoMoveEntriesAndCopyTheirTexts)
{
    Undo_SetLimit(&h, 100);
    Commit("a", "redoA", "undoA");
    Commit("b", "redoB", "undoB");
    dstring out;
    ASSERT_EQ(Undo_Undo(&h, &out), 1);
    EXPECT_STREQ(out.text, "undoB");
    EXPECT_EQ(Label(Undo_TopRedo(&h)), "b");
    ASSERT_EQ(Undo_Redo(&h, &out), 1);
    EXPECT_STREQ(out.text, "redoB");
    EXPECT_EQ(Undo_TopRedo(&h), nullptr);
    // A commit after an undo drops the redo list.
    Undo_Undo(&h, nullptr);
    Commit("c");
    EXPECT_EQ(Undo_Redo(&h, nullptr), 0);
    // No Undo_Prepare has run since the last commit, so there is nothing to store.
    EXPECT_EQ(Undo_Commit(&h), 0); // nothing pending
}

TEST_F(UndoHistoryTest, ModifiedFollowsThePositionsAndTheSavedPointStaysReachable)
{
    Undo_SetLimit(&h, 100);
    Commit("a");
    Commit("b");
    Undo_MarkSaved(&h);
    EXPECT_EQ(Undo_IsModified(&h), 0);
    Undo_Undo(&h, nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 1);
    Undo_Redo(&h, nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 0);
    // Saving drops what could be redone.
    Undo_Undo(&h, nullptr);
    Undo_MarkSaved(&h);
    EXPECT_EQ(Undo_TopRedo(&h), nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 0);
    // Undo past the saved point and commit: the saved state is gone for good,
    // although the position equals the saved one again.
    Undo_Undo(&h, nullptr);
    Commit("c");
    EXPECT_EQ(h.position, h.savedPosition);
    EXPECT_EQ(Undo_IsModified(&h), 1);
    Undo_Undo(&h, nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 1);
    Undo_Clear(&h, 0);
    EXPECT_EQ(Undo_IsModified(&h), 0);
    EXPECT_EQ(Undo_TopUndo(&h), nullptr);
}

TEST_F(UndoHistoryTest, MergeJoinsTextsInReplayOrderAndMovesThePosition)
{
    Undo_SetLimit(&h, 100);
    Commit("x");
    Commit("y");
    // With only x and y in the list, a run of three cannot be merged; merging a single entry also
    // reports 0.
    EXPECT_EQ(Undo_MergeLast(&h, 3), 0);
    EXPECT_EQ(Undo_MergeLast(&h, 1), 0);
    Commit("a", "1", "-1");
    Commit("b", "2", "-2");
    Commit("c", "3", "-3");
    u32 position = h.position;
    Undo_MarkSaved(&h);
    // a, b and c become one entry labelled with the oldest. Its redo texts are joined oldest first
    // ("1"+"2"+"3") and its undo texts newest first ("-3-2-1"). The count falls from 5 to 3 and
    // the position from p to p-2.
    ASSERT_EQ(Undo_MergeLast(&h, 3), 1);
    EXPECT_EQ(h.undoList.count, 3u);
    UNDO_ENTRY* top = Undo_TopUndo(&h);
    EXPECT_STREQ(top->label.text, "a");
    EXPECT_STREQ(top->redo.text, "123");
    EXPECT_STREQ(top->undo.text, "-3-2-1");
    EXPECT_EQ(h.position, position - 2);
    EXPECT_EQ(Undo_IsModified(&h), 0); // saved after the run: still saved
    Undo_Undo(&h, nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 1);
    Undo_Redo(&h, nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 0);
}

// The interfaces shown around an edit: none is a null text, not an empty
// name; a merge keeps the one before the oldest and the one after the newest.
TEST_F(UndoHistoryTest, TheInterfacesShownStayWithTheirEntryAndAMerge)
{
    Undo_SetLimit(&h, 100);
    dstring r, u;
    r.Assign("r");
    u.Assign("u");
    ASSERT_EQ(Undo_Prepare(&h, "a", &r, &u, "Main", ""), 1);
    Undo_Commit(&h);
    ASSERT_EQ(Undo_Prepare(&h, "b", &r, &u, "", "Z"), 1);
    Undo_Commit(&h);
    Commit("c"); // none shown
    UNDO_ENTRY* c = Undo_TopUndo(&h);
    EXPECT_EQ(c->shownBefore.text, nullptr);
    EXPECT_EQ(c->shownAfter.text, nullptr);
    // Merges b ("" after) and c (none): the result keeps b's before text and c's after text.
    ASSERT_EQ(Undo_MergeLast(&h, 2), 1);
    UNDO_ENTRY* merged = Undo_TopUndo(&h);
    EXPECT_STREQ(merged->shownBefore.text, "");
    EXPECT_EQ(merged->shownAfter.text, nullptr);
    Undo_Undo(&h, nullptr);
    UNDO_ENTRY* a = Undo_TopUndo(&h);
    EXPECT_STREQ(a->shownBefore.text, "Main");
    EXPECT_STREQ(a->shownAfter.text, "");
}

TEST_F(UndoHistoryTest, MergeOverTheSavedPointLeavesItUnreachable)
{
    Undo_SetLimit(&h, 100);
    Commit("a");
    Commit("b");
    Undo_MarkSaved(&h);
    Commit("c");
    ASSERT_EQ(Undo_MergeLast(&h, 2), 1);
    EXPECT_EQ(Undo_IsModified(&h), 1);
    Undo_Undo(&h, nullptr);
    EXPECT_EQ(Undo_IsModified(&h), 1);
}

TEST_F(UndoHistoryTest, ByteBudgetDropsOldestEntriesButKeepsTheNewest)
{
    Undo_SetLimit(&h, 100);
    // Each commit carries 3000 + 3000 bytes of text against a 10000 budget, so one entry fits but
    // two do not.
    h.byteBudget = 10000;
    std::string big(3000, 'x');
    for (int i = 0; i < 5; i++) Commit("e" + std::to_string(i), big, big);
    EXPECT_LE(h.bytes, h.byteBudget);
    EXPECT_EQ(h.undoList.count, 1u);
    EXPECT_EQ(Label(Undo_TopUndo(&h)), "e4");
    std::string huge(20000, 'y');
    // The newest entry stays even when it alone is four times the budget.
    Commit("huge", huge, huge);
    EXPECT_EQ(h.undoList.count, 1u);
    EXPECT_EQ(Label(Undo_TopUndo(&h)), "huge");
    EXPECT_EQ(Undo_TopUndo(&h)->redo.length, 20000u);
}

TEST_F(UndoHistoryTest, SetLimitLeavesRoomForOneCommit)
{
    Undo_SetLimit(&h, 100);
    for (int i = 0; i < 10; i++) Commit("e");
    // Ten entries are trimmed to one below the new limit, so the next commit lands at exactly 5.
    Undo_SetLimit(&h, 5);
    EXPECT_EQ(h.undoList.count, 4u);
    Commit("f");
    EXPECT_EQ(h.undoList.count, 5u);
}

} // namespace
