// Every saved input of the text-layout fuzzer runs clean.
#include "fuzz/corpus_replay.h"
#include "fuzz/text_layout_fuzz_harness.h"

TEST(TextLayoutCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/text_layout", text_layout_fuzz::Run);
}
