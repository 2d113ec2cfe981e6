// The fillers of the mapping combos and the property selection.
#include "runtime/variable.h"
#include "tests/editor/mapping_fixture.h"

namespace {

class MappingCombosTest : public MappingTest {
protected:
    // Each combo sits under root with a 100 by 20 layout. Tests refill the same combo, and each
    // fill replaces its previous items, as the changing counts show.
    WINDOW* NewCombo() { return Window_Create("COMBO", "", root, 0, {}, Window_MakeLayout(0, 0, 100, 20, 0)); }
    // Collects item texts in list order by following ComboItem_GetNext from the first item.
    static std::vector<std::string> Texts(WINDOW* combo)
    {
        std::vector<std::string> texts;
        for (COMBOITEM* i = Combo_GetFirstItem(combo); i; i = ComboItem_GetNext(i)) texts.push_back(i->text.text);
        return texts;
    }
};

TEST_F(MappingCombosTest, TargetCombosByDepth)
{
    WINDOW* combo = NewCombo();
    OBJECT* b2 = Object_Cast(Find("b2"));
    ASSERT_NE(b2, nullptr);
    // b2's MIDI target 3 is what D's case expects to see as "Parent (MIDI 3)".
    b2->midiTarget = 3;
    Object_UpdateMidiTarget(b2);
    // The count grows by one per level. The root gets only the plain targets, F adds a Parent
    // item, and D adds a Parent and a Project item.
    struct {
        OBJECT* object;
        int count;
        std::vector<std::string> tail;
    } cases[] = {
        {rootObject, 9, {"MIDI 6", "MIDI 7"}},
        {Object_Cast(Find("F")), 10, {"MIDI 7", "Parent (None)"}},
        {Object_Cast(Find("D")), 11, {"Parent (MIDI 3)", "Project (None)"}},
    };
    for (auto& c : cases) {
        Mapping_FillMidiTargetCombo(combo, c.object);
        std::vector<std::string> t = Texts(combo);
        ASSERT_EQ(int(t.size()), c.count);
        EXPECT_EQ(t[0], "None");
        EXPECT_EQ(std::vector<std::string>(t.end() - 2, t.end()), c.tail);
    }
    Mapping_FillOscTargetCombo(combo, Object_Cast(Find("D")));
    EXPECT_EQ(Texts(combo)[1], "OSC 0");
    // Item data holds the target number as u64. The Project entry carries -3 widened through i64.
    EXPECT_EQ(ComboItem_GetData(Combo_FindItemByText(combo, "Project (None)")), u64(i64(-3)));
    // A record's own target: the root's records have no Project item.
    Mapping_FillDefaultMidiTargetCombo(combo, rootObject);
    EXPECT_EQ(Texts(combo).back(), "Default (None)");
    EXPECT_EQ(Texts(combo).size(), 10u);
    // Filled for D's variable x, the Default item reads OSC 4 and sits at index 9 of 11 items, so
    // it is not last here.
    Mapping_FillDefaultOscTargetCombo(combo, Var("x", "D"));
    EXPECT_EQ(Texts(combo).size(), 11u);
    EXPECT_EQ(Texts(combo)[9], "Default (OSC 4)");
    // A null object leaves the combo with no items.
    Mapping_FillMidiTargetCombo(combo, nullptr);
    EXPECT_EQ(ItemCount(combo), 0);
}

TEST_F(MappingCombosTest, MessageRecordAndTriggerCombos)
{
    WINDOW* combo = NewCombo();
    Mapping_FillMidiStatusCombo(combo);
    std::vector<std::string> t = Texts(combo);
    // The 18 statuses run from 128 to 255 in order. 0xF7 is left out, so looking it up by data
    // finds nothing.
    ASSERT_EQ(t.size(), 18u);
    EXPECT_EQ(t.front(), "128 - Note Off");
    EXPECT_EQ(t[7], "240 - System Exclusive");
    EXPECT_EQ(t[11], "246 - Tune Request");
    EXPECT_EQ(t[12], "248 - Timing Tick");
    EXPECT_EQ(t.back(), "255 - System Reset");
    EXPECT_EQ(Combo_FindItemByData(combo, 0xF7), nullptr);

    Mapping_FillRecordCombo(combo, Object_Cast(Find("F")));
    t = Texts(combo);
    EXPECT_EQ(t, (std::vector<std::string>{"x", "z", "value", "attraction", "friction", "speed", "v", "m"}));
    EXPECT_EQ(ComboItem_GetTag(Combo_FindItemByText(combo, "m")), MAPPING_ITEM_CUSTOM_MIDI);

    // The second argument changes the list: 0 gives six items starting at data 1, and 1 gives
    // seven starting at data 0.
    Mapping_FillTriggerCombo(combo, 0);
    EXPECT_EQ(ItemCount(combo), 6);
    EXPECT_EQ(ComboItem_GetData(Combo_GetFirstItem(combo)), 1u);
    Mapping_FillTriggerCombo(combo, 1);
    EXPECT_EQ(ItemCount(combo), 7);
    EXPECT_EQ(ComboItem_GetData(Combo_GetFirstItem(combo)), 0u);
    EXPECT_STREQ(Mapping_TriggerHint(4), "Message sent when value reaches or leaves 0");
    // Hint index 7 has no text and returns null.
    EXPECT_EQ(Mapping_TriggerHint(7), nullptr);
}

// Without the plug-in's images the records are left out, but nothing breaks.
TEST_F(MappingCombosTest, MissingIconsSkipRecords)
{
    // Without the icon source only the custom MIDI record m stays, while the trigger combo still
    // gets its seven items. The source is added back at the end for later tests.
    Resource_RemoveSource(&Resource_Manager, icons);
    WINDOW* combo = NewCombo();
    Mapping_FillRecordCombo(combo, Object_Cast(Find("F")));
    EXPECT_EQ(Texts(combo), std::vector<std::string>{"m"});
    Mapping_FillTriggerCombo(combo, 1);
    EXPECT_EQ(ItemCount(combo), 7);
    Resource_AddSource(&Resource_Manager, icons);
}

// The combo may hold a record an undo has deleted since: choosing it does nothing.
TEST_F(MappingCombosTest, PropertySelectionChecksTheRecordIsStillThere)
{
    OBJECT* f = Object_Cast(Find("F"));
    VARIABLE* tmp = Object_CreateVariable(f, "tmp", 1, VARIABLE_RUNTIME, 1);
    ASSERT_NE(tmp, nullptr);
    WINDOW* combo = NewCombo();
    Mapping_FillRecordCombo(combo, f);
    COMBOITEM* item = Combo_FindItemByText(combo, "tmp");
    ASSERT_NE(item, nullptr);
    // tmp is freed after the combo was filled, so its item now names a gone record. Selecting it
    // still returns 1 but selects no variable.
    Variable_Free(tmp);
    EXPECT_EQ(Mapping_SelectProperty(f, item), 1);
    EXPECT_EQ(Mapping_Selection.variable, nullptr);
    // A live one is selected, and the panels show it.
    EXPECT_EQ(Mapping_SelectProperty(f, Combo_FindItemByText(combo, "m")), 1);
    // Choosing m selects the custom MIDI record and shows its page instead of the expression page.
    EXPECT_EQ(Mapping_Selection.customMidi, Midi());
    EXPECT_TRUE(Shown(Inspector()->customMidiPage));
    EXPECT_FALSE(Shown(Inspector()->expressionPage));
}

} // namespace
