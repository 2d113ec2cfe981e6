// MIDI input on the main thread: messages split and routed to mapped
// variables and scripts, timing to the port's clock, and the control-surface
// display texts.
#include <string>

#include "script/vm.h"
#include "tests/runtime/engine_test_util.h"

class EngineMidiInputTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        Engine_ClearSurfaceTexts();
    }
    void Feed(const Bytes& b, u32 port = 0) { Engine_HandleMidi(engine, port, b.data(), u32(b.size()), 1000); }
    VARIABLE* Mapped(const char* name, u32 n, u16 status, u16 lastStatus, u16 first, u16 last)
    {
        VARIABLE* v = Object_CreateVariable(rootObject, name, n, VARIABLE_RUNTIME, 0);
        v->midi.firstStatus = status;
        v->midi.lastStatus = lastStatus;
        v->midi.firstNumber = first;
        v->midi.lastNumber = last;
        v->midi.targetResolved = 0;
        Variable_RebuildMidiMapping(engine, &v->midi, 1);
        return v;
    }
    float F(VARIABLE* v, int i) { return static_cast<float*>(v->values)[i]; }
    static std::string Text(const char* p, size_t n) { return std::string(p, n); }
};

TEST_F(EngineMidiInputTest, LcdLinesTimecodeAndAssignment)
{
    Bytes lcd = {0xF0, 0, 0, 0x66, 0x14, 0x12, 56};
    for (int i = 0; i < 56; i++) lcd.push_back(u8('A' + i % 26));
    lcd.push_back(0xF7);
    Feed(lcd);
    EXPECT_EQ(Text(SurfaceLcdText[0], 56), std::string(56, ' '));
    EXPECT_EQ(Text(SurfaceLcdText[0] + 56, 3), "ABC");
    EXPECT_EQ(SurfaceLcdText[0][111], 'A' + 55 % 26);
    // Offset 100 with 20 characters: 12 written, nothing past character 111.
    Bytes tail = {0xF0, 0, 0, 0x66, 0x14, 0x12, 100};
    for (int i = 0; i < 20; i++) tail.push_back(i == 3 ? 0 : u8('a' + i));
    tail.push_back(0xF7);
    Feed(tail);
    EXPECT_EQ(Text(SurfaceLcdText[0] + 100, 12), "abc efghijkl");
    EXPECT_EQ(SurfaceLcdText[0][112], 0);
    // Ten time-code digits: the first data byte ends up as character 9.
    Bytes tc = {0xF0, 0, 0, 0x66, 0x14, 0x10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xF7};
    Feed(tc);
    EXPECT_EQ(Text(SurfaceTimecodeText[0], 10), "9876543210");
    Feed({0xB0, 64, 0x35});
    EXPECT_EQ(SurfaceTimecodeText[0][9], 0x35);
    Feed({0xB1, 73, 0x36}); // channel 2: nothing on the display
    EXPECT_EQ(SurfaceTimecodeText[0][0], '9');
    Feed({0xB0, 74, 'Z'});
    EXPECT_EQ(SurfaceAssignmentText[0][1], 'Z');
    Feed({0xF0, 0, 0, 0x66, 0x14, 0x11, 'x', 'y', 0xF7});
    EXPECT_EQ(Text(SurfaceAssignmentText[0], 2), "yx");
    EXPECT_EQ(Text(SurfaceAssignmentText[1], 2), "  ");
}

TEST_F(EngineMidiInputTest, NoteOnReachesVariablesAndScriptsOfThisPort)
{
    VARIABLE* grid = Mapped("grid", 6, 0x90, 0x91, 60, 62);
    VARIABLE* other = Mapped("other", 1, 0x90, 0x90, 61, 61);
    other->midi.targetResolved = 1; // another port
    SCRIPT* s = Object_AddScript(rootObject, "heard(MIDI_ARGS)");
    ASSERT_NE(s, nullptr);
    s->triggerType = TRIGGER_MIDI;
    s->source.Assign("last = MIDI_ARGS;");
    VARIABLE* last = Object_CreateVariable(rootObject, "last", 3, VARIABLE_RUNTIME, 0);
    ASSERT_TRUE(Script_Compile(s)) << Str(&engine->vm.error);
    s->midi.firstStatus = s->midi.lastStatus = 0x91;
    s->midi.firstNumber = s->midi.lastNumber = 61;
    s->midi.targetResolved = 0;
    Variable_RebuildMidiMapping(engine, &s->midi, 1);
    Feed({0x91, 61, 100});
    EXPECT_EQ(F(grid, 4), 100.0f); // channel offset 1 × 3 numbers + number offset 1
    EXPECT_EQ(F(other, 0), 0.0f);
    EXPECT_EQ(F(last, 0), 61.0f);
    EXPECT_EQ(F(last, 1), 100.0f);
    EXPECT_EQ(F(last, 2), 1.0f);
}

TEST_F(EngineMidiInputTest, ClockByteReachesClockAndMappedVariables)
{
    VARIABLE* toggle = Mapped("toggle", 1, 0xF8, 0xF8, 0, 0);
    toggle->midi.trigger = 1;
    Clock_SetSyncMode(0);
    Feed({0xFA, 0xF8});
    EXPECT_EQ(F(toggle, 0), 1.0f);
    EXPECT_EQ(engine->clocks[0].tickCount, 1u);
    EXPECT_EQ(engine->clocks[1].tickCount, 0u);
    Feed({0xFC});
    Clock_SetSyncMode(1);
}

TEST_F(EngineMidiInputTest, BrokenInputStopsWithoutReadingPastTheBytes)
{
    VARIABLE* cc = Mapped("cc", 1, 0xB0, 0xB0, 7, 7);
    // SysEx without its closing byte: it and everything after it are ignored.
    Feed({0xF0, 0, 0, 0x66, 0x14, 0xB0, 7, 50});
    EXPECT_EQ(F(cc, 0), 0.0f);
    // A truncated last message: the whole ones before it count.
    Feed({0xB0, 7, 20, 0xB0, 7});
    EXPECT_EQ(F(cc, 0), 20.0f);
}

TEST_F(EngineMidiInputTest, Scaling)
{
    VARIABLE* cc = Mapped("cc", 1, 0xB0, 0xB0, 7, 7);
    cc->flags |= VARIABLE_MIDI_SCALE;
    cc->midi.scaleMin = 0;
    cc->midi.scaleMax = 16383;
    Feed({0xB0, 7, 127});
    EXPECT_EQ(F(cc, 0), 1.0f);
    // An empty range after the shift gives 0 instead of a division by zero.
    cc->midi.scaleMin = 100;
    cc->midi.scaleMax = 120;
    Feed({0xB0, 7, 64});
    EXPECT_EQ(F(cc, 0), 0.0f);
    VARIABLE* bend = Mapped("bend", 1, 0xE0, 0xE0, 0, 0);
    Feed({0xE0, 0x7F, 0x7F});
    EXPECT_EQ(F(bend, 0), 16383.0f);
}
