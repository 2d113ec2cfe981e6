// Replays the saved fuzzing corpora of the OSC codec and the MIDI ring.
#include "fuzz/corpus_replay.h"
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
