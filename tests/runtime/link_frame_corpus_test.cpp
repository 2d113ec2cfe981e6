#include "fuzz/corpus_replay.h"
#include "fuzz/link_frame_fuzz_harness.h"

// Every input the fuzzer kept runs clean (under the sanitizers).
TEST(LinkFrameCorpus, SavedInputsReplay)
{
    Corpus_Replay(std::filesystem::path(TAVIK_SOURCE_DIR) / "fuzz/corpus/link_frame", link_frame_fuzz::Run);
}
