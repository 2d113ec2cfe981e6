/*
 * Checks the MIDI lookup functions against a table of status values, where each row gives the
 * expected message length, value byte count, number-byte flag, long and short names and the two
 * data names. A second test walks the index-to-status mapping across both ends of its range.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/midi_tables.h"

// One row of expectations for a single status value; an empty string means no name, and because
// each name result is wrapped in std::string, the functions must return a non-null pointer even
// for unknown values.
struct STATUSCASE {
    u32 status;
    u32 length;
    u32 values;
    u32 hasNumber;
    const char* longName;
    const char* shortName;
    const char* first;
    const char* second;
};

TEST(MidiTables, StatusProperties)
{
    // 0x8F, 0xB3 and 0xC5 carry nonzero channel bits yet expect the channel-0 answers; 0x40 lies
    // below 0x80 and 300 above 0xFF, and both must give length 1 with no names.
    const STATUSCASE cases[] = {
        {0x90, 3, 1, 1, "Note On", "NoteOn", "pitch", "velocity"},
        {0x8F, 3, 1, 1, "Note Off", "NoteOff", "pitch", "velocity"},
        {0xB3, 3, 1, 1, "Control Change", "CtrlChange", "controller", "value"},
        {0xC5, 2, 1, 0, "Program Change", "ProgChange", "preset", ""},
        {0xE0, 3, 2, 0, "Pitch Bend", "PitchBend", "bend", ""},
        {0xF0, 3, 1, 0, "System Exclusive", "SysEx", "vendor", ""},
        {0xF2, 3, 2, 0, "Song Position", "SongPos", "position", ""},
        {0xF8, 1, 1, 0, "Timing Tick", "Tick", "", ""},
        {0xF9, 1, 0, 0, "", "", "", ""},
        {0xFF, 1, 1, 0, "System Reset", "Reset", "", ""},
        {0x40, 1, 0, 0, "", "", "", ""}, // a data byte
        {300, 1, 0, 0, "", "", "", ""},  // not a byte
    };
    for (const STATUSCASE& c : cases) {
        // Labels any failure with the status under test.
        SCOPED_TRACE(c.status);
        EXPECT_EQ(Midi_MessageLength(c.status), c.length);
        EXPECT_EQ(Midi_ValueByteCount(c.status), c.values);
        EXPECT_EQ(Midi_HasNumberByte(c.status), c.hasNumber);
        EXPECT_EQ(std::string(Midi_StatusLongName(c.status)), c.longName);
        EXPECT_EQ(std::string(Midi_StatusShortName(c.status)), c.shortName);
        EXPECT_EQ(std::string(Midi_FirstDataName(c.status)), c.first);
        EXPECT_EQ(std::string(Midi_SecondDataName(c.status)), c.second);
    }
}

TEST(MidiTables, StatusByIndex)
{
    EXPECT_EQ(Midi_StatusByIndex(0), 0x80u);
    EXPECT_EQ(Midi_StatusByIndex(7), 0xF0u);
    // Index 7 gives 0xF0 and index 8 gives 0xF2, so 0xF1 has no index; 19 is one past the last and
    // yields 0.
    EXPECT_EQ(Midi_StatusByIndex(8), 0xF2u);
    EXPECT_EQ(Midi_StatusByIndex(18), 0xFFu);
    EXPECT_EQ(Midi_StatusByIndex(19), 0u);
    // Every indexed status is a real message with a name.
    for (u32 i = 0; i < 19; i++) EXPECT_NE(std::string(Midi_StatusShortName(Midi_StatusByIndex(i))), "") << i;
}
