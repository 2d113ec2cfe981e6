#include "fuzz/corpus_replay.h"
#include "fuzz/runtime_engine_fuzz_harness.h"

// Every input the fuzzers kept runs clean (under the sanitizers).
TEST(RuntimeEngineCorpus, OscInputsReplay)
{
    Corpus_Replay(std::filesystem::path(TAVIK_SOURCE_DIR) / "fuzz/corpus/runtime_osc", runtime_engine_fuzz::RunOsc);
}

TEST(RuntimeEngineCorpus, MidiInputsReplay)
{
    Corpus_Replay(std::filesystem::path(TAVIK_SOURCE_DIR) / "fuzz/corpus/runtime_midi", runtime_engine_fuzz::RunMidi);
}
