// Replays the saved fuzzing corpus through the reader and writer.
#include "fuzz/corpus_replay.h"
#include "fuzz/xml_fuzz_harness.h"

TEST(XmlCorpus, EverySavedInputRunsClean) { Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/xml", xml_fuzz::Run); }
