// Replays the saved fuzzing corpus of the dock layout reader.
#include "fuzz/corpus_replay.h"
#include "fuzz/dock_layout_fuzz_harness.h"

TEST(DockLayoutCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/dock_layout", dock_layout_fuzz::Run);
}
