// What MIDI status bytes mean: message lengths, value byte counts and the
// names the inspectors show. Channel messages (below 0xF0) are looked up by
// their high nibble, system messages by their low nibble; data bytes (below
// 0x80) are one byte long with no value and no names.
#pragma once

#include "foundation/base.h"

// The status byte of table index 0..18 (0x80, 0x90, ... 0xFF); 0 above 18.
u32 Midi_StatusByIndex(u32 index);
// Total message length including the status byte; 1 above 255.
u32 Midi_MessageLength(u32 status);
// 7-bit value bytes that carry the message's value (0, 1 or 2); 0 above 255.
u32 Midi_ValueByteCount(u32 status);
// 1 for note off, note on, key pressure and control change (0x80..0xBF).
u32 Midi_HasNumberByte(u32 status);
// Names; "" above 255 and for statuses without one.
const char* Midi_StatusLongName(u32 status);
const char* Midi_StatusShortName(u32 status);
const char* Midi_FirstDataName(u32 status);
const char* Midi_SecondDataName(u32 status);
