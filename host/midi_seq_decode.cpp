// Sequencer events back to MIDI bytes.
#include "host/midi_seq_decode.h"

bool MidiSeq_DecodeEvent(snd_midi_event_t* decoder, const snd_seq_event_t* event, std::vector<u8>* bytes)
{
    bytes->clear();
    if (!decoder || !event) return false;
    // A System Exclusive event carries its bytes behind a pointer only when
    // it says so; the coder would follow the pointer anyway.
    if (event->type == SND_SEQ_EVENT_SYSEX && !snd_seq_ev_is_variable(event)) return false;
    // The default running status would drop the status byte of a repeated
    // message, and each message goes out on its own.
    snd_midi_event_no_status(decoder, 1);
    snd_midi_event_reset_decode(decoder);
    size_t size = 16;
    if (snd_seq_ev_is_variable(event)) size = size_t(event->data.ext.len) + 2;
    bytes->resize(size);
    long count = snd_midi_event_decode(decoder, bytes->data(), long(size), event);
    if (count <= 0) {
        bytes->clear();
        return false;
    }
    bytes->resize(size_t(count));
    return true;
}
