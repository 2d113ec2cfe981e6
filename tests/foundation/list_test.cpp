/*
 * Tests the intrusive lists in foundation/list.h and the keyed lists built on them. An element
 * type inherits element<L,T> for each kind of list it can join, which gives it owner, prev and
 * next links; the list type L picks which set of links is used. A keyed list keeps every element
 * in one list sorted by name, plus a weight-balanced tree that holds one node per name; duplicates
 * stay out of the tree and sit in the list right after their key's tree node, newest first.
 * Checkers walk the links, counts and tree after each operation and compare the content with a
 * std::multimap model. The device-list test counts tracked memory blocks to show that each added
 * name costs one block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/device.h"
#include "foundation/list.h"
#include "foundation/mem.h"
#include "tests/support/test_size.h"

namespace {

// ---- Plain lists -----------------------------------------------------------------------

struct ITEMS;
// The element base supplies owner, prev and next; v tells the items apart in the checks.
struct ITEM : element<ITEMS, ITEM> {
    int v;
    explicit ITEM(int x) : v(x) {}
};
struct ITEMS : list<ITEMS, ITEM> {};

// Checks every back link and owner on the way, then last and count, and returns the values in list
// order.
std::vector<int> Values(const ITEMS& l)
{
    std::vector<int> out;
    const ITEM* prev = nullptr;
    for (ITEM* i = l.first; i; i = i->next) {
        EXPECT_EQ(i->owner, &l);
        EXPECT_EQ(i->prev, prev);
        prev = i;
        out.push_back(i->v);
    }
    EXPECT_EQ(l.last, prev);
    EXPECT_EQ(l.count, out.size());
    return out;
}

TEST(List, LinksAndUnlinksAtEveryPosition)
{
    ITEM a(1), b(2), c(3), d(4), e(5);
    ITEMS l;
    List_Append(&l, &b);
    List_Prepend(&l, &a);
    List_Append(&l, &d);
    List_InsertBefore(&l, &d, &c);
    List_InsertAfter(&l, &d, &e);
    // The order builds up as b, then a b, a b d, a b c d and a b c d e.
    EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3, 4, 5}));

    EXPECT_EQ(List_UnlinkNode(&c), &b); // middle: returns the predecessor
    EXPECT_EQ(c.owner, nullptr);
    EXPECT_EQ(c.prev, nullptr);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(List_UnlinkNode(&a), nullptr); // first
    // Removes the last element; the check after it shows both ends were relinked.
    List_Remove(&e);                         // last
    EXPECT_EQ(Values(l), (std::vector<int>{2, 4}));
    EXPECT_EQ(List_UnlinkNode(&c), nullptr); // not in a list: nothing happens
    EXPECT_EQ(Values(l), (std::vector<int>{2, 4}));

    List_Unlink(&b);
    List_Unlink(&d);
    EXPECT_EQ(Values(l), std::vector<int>{});
}

// DetachAll empties the list and clears each element's links, and the elements themselves stay
// usable.
TEST(List, DetachAllUnlinksWithoutDeleting)
{
    ITEM a(1), b(2), c(3);
    ITEMS l;
    for (ITEM* i : {&a, &b, &c}) List_Append(&l, i);
    List_DetachAll(&l);
    EXPECT_EQ(Values(l), std::vector<int>{});
    for (ITEM* i : {&a, &b, &c}) EXPECT_TRUE(!i->owner && !i->prev && !i->next);
    List_Append(&l, &c);
    // List_Clear leaves the count at 0 and c without an owner.
    List_Clear(&l);
    EXPECT_EQ(l.count, 0u);
    EXPECT_EQ(c.owner, nullptr);
}

// An element in two lists at once: the list type picks the links.
struct ROWS;
struct COLS;
// CELL has one set of links per list kind, so it can be in a ROWS and a COLS list at once.
struct CELL : element<ROWS, CELL>, element<COLS, CELL> {};
struct ROWS : list<ROWS, CELL> {};
struct COLS : list<COLS, CELL> {};

TEST(List, AnElementSitsInOneListOfEachKind)
{
    CELL x, y;
    ROWS r;
    COLS c;
    List_Append(&r, &x);
    List_Append(&r, &y);
    List_Append(&c, &y);
    // The ROWS template argument picks the row links: y leaves r, returns its predecessor x, and
    // stays in c.
    EXPECT_EQ(List_UnlinkNode<ROWS>(&y), &x);
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(c.count, 1u);
    // Binding to the COLS base reads that base's owner, which still points to c.
    element<COLS, CELL>& col = y;
    EXPECT_EQ(col.owner, &c);
    List_Remove<COLS>(&y);
    List_Remove<ROWS>(&x);
}

// ---- Keyed lists -------------------------------------------------------------------------

struct NAMES;
// The 16-byte buffer keeps at most 15 characters of the name; seq records insertion order.
struct NAME : bs_cstring<16, NAMES, NAME> {
    int seq = 0; // insertion order, to check that duplicates are newest first
    NAME(const char* s, int n)
    {
        Assign(s);
        seq = n;
    }
};
struct NAMES : bs_stringlist<NAMES, NAME> {
    // Deletes whatever elements are still in the list, so tests allocate elements with new and
    // leave linked ones to it.
    ~NAMES() { BsTree_DeleteAll(this); }
};

// A node is in the tree when it has a parent or a child; a lone root has neither, so the root is
// checked as well.
bool InTree(const NAMES& l, const NAME* n) { return n->parent || n->left || n->right || l.root == n; }

// Checks a subtree: links, counts, weight balance (no side weighs more than
// 5/2 times the other, weights being sizes plus one) and key order. Returns
// its size; height gets the longest path's node count.
u32 CheckTree(const NAMES& l, NAME* n, NAME* parent, std::vector<NAME*>& inorder, u32* height)
{
    *height = 0;
    // An empty subtree has size 0 and height 0.
    if (!n) return 0;
    EXPECT_EQ(n->parent, parent);
    u32 lh, rh;
    u32 lc = CheckTree(l, n->left, n, inorder, &lh);
    inorder.push_back(n);
    u32 rc = CheckTree(l, n->right, n, inorder, &rh);
    EXPECT_EQ(n->leftCount, lc) << n->text;
    EXPECT_EQ(n->rightCount, rc) << n->text;
    // Worked case: with lc = 0 and rc = 1, 2*2 = 4 <= 5*1 = 5 passes; with rc = 2, 2*3 = 6 > 5
    // fails, so a node with an empty side holds at most one node on the other side.
    EXPECT_LE(2 * (u64(rc) + 1), 5 * (u64(lc) + 1)) << "right side too heavy at " << n->text;
    EXPECT_LE(2 * (u64(lc) + 1), 5 * (u64(rc) + 1)) << "left side too heavy at " << n->text;
    *height = std::max(lh, rh) + 1;
    return lc + rc + 1;
}

u32 CheckTree(const NAMES& l, NAME* n, NAME* parent, std::vector<NAME*>& inorder)
{
    u32 height;
    u32 size = CheckTree(l, n, parent, inorder, &height);
    // For 1000 nodes the bound is 2*log2(1001) + 2, about 21.9, so the height may be at most 21.
    EXPECT_LE(height, 2 * std::log2(double(size) + 1) + 2) << "tree too high for " << size << " nodes";
    return size;
}

// Every invariant of a keyed list, and its content against the model.
void CheckAll(const NAMES& l, const std::multimap<std::string, int>& model)
{
    // A strictly increasing in-order walk means the tree holds each name at most once.
    std::vector<NAME*> inorder;
    u32 size = CheckTree(l, l.root, nullptr, inorder);
    for (size_t i = 1; i < inorder.size(); i++) ASSERT_LT(strcmp(inorder[i - 1]->text, inorder[i]->text), 0);

    std::vector<NAME*> treeInList;
    std::vector<std::pair<std::string, int>> seen;
    NAME* prev = nullptr;
    u32 count = 0;
    for (NAME* n = l.first; n; n = n->next) {
        ASSERT_EQ(n->owner, &l);
        ASSERT_EQ(n->prev, prev);
        count++;
        seen.emplace_back(n->text, n->seq);
        if (InTree(l, n)) {
            treeInList.push_back(n);
            if (prev) {
                ASSERT_LT(strcmp(prev->text, n->text), 0) << "list out of order";
            }
        } else {
            // A duplicate: right after its tree node or a newer duplicate.
            ASSERT_NE(prev, nullptr);
            // A node outside the tree is a duplicate and must follow an element with the same
            // name.
            ASSERT_STREQ(prev->text, n->text);
            ASSERT_EQ(n->leftCount + n->rightCount, 0u);
            // When the predecessor is also a duplicate, its seq must be larger, which puts newer
            // duplicates first.
            if (!InTree(l, prev)) {
                ASSERT_GT(prev->seq, n->seq) << "duplicates not newest first";
            }
        }
        prev = n;
    }
    ASSERT_EQ(l.last, prev);
    ASSERT_EQ(l.count, count);
    // The tree nodes, taken in list order, must be exactly the in-order walk of the tree.
    ASSERT_EQ(treeInList, inorder) << "tree order differs from list order";
    ASSERT_EQ(size, inorder.size());
    // Both sides are sorted, so the content is compared as a multiset of name and seq.
    std::sort(seen.begin(), seen.end());
    std::vector<std::pair<std::string, int>> want(model.begin(), model.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(seen, want);
    for (auto& [key, seq] : model) {
        NAME* f = BsTree_FindName(&l, key.c_str());
        ASSERT_NE(f, nullptr) << key;
        ASSERT_STREQ(f->text, key.c_str());
    }
}

std::vector<std::string> Order(const NAMES& l)
{
    std::vector<std::string> out;
    for (NAME* n = l.first; n; n = n->next) out.push_back(n->text);
    return out;
}

TEST(KeyedList, RandomInsertsAndRemovalsKeepEveryInvariant)
{
    std::mt19937 rng(20240611);
    NAMES l;
    std::multimap<std::string, int> model;
    std::vector<NAME*> live;
    int seq = 0;
    for (int step = 0; step < 3000; step++) {
        // While any elements exist, inserts take 60 of every 100 steps, so the list grows over the
        // run.
        bool insert = live.empty() || rng() % 100 < 60;
        if (insert) {
            // A small key space makes duplicates and refusals common.
            std::string key = "k" + std::to_string(rng() % 120);
            bool allow = rng() % 2;
            NAME* n = new NAME(key.c_str(), ++seq);
            bool present = model.count(key) > 0;
            // A refused insert returns 0 and leaves n unlinked, so the test still owns it and
            // deletes it.
            int r = BsTree_Insert(&l, n, allow);
            if (present && !allow) {
                ASSERT_EQ(r, 0);
                ASSERT_EQ(n->owner, nullptr);
                delete n;
            } else {
                ASSERT_EQ(r, 1);
                model.emplace(key, n->seq);
                live.push_back(n);
            }
        } else {
            size_t i = rng() % live.size();
            NAME* n = live[i];
            live.erase(live.begin() + long(i));
            // The model entry is found by seq, which is unique per element, so the right one of
            // several duplicates goes.
            for (auto it = model.begin(); it != model.end(); ++it) {
                if (it->second == n->seq) {
                    model.erase(it);
                    break;
                }
            }
            NAME* prev = n->prev;
            NAME* next = n->next;
            // Removing a tree node whose next element is its duplicate moves that duplicate into
            // the tree; BsTree_Remove then returns it, and otherwise returns the predecessor.
            bool promotes = InTree(l, n) && next && !InTree(l, next);
            if (rng() % 2) {
                NAME* r = BsTree_Remove(n);
                ASSERT_EQ(r, promotes ? next : prev);
                ASSERT_TRUE(!n->owner && !n->prev && !n->next && !n->parent && !n->left && !n->right);
            }
            delete n; // the destructor path when still linked
        }
        ASSERT_NO_FATAL_FAILURE(CheckAll(l, model)) << "after step " << step;
    }
    // Missing keys are not found.
    EXPECT_EQ(BsTree_FindName(&l, "k999"), nullptr);
    EXPECT_EQ(BsTree_FindName(&l, "K1"), nullptr);
}

// The tree's structure alone (links, counts, balance, height, in-order against
// the list's tree nodes), cheap enough to run after every step of a long run.
void CheckStructure(const NAMES& l)
{
    std::vector<NAME*> inorder;
    CheckTree(l, l.root, nullptr, inorder);
    size_t i = 0;
    u32 count = 0;
    NAME* prev = nullptr;
    for (NAME* n = l.first; n; prev = n, n = n->next, count++) {
        ASSERT_EQ(n->prev, prev);
        if (!InTree(l, n)) {
            ASSERT_TRUE(prev && strcmp(prev->text, n->text) == 0) << "duplicate not after its run";
            continue;
        }
        ASSERT_LT(i, inorder.size());
        ASSERT_EQ(inorder[i++], n) << "tree order differs from list order";
    }
    ASSERT_EQ(i, inorder.size());
    ASSERT_EQ(l.count, count);
    ASSERT_EQ(l.last, prev);
}

// 10^5 random insertions and removals, with and without duplicates, checked
// after every step; lookups agree with a std::multimap model, and duplicates
// keep their places (newest first after the tree node of their key).
TEST(KeyedList, LongRandomRunsKeepTheInvariantsAndAgreeWithAMultimap)
{
    for (bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates ? "duplicates allowed" : "duplicates refused");
        std::mt19937 rng(duplicates ? 77 : 78);
        NAMES l;
        std::multimap<std::string, int> model;
        std::vector<NAME*> live;
        int seq = 0;
        char key[16];
        // Test_Size picks one of the two step counts for the run.
        const int steps = Test_Size(20000, 100000);
        for (int step = 0; step < steps; step++) {
            // Grow towards about 150 elements, then hover around that size.
            bool insert = live.empty() || rng() % 1000 < (live.size() < 150 ? 650u : 500u);
            // The key is drawn on every step, also for removals, because the lookup check after
            // the step uses it.
            snprintf(key, sizeof key, "k%u", unsigned(rng() % 200));
            if (insert) {
                NAME* n = new NAME(key, ++seq);
                bool present = model.count(key) > 0;
                int r = BsTree_Insert(&l, n, duplicates);
                if (present && !duplicates) {
                    ASSERT_EQ(r, 0);
                    delete n;
                } else {
                    ASSERT_EQ(r, 1);
                    model.emplace(key, seq);
                    live.push_back(n);
                    // Newest first: directly after the tree node of its key.
                    NAME* node = BsTree_FindName(&l, key);
                    // The new element is either the tree node of a new key or sits right after
                    // that node.
                    ASSERT_TRUE(node == n || node->next == n);
                }
            } else {
                size_t i = rng() % live.size();
                NAME* n = live[i];
                // Moves the last entry into the gap; live is used only for random picks, so its
                // order does not matter.
                live[i] = live.back();
                live.pop_back();
                // Searches only the entries of n's key for its seq.
                auto range = model.equal_range(n->text);
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second == n->seq) {
                        model.erase(it);
                        break;
                    }
                delete n;
            }
            ASSERT_NO_FATAL_FAILURE(CheckStructure(l)) << "after step " << step;
            // A lookup finds the first of its key's run, which holds every
            // element of the key.
            NAME* f = BsTree_FindName(&l, key);
            size_t want = model.count(key);
            if (!want) {
                ASSERT_EQ(f, nullptr) << key;
            } else {
                ASSERT_NE(f, nullptr) << key;
                // The predecessor has a smaller name, so f starts its key's run.
                ASSERT_TRUE(!f->prev || strcmp(f->prev->text, key) < 0);
                size_t run = 0;
                for (NAME* n = f; n && strcmp(n->text, key) == 0; n = n->next) run++;
                ASSERT_EQ(run, want) << key;
            }
        }
        ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
    }
}

// A large tree stays within the height bound, built in ascending order (the
// worst case for an unbalanced tree), thinned at random and rebuilt.
TEST(KeyedList, LargeTreesStayShallowAndRebalanceFully)
{
    NAMES l;
    std::multimap<std::string, int> model;
    char key[16];
    for (int i = 0; i < 50000; i++) {
        // Zero padding makes string order match numeric order, so the inserts come in ascending
        // order.
        snprintf(key, sizeof key, "n%06d", i);
        ASSERT_EQ(BsTree_Insert(&l, new NAME(key, i), false), 1);
        model.emplace(key, i);
    }
    ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
    std::mt19937 rng(5);
    for (int i = 0; i < 30000; i++) {
        snprintf(key, sizeof key, "n%06d", int(rng() % 50000));
        // A repeated pick finds nothing and is skipped; model.erase(key) removes one entry, since
        // names here are unique.
        if (NAME* f = BsTree_FindName(&l, key)) {
            model.erase(key);
            delete f;
        }
    }
    ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
    // A full rebalance leaves every node balanced within one.
    BsTree_Rebalance(&l, l.root);
    ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
    std::vector<NAME*> stack{l.root};
    while (!stack.empty()) {
        NAME* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        ASSERT_LE(std::abs(i64(n->leftCount) - i64(n->rightCount)), 1);
        stack.push_back(n->left);
        stack.push_back(n->right);
    }
}

TEST(KeyedList, SortedRunsStayBalanced)
{
    // Ascending and descending runs are the worst case for an unbalanced tree.
    char name[16];
    NAMES l;
    std::multimap<std::string, int> model;
    for (int i = 0; i < 300; i++) {
        // The first 150 keys rise from 500 to 649, the next 150 fall from 499 (i = 150) to 350 (i
        // = 299).
        int k = i < 150 ? 500 + i : 499 - (i - 150);
        snprintf(name, sizeof name, "n%04d", k);
        ASSERT_EQ(BsTree_Insert(&l, new NAME(name, i), false), 1);
        model.emplace(name, i);
        ASSERT_NO_FATAL_FAILURE(CheckAll(l, model)) << "after inserting " << name;
    }
    while (l.count > 0) {
        // Remove from the front: the tree loses its whole left side over time.
        model.erase(model.find(l.first->text));
        delete l.first;
        ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
    }
}

TEST(KeyedList, InsertionOrderDoesNotMatterToListOrder)
{
    NAMES l;
    std::multimap<std::string, int> model;
    int seq = 0;
    for (const char* s : {"c", "b", "a", "d", "e"}) {
        ASSERT_EQ(BsTree_Insert(&l, new NAME(s, ++seq), false), 1);
        model.emplace(s, seq);
    }
    // The list comes out sorted by name, whatever the order of the inserts.
    EXPECT_EQ(Order(l), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    CheckAll(l, model);
}

TEST(KeyedList, DuplicatesFollowTheirNodeAndArePromotedOnRemoval)
{
    NAMES l;
    NAME* b1 = new NAME("b", 1);
    NAME* b2 = new NAME("b", 2);
    NAME* c = new NAME("c", 3);
    // b1 becomes the tree node for "b" and b2 a duplicate after it in the list.
    BsTree_Insert(&l, b1, true);
    BsTree_Insert(&l, b2, true);
    BsTree_Insert(&l, c, true); // c becomes b's right child, after b's duplicate
    EXPECT_EQ(Order(l), (std::vector<std::string>{"b", "b", "c"}));
    EXPECT_EQ(l.first, b1);
    EXPECT_EQ(b1->right, c);
    EXPECT_FALSE(InTree(l, b2));

    NAME* dup = new NAME("b", 4);
    EXPECT_EQ(BsTree_Insert(&l, dup, false), 0); // refused: nothing changes
    EXPECT_EQ(l.count, 3u);
    delete dup;

    // Removing b1 promotes its duplicate b2, which takes b1's place as root and keeps c as its
    // right child.
    EXPECT_EQ(BsTree_Remove(b1), b2);
    delete b1;
    EXPECT_EQ(l.root, b2);
    EXPECT_EQ(b2->right, c);
    EXPECT_EQ(c->parent, b2);
    EXPECT_EQ(BsTree_FindName(&l, "b"), b2);
    CheckAll(l, {{"b", 2}, {"c", 3}});
}

// Whichever of the two is the root, deleting it leaves the other as a root with no parent,
// children or counts.
TEST(KeyedList, RemovingTheRootOfTwoLeavesTheOtherAlone)
{
    for (bool rootFirst : {true, false}) {
        NAMES l;
        NAME* a = new NAME("a", 1);
        NAME* b = new NAME("b", 2);
        BsTree_Insert(&l, rootFirst ? a : b, false);
        BsTree_Insert(&l, rootFirst ? b : a, false);
        NAME* root = l.root;
        NAME* other = root == a ? b : a;
        delete root;
        EXPECT_EQ(l.root, other);
        EXPECT_EQ(other->parent, nullptr);
        EXPECT_EQ(other->leftCount + other->rightCount, 0u);
        EXPECT_EQ(other->left, nullptr);
        EXPECT_EQ(other->right, nullptr);
        EXPECT_EQ(l.count, 1u);
    }
}

TEST(KeyedList, NamesCompareCaseSensitivelyAsUnsignedBytes)
{
    NAMES l;
    BsTree_Insert(&l, new NAME("fader", 1), false);
    // "Fader" is a different name from "fader", so the insert is accepted even though duplicates
    // are refused.
    EXPECT_EQ(BsTree_Insert(&l, new NAME("Fader", 2), false), 1);
    BsTree_Insert(&l, new NAME("\xC3\xA9t\xC3\xA9", 3), false); // bytes above 127 sort last
    // Upper-case letters have smaller byte values than lower-case ones, so "Fader" sorts first.
    EXPECT_EQ(Order(l), (std::vector<std::string>{"Fader", "fader", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(BsTree_FindName(&l, "fader")->seq, 1);
    EXPECT_EQ(BsTree_FindName(&l, "Fader")->seq, 2);
}

TEST(KeyedList, LookupKeysAreCutLikeStoredNames)
{
    // A 16-byte name buffer keeps 15 characters.
    NAMES l;
    NAME* n = new NAME("abcdefghijklmnopqrstuvwxyz", 1);
    EXPECT_STREQ(n->text, "abcdefghijklmno");
    BsTree_Insert(&l, n, false);
    // The lookup key is also cut to 15 characters, so a longer key with the same first 15 finds n,
    // while a 14-character prefix does not.
    EXPECT_EQ(BsTree_FindName(&l, "abcdefghijklmnoXYZ"), n);
    EXPECT_EQ(BsTree_FindName(&l, "abcdefghijklmno"), n);
    EXPECT_EQ(BsTree_FindName(&l, "abcdefghijklmn"), nullptr);
}

TEST(KeyedList, DeleteAllEmptiesTheList)
{
    NAMES l;
    // i % 20 gives 20 distinct names, so 30 of the 50 elements are duplicates.
    for (int i = 0; i < 50; i++) BsTree_Insert(&l, new NAME(std::to_string(i % 20).c_str(), i), true);
    EXPECT_EQ(l.count, 50u);
    BsTree_DeleteAll(&l);
    EXPECT_EQ(l.count, 0u);
    EXPECT_EQ(l.first, nullptr);
    EXPECT_EQ(l.root, nullptr);
}

TEST(KeyedList, BuildSortedMakesABalancedTreeOverAnOrderedList)
{
    char name[16];
    // Every small size (each shape of the last level) and a deep tree.
    std::vector<int> sizes;
    // Every size from 0 to 40 covers each way the last tree level can be filled.
    for (int n = 0; n <= 40; n++) sizes.push_back(n);
    sizes.push_back(1000);
    for (int n : sizes) {
        SCOPED_TRACE(n);
        NAMES l;
        std::multimap<std::string, int> model;
        for (int i = 0; i < n; i++) {
            snprintf(name, sizeof name, "n%05d", i);
            List_Append(&l, new NAME(name, i));
            model.emplace(name, i);
        }
        // BsTree_BuildSorted needs a list already in strictly ascending order and returns 1 when
        // it builds the tree.
        ASSERT_EQ(BsTree_BuildSorted(&l), 1);
        ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
        EXPECT_EQ(BsTree_BuildSorted(&l), n ? 0 : 1); // a tree is there already (none for an empty list)
    }

    // The result is an ordinary keyed list: inserts and removals go on from it.
    NAMES l;
    std::multimap<std::string, int> model;
    for (int i = 0; i < 100; i += 2) {
        snprintf(name, sizeof name, "n%05d", i);
        List_Append(&l, new NAME(name, i));
        model.emplace(name, i);
    }
    ASSERT_EQ(BsTree_BuildSorted(&l), 1);
    for (int i = 1; i < 100; i += 6) {
        snprintf(name, sizeof name, "n%05d", i);
        ASSERT_EQ(BsTree_Insert(&l, new NAME(name, i), false), 1);
        model.emplace(name, i);
    }
    EXPECT_EQ(BsTree_Insert(&l, new NAME("n00000", 1000), true), 1); // a duplicate of the first node
    model.emplace("n00000", 1000);
    // Removes every fourth even key; for "n00000" FindName gives the tree node, and the model
    // entry is matched by that node's seq.
    for (int i = 0; i < 100; i += 8) {
        snprintf(name, sizeof name, "n%05d", i);
        NAME* f = BsTree_FindName(&l, name);
        ASSERT_NE(f, nullptr);
        for (auto it = model.lower_bound(name); it != model.end(); ++it)
            if (it->second == f->seq) {
                model.erase(it);
                break;
            }
        delete f;
        ASSERT_NO_FATAL_FAILURE(CheckAll(l, model));
    }

    // Keys out of order or repeated: refused, nothing changes.
    for (auto keys : {std::vector<const char*>{"a", "c", "b"}, std::vector<const char*>{"a", "b", "b"},
                      std::vector<const char*>{"b", "B"}}) {
        // The lists are out of order, have a repeated key, or descend because "B" sorts before
        // "b".
        NAMES bad;
        int seq = 0;
        for (const char* k : keys) List_Append(&bad, new NAME(k, ++seq));
        EXPECT_EQ(BsTree_BuildSorted(&bad), 0);
        EXPECT_EQ(bad.root, nullptr);
        // After a refusal no element has tree links, and all of them are still in the list.
        for (NAME* n = bad.first; n; n = n->next) EXPECT_FALSE(InTree(bad, n));
        EXPECT_EQ(bad.count, keys.size());
    }
}

TEST(DeviceList, RegistersNamedHandlesAsTrackedBlocks)
{
    MEMSTATS before;
    Mem_GetStats(&before);
    DeviceList_Add("usb", 7);
    DeviceList_Add("usb", 8); // already there: ignored
    DeviceList_Add("a-name-much-longer-than-thirty-one-characters", 9);
    MEMSTATS after;
    Mem_GetStats(&after);
    // Two blocks: one per distinct name, since the repeated "usb" adds nothing.
    EXPECT_EQ(after.blocks, before.blocks + 2);

    EXPECT_EQ(DeviceList_Find("usb"), 7u);
    // Lookups are case-sensitive, so "USB" finds no handle and gives 0.
    EXPECT_EQ(DeviceList_Find("USB"), 0u);
    // Names are cut to 31 characters, and so are the keys looked up.
    EXPECT_EQ(DeviceList_Find("a-name-much-longer-than-thirty-"), 9u);
    EXPECT_EQ(DeviceList_Find("a-name-much-longer-than-thirty-one-characters"), 9u);
    // The list is sorted, so the long "a-" name comes first and "usb" second.
    EXPECT_EQ(Device_List.first->next->handle, 7u);

    DeviceList_Remove("usb");
    // Removing a name that is no longer there does nothing.
    DeviceList_Remove("usb");
    DeviceList_Remove("a-name-much-longer-than-thirty-one-characters");
    EXPECT_EQ(DeviceList_Find("usb"), 0u);
    EXPECT_EQ(Device_List.count, 0u);
    Mem_GetStats(&after);
    // Every block added for the names is given back once they are removed.
    EXPECT_EQ(after.blocks, before.blocks);
}

} // namespace
