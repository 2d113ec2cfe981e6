// Random operation sequences against the reference model (the fuzz harness
// run on seeded random bytes), and the saved fuzz corpus replayed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz/corpus_replay.h"
#include "fuzz/text_edit_fuzz_harness.h"

TEST(TextModelProperty, RandomSequencesAgreeWithTheReference)
{
    std::mt19937 random(20261214);
    for (int run = 0; run < 300; run++) {
        std::vector<u8> bytes(64 + random() % 900);
        for (u8& b : bytes) b = u8(random());
        SCOPED_TRACE(run);
        text_edit_fuzz::Run(bytes.data(), bytes.size());
    }
}

TEST(TextModelProperty, SavedFuzzInputsRunClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/text_edit", text_edit_fuzz::Run);
}
