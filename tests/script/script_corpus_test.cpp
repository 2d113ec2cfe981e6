// Replays the saved fuzzing corpus through the compiler and the VM.
#include "fuzz/corpus_replay.h"
#include "fuzz/script_fuzz_harness.h"

TEST(ScriptCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/script", script_fuzz::Run);
}
