// Replays the saved fuzzing corpus of the preferences file.
#include "fuzz/corpus_replay.h"
#include "fuzz/prefs_fuzz_harness.h"

TEST(PrefsCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/prefs_file", prefs_fuzz::Run);
    HostDisplay_ClearHeadless();
}
