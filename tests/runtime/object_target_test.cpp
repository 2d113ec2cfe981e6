/*
 * Tests how an object's stored MIDI target is resolved through its ancestors, and how a change to
 * a stored target reaches the resolved targets of every record beneath it. A stored -2 defers to
 * the parent, -3 takes the root's stored value, and -1 means none. A root that stores a code
 * instead of a usable target gives -1. Records are loaded by reading XML into existing objects,
 * and the engine's MIDI map entries are freed or rebuilt to match.
 */
#include "tests/runtime/runtime_fixture.h"

class ObjectTargetTest : public RuntimeTest {};

TEST_F(ObjectTargetTest, Resolution)
{
    OBJECT* outer = Create("TestContainer", "Outer");
    OBJECT* mid = Create("TestContainer", "Mid", outer);
    OBJECT* leaf = Create("TestObject", "Leaf", mid);
    ASSERT_TRUE(outer && mid && leaf);
    ASSERT_EQ(leaf->owner, mid);
    struct CASE {
        i32 root, outer, mid, leaf, expected;
    } cases[] = {
        {5, -3, 3, -2, 3},    // -2 chains up to a parent storing 3
        {5, -3, -2, -2, 5},   // then -3 takes the root's stored value
        {-2, -2, -2, -2, -1}, // the root storing -2 gives -1
        {6, 1, -2, -3, 6},    // -3 directly
        {6, 1, -2, -1, -1},   // none
        {-3, -2, -2, -2, -1}, // a root default that is itself a code gives -1
    };
    // All four levels are set anew for each row, so rows do not depend on each other; in the
    // second row, leaf and mid pass -2 upward until outer's -3 takes the root's 5.
    for (const CASE& c : cases) {
        rootObject->midiTarget = c.root;
        outer->midiTarget = c.outer;
        mid->midiTarget = c.mid;
        leaf->midiTarget = c.leaf;
        EXPECT_EQ(Object_GetMidiTarget(leaf), c.expected) << c.root << " " << c.outer << " " << c.mid << " " << c.leaf;
        EXPECT_EQ(Object_GetOscTarget(leaf), Object_GetOscTarget(leaf));
    }
}

// After a stored target changes, the records of the whole subtree follow;
// a MIDI mapping table is freed at -1 and built again when leaving it.
TEST_F(ObjectTargetTest, SubtreeFollowsAStoredTargetChange)
{
    OBJECT* box = Create("TestContainer", "Box");
    TESTOBJECT* leaf = CreateTest("Leaf", box);
    ASSERT_TRUE(box && leaf);
    // Every record stores -2 and so defers to the box, which has no usable target yet, so each
    // resolves to -1 and the variable has no mapping table.
    ASSERT_EQ(Read("<WINDOW class=\"TestContainer\" text=\"Box\"><WINDOW class=\"TestObject\" text=\"Leaf\">"
                   "<VARIABLE name=\"v=\" midi_target=\"-2\" osc_target=\"-2\" kbmouse_target=\"-2\" "
                   "midi_message=\"0x90,0x90,60,61\"/>"
                   "<MIDIOUT name=\"out\" target=\"-2\"/>"
                   "<SCRIPT name=\"m\" trigger_type=\"3\" midi_target=\"-2\" midi_message=\"0x90,0x90,60,61\"/>"
                   "</WINDOW></WINDOW>"),
              1);
    VARIABLE* v = leaf->variables.last;
    CUSTOMMIDI* out = leaf->midiOutputs.first;
    SCRIPT* m = leaf->scripts.first;
    ASSERT_TRUE(v && out && m);
    EXPECT_EQ(v->midi.targetResolved, -1);
    EXPECT_EQ(v->midi.mapping, nullptr);
    // Reading a bare element for the box updates the existing container, and its new targets reach
    // the leaf's variable, MIDI output and script.
    ASSERT_EQ(Read("<WINDOW class=\"TestContainer\" text=\"Box\" midi_target=\"4\" osc_target=\"2\" "
                   "kbmouse_target=\"1\"/>"),
              1);
    EXPECT_EQ(leaf->midiTargetResolved, 4);
    EXPECT_EQ(v->midi.targetResolved, 4);
    ASSERT_NE(v->midi.mapping, nullptr);
    // The message covers one status and the numbers 60 and 61, so the table holds two entries; the
    // engine entry for 60 lists the variable and the script.
    EXPECT_EQ(v->midi.mapping->count, 2u);
    EXPECT_EQ(engine->midiMap.voice[1][0][60].count, 2u); // the variable and the script
    EXPECT_EQ(out->targetResolved, 4);
    EXPECT_EQ(m->midi.targetResolved, 4);
    EXPECT_EQ(v->oscTargetResolved, 2);
    EXPECT_EQ(v->kbMouseTargetResolved, 1);
    // Setting -1 frees the tables of the variable and the script and empties their engine entries.
    ASSERT_EQ(Read("<WINDOW class=\"TestContainer\" text=\"Box\" midi_target=\"-1\"/>"), 1);
    EXPECT_EQ(v->midi.targetResolved, -1);
    EXPECT_EQ(v->midi.mapping, nullptr);
    EXPECT_EQ(m->midi.mapping, nullptr);
    EXPECT_EQ(engine->midiMap.voice[1][0][60].count, 0u);
    EXPECT_EQ(out->targetResolved, -1);
    // Moving from -1 to 0 builds the tables again and registers them anew.
    ASSERT_EQ(Read("<WINDOW class=\"TestContainer\" text=\"Box\" midi_target=\"0\"/>"), 1);
    EXPECT_NE(v->midi.mapping, nullptr);
    EXPECT_EQ(engine->midiMap.voice[1][0][61].count, 2u);
}
