#include "fuzz/corpus_replay.h"
#include "fuzz/runtime_text_fuzz_harness.h"

// Every input the fuzzer kept runs clean (under the sanitizers).
TEST(RuntimeTextCorpus, SavedInputsReplay)
{
    Corpus_Replay(std::filesystem::path(TAVIK_SOURCE_DIR) / "fuzz/corpus/runtime_text", runtime_text_fuzz::Run);
}

// The start tree itself writes and reads back, with its escaped texts.
TEST(RuntimeTextCorpus, EmptyInputRuns) { runtime_text_fuzz::Run(nullptr, 0); }
