// The ALSA reader's decode path, apart so that tests and the fuzzer can run
// it against libasound's own coder.
#pragma once

#include <alsa/asoundlib.h>

#include <vector>

#include "foundation/base.h"

// One sequencer event's MIDI bytes into *bytes: the decoder is put in
// no-status mode (every message keeps its status byte) and the buffer is
// sized to the event, so long System Exclusive data arrives whole. False,
// with *bytes empty, for events that carry no MIDI.
bool MidiSeq_DecodeEvent(snd_midi_event_t* decoder, const snd_seq_event_t* event, std::vector<u8>* bytes);
