// The trigger-rule callback: the PROJECT reader calls it when the project's
// MIDI mapping trigger rule changes, and only then.
#include "runtime/device_link.h"
#include "tests/runtime/project_fixture.h"

namespace {

int g_calls = 0;

} // namespace

class TriggerRuleTest : public ProjectTest {};

TEST_F(TriggerRuleTest, CalledWhenTheRuleChanges)
{
    engine->onTriggerRuleChanged = [](void* context) { g_calls += context == &g_calls; };
    engine->context = &g_calls;
    engine->schemaVersion = 5800;
    engine->midiMappingTriggerRule = 0;
    struct CASE {
        const char* text;
        u32 rule;
        int calls; // in all so far
    } cases[] = {
        {"<PROJECT midi_mapping_trigger_rule=\"1\"/>", 1, 1},
        {"<PROJECT midi_mapping_trigger_rule=\"1\"/>", 1, 1}, // unchanged
        {"<PROJECT width=\"1000\" height=\"800\"/>", 1, 1},   // absent: kept
        {"<PROJECT midi_mapping_trigger_rule=\"0\"/>", 0, 2},
        {"<PROJECT midi_mapping_trigger_rule=\"7\"/>", 1, 3}, // clamped into 0..1
    };
    g_calls = 0;
    for (const CASE& c : cases) {
        EXPECT_EQ(Engine_ReadText(engine, c.text), 1) << c.text;
        EXPECT_EQ(engine->midiMappingTriggerRule, c.rule) << c.text;
        EXPECT_EQ(g_calls, c.calls) << c.text;
    }
    engine->onTriggerRuleChanged = nullptr;
    engine->context = nullptr;
}
