// The MIDI status tables.
#include "link/midi_tables.h"

namespace {

// length counts the status byte; values is the number of 7-bit value bytes; hasNumber is 1 only
// for the four channel messages whose first data byte is named pitch, key or controller.
struct MIDISTATUS {
    u8 length;
    u8 values;
    u8 hasNumber;
    const char* longName;
    const char* shortName;
    const char* firstData;
    const char* secondData;
};

// Channel messages 0x8n..0xEn by high nibble.
constexpr MIDISTATUS CHANNEL[7] = {
    {3, 1, 1, "Note Off", "NoteOff", "pitch", "velocity"},
    {3, 1, 1, "Note On", "NoteOn", "pitch", "velocity"},
    {3, 1, 1, "Key Pressure", "KeyPress", "key", "pressure"},
    {3, 1, 1, "Control Change", "CtrlChange", "controller", "value"},
    {2, 1, 0, "Program Change", "ProgChange", "preset", ""},
    {2, 1, 0, "Channel Pressure", "Ch.Pressure", "pressure", ""},
    {3, 2, 0, "Pitch Bend", "PitchBend", "bend", ""},
};

// System messages 0xF0..0xFF by low nibble.
constexpr MIDISTATUS SYSTEM[16] = {
    {3, 1, 0, "System Exclusive", "SysEx", "vendor", ""},
    {1, 0, 0, "", "", "", ""},
    {3, 2, 0, "Song Position", "SongPos", "position", ""},
    {2, 1, 0, "Song Select", "SongSel", "song", ""},
    {1, 0, 0, "", "", "", ""},
    {2, 1, 0, "Bus Select", "BusSel", "bus", ""},
    {1, 0, 0, "Tune Request", "TuneReq", "", ""},
    {1, 1, 0, "End of SysEx", "SysEnd", "", ""},
    {1, 1, 0, "Timing Tick", "Tick", "", ""},
    {1, 0, 0, "", "", "", ""},
    {1, 1, 0, "Start Song", "Start", "", ""},
    {1, 1, 0, "Continue Song", "Continue", "", ""},
    {1, 1, 0, "Stop Song", "Stop", "", ""},
    {1, 0, 0, "", "", "", ""},
    {1, 1, 0, "Active Sensing", "Sensing", "", ""},
    {1, 1, 0, "System Reset", "Reset", "", ""},
};

// Returned for anything that is not a status byte: a one-byte message with no value bytes and
// empty names.
constexpr MIDISTATUS NONE = {1, 0, 0, "", "", "", ""};

// The channel statuses at channel 0 and the system statuses that have names; F1, F4, F9 and FD,
// whose SYSTEM rows are empty, are left out.
constexpr u8 BY_INDEX[19] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xF2, 0xF3,
                             0xF5, 0xF6, 0xF7, 0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF};

// Example: 0x93 gives (9 - 8) = 1, Note On, the channel nibble being ignored; 0xF8 gives
// SYSTEM[8], Timing Tick.
const MIDISTATUS& Lookup(u32 status)
{
    if (status < 0x80 || status > 0xFF) return NONE;
    if (status >= 0xF0) return SYSTEM[status & 0x0F];
    return CHANNEL[(status >> 4) - 8];
}

} // namespace

// Indexes 19 and above give 0, which every other lookup maps to NONE.
u32 Midi_StatusByIndex(u32 index) { return index < 19 ? BY_INDEX[index] : 0; }

u32 Midi_MessageLength(u32 status) { return Lookup(status).length; }

u32 Midi_ValueByteCount(u32 status) { return Lookup(status).values; }

u32 Midi_HasNumberByte(u32 status) { return Lookup(status).hasNumber; }

const char* Midi_StatusLongName(u32 status) { return Lookup(status).longName; }

const char* Midi_StatusShortName(u32 status) { return Lookup(status).shortName; }

const char* Midi_FirstDataName(u32 status) { return Lookup(status).firstData; }

const char* Midi_SecondDataName(u32 status) { return Lookup(status).secondData; }
