// Replays the saved fuzzing corpus of the window-tree XML reader.
#include "fuzz/corpus_replay.h"
#include "fuzz/window_xml_fuzz_harness.h"

TEST(WindowXmlCorpus, EverySavedInputRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/window_xml", window_xml_fuzz::Run);
}
