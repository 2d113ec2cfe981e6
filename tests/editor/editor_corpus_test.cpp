// Replays the saved fuzzing corpora of the editor's paste and open paths and
// of save -> open -> save.
#include "fuzz/corpus_replay.h"
#include "fuzz/editor_fuzz_harness.h"
#include "fuzz/project_roundtrip_fuzz_harness.h"

TEST(EditorCorpus, EverySavedPasteRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/editor_paste", editor_fuzz::RunPaste);
}

TEST(EditorCorpus, EverySavedFileRunsClean)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/editor_open", editor_fuzz::RunOpen);
}

TEST(EditorCorpus, EverySavedProjectSavesTheSameBytesAfterAReload)
{
    Corpus_Replay(TAVIK_SOURCE_DIR "/fuzz/corpus/project_roundtrip", project_roundtrip_fuzz::Run);
}
