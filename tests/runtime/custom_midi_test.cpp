/*
 * Checks that custom MIDI outputs need names that are unique per object, and that a copy takes the
 * texts and status but not the compiled code.
 */
#include "tests/runtime/runtime_fixture.h"

class CustomMidiTest : public RuntimeTest {};

TEST_F(CustomMidiTest, NamesAreUniqueAndCopiesHaveNoCode)
{
    CUSTOMMIDI* a = Object_AddCustomMidi(rootObject, "out");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Object_AddCustomMidi(rootObject, "out"), nullptr);
    EXPECT_EQ(rootObject->midiOutputs.count, 1u);
    CustomMidi_Set(a, 0xB0, "1+1", "64", "1");
    EXPECT_EQ(a->data1Code.state, CODE_COMPILED);
    // The copy is built in raw memory and destroyed by hand, outside the object's output list.
    CUSTOMMIDI* copy = static_cast<CUSTOMMIDI*>(operator new(sizeof(CUSTOMMIDI)));
    CustomMidi_CopyConstruct(copy, a);
    EXPECT_EQ(Str(&copy->data1), "1+1");
    EXPECT_EQ(copy->data1Code.state, CODE_NONE);
    EXPECT_EQ(copy->status, 0xB0u);
    copy->owner = nullptr;
    copy->~CUSTOMMIDI();
    operator delete(copy);
}
