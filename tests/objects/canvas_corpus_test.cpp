// The saved inputs of the canvas path fuzz target, replayed on every run.
#include "fuzz/canvas_path_fuzz_harness.h"
#include "fuzz/corpus_replay.h"

TEST(CanvasCorpusTest, PathCommandsReplay)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/canvas_path", canvas_path_fuzz::Run);
}
