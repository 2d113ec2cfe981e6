// Replays the saved fuzzing corpora of PNG decoding, skin archives and
// resource names.
#include "fuzz/corpus_replay.h"
#include "fuzz/png_decode_fuzz_harness.h"
#include "fuzz/resource_name_fuzz_harness.h"
#include "fuzz/skin_archive_fuzz_harness.h"

TEST(ResourceCorpus, PngDecodeInputsRunClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/png_decode", png_fuzz::Run);
}

TEST(ResourceCorpus, SkinArchiveInputsRunClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/skin_archive", skin_fuzz::Run);
}

TEST(ResourceCorpus, ResourceNameInputsOpenNothingOutsideTheRoots)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/resource_name", name_fuzz::Run);
}
