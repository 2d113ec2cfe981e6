// The ALSA reader's decode path against libasound's own encoder: whatever the
// encoder makes of a message comes back byte for byte, status included.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/midi_seq_decode.h"

namespace {

typedef std::vector<u8> BYTES;

// Every event the encoder makes of the bytes, decoded through the reader's path.
std::vector<BYTES> RoundTrip(const BYTES& in)
{
    snd_midi_event_t* encoder = nullptr;
    snd_midi_event_t* decoder = nullptr;
    EXPECT_EQ(snd_midi_event_new(in.size() + 16, &encoder), 0);
    // The 16-byte decoder is smaller than the SysEx bodies, so the decode path has to handle
    // events longer than the decoder's own buffer.
    EXPECT_EQ(snd_midi_event_new(16, &decoder), 0); // smaller than any SysEx below
    std::vector<BYTES> out;
    for (size_t at = 0; at < in.size();) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // The encoder returns how many input bytes it consumed and fills ev once a message is
        // complete.
        long used = snd_midi_event_encode(encoder, in.data() + at, long(in.size() - at), &ev);
        // A zero or negative return ends the loop, so it cannot spin on input the encoder rejects.
        if (used <= 0) break;
        at += size_t(used);
        // An event of type NONE means the encoder used bytes but has not finished a message yet,
        // so nothing is decoded for it.
        if (ev.type == SND_SEQ_EVENT_NONE) continue;
        BYTES bytes;
        // One decoder serves every event of the input, so any state it holds between events, such
        // as running status, carries across messages.
        EXPECT_TRUE(MidiSeq_DecodeEvent(decoder, &ev, &bytes));
        out.push_back(bytes);
    }
    snd_midi_event_free(encoder);
    snd_midi_event_free(decoder);
    return out;
}

TEST(MidiSeqDecode, EveryStatusComesBackWhole)
{
    // One message per channel status and per system common or real-time status; F0 is covered by
    // the SysEx test.
    const std::vector<BYTES> messages = {
        {0x80, 0x3C, 0x40},
        {0x90, 0x3C, 0x64},
        {0xA0, 0x3C, 0x10},
        {0xB0, 0x07, 0x64},
        {0xC5, 0x0A},
        {0xD0, 0x33},
        {0xE0, 0x00, 0x40},
        {0xF1, 0x21},
        {0xF2, 0x10, 0x20},
        {0xF3, 0x05},
        {0xF6},
        {0xF8},
        {0xFA},
        {0xFB},
        {0xFC},
        {0xFE},
        {0xFF},
    };
    for (const BYTES& m : messages) {
        std::vector<BYTES> out = RoundTrip(m);
        // Each message must come back as exactly one event; the hex status byte names the failing
        // case.
        ASSERT_EQ(out.size(), 1u) << std::hex << int(m[0]);
        EXPECT_EQ(out[0], m) << std::hex << int(m[0]);
    }
}

TEST(MidiSeqDecode, RepeatedStatusIsNotDropped)
{
    // The default running status would give 90 3C 64, 3E 64.
    std::vector<BYTES> out = RoundTrip({0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64});
    // The second 0x90 must be emitted even though it repeats the first status.
    EXPECT_EQ(out, (std::vector<BYTES>{{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}));
}

TEST(MidiSeqDecode, SysExOfAnyLengthArrivesWhole)
{
    // Body lengths fall on both sides of 256 and run far past the 16-byte decoder.
    for (size_t body : {1u, 255u, 256u, 600u, 1024u, 4000u}) {
        // A filled body of 0x22 framed by F0 and F7; body 1 gives F0 22 F7.
        BYTES sysex(body + 2, 0x22);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        std::vector<BYTES> out = RoundTrip(sysex);
        ASSERT_EQ(out.size(), 1u) << body;
        EXPECT_EQ(out[0], sysex) << body;
    }
}

TEST(MidiSeqDecode, EventsWithoutMidiGiveNothing)
{
    snd_midi_event_t* decoder = nullptr;
    ASSERT_EQ(snd_midi_event_new(16, &decoder), 0);
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // A port announcement carries no MIDI bytes.
    ev.type = SND_SEQ_EVENT_PORT_START;
    // Output is prefilled to show that a failed decode empties it.
    BYTES bytes{1, 2};
    EXPECT_FALSE(MidiSeq_DecodeEvent(decoder, &ev, &bytes));
    EXPECT_TRUE(bytes.empty());
    // A null decoder also fails.
    EXPECT_FALSE(MidiSeq_DecodeEvent(nullptr, &ev, &bytes));
    snd_midi_event_free(decoder);
}

} // namespace
