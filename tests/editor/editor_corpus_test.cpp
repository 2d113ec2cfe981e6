// Replays the saved fuzzing corpora of the editor's paste and open paths.
#include "fuzz/corpus_replay.h"
#include "fuzz/editor_fuzz_harness.h"

TEST(EditorCorpus, EverySavedPasteRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/editor_paste", editor_fuzz::RunPaste);
}

TEST(EditorCorpus, EverySavedFileRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/editor_open", editor_fuzz::RunOpen);
}
