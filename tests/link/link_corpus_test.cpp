// Replays the saved fuzzing corpora of the OSC codec, the MIDI ring, link
// stream framing, the hub, the ALSA reader's decode path, keyboard/mouse
// posting and port sharing (with bound ports, and with a refusing input policy).
#include "fuzz/corpus_replay.h"
#include "fuzz/kbmouse_post_fuzz_harness.h"
#include "fuzz/link_consent_fuzz_harness.h"
#include "fuzz/link_ports_fuzz_harness.h"
#include "fuzz/midi_seq_event_fuzz_harness.h"
#include "fuzz/link_hub_fuzz_harness.h"
#include "fuzz/link_stream_fuzz_harness.h"
#include "fuzz/midi_ring_fuzz_harness.h"
#include "fuzz/osc_codec_fuzz_harness.h"

TEST(OscCodecCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/osc_codec", osc_fuzz::Run);
}

TEST(MidiRingCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/midi_ring", midi_ring_fuzz::Run);
}

TEST(LinkStreamCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/link_stream", link_stream_fuzz::Run);
}

TEST(LinkHubCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/link_hub", link_hub_fuzz::Run);
}

TEST(MidiSeqEventCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/midi_seq_event", midi_seq_event_fuzz::Run);
}

TEST(KbMousePostCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/kbmouse_post", kbmouse_post_fuzz::Run);
}

TEST(LinkPortsCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/link_ports", link_ports_fuzz::Run);
}

TEST(LinkConsentCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/link_consent", link_consent_fuzz::Run);
}
