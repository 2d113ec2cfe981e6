#include "fuzz/corpus_replay.h"
#include "fuzz/runtime_builtins_fuzz_harness.h"

// Every script input the fuzzer kept runs clean (under the sanitizers).
TEST(RuntimeBuiltinsCorpus, SavedInputsReplay)
{
    Corpus_Replay(std::filesystem::path(TAVIK_SOURCE_DIR) / "fuzz/corpus/runtime_builtins", runtime_builtins_fuzz::Run);
}

TEST(RuntimeBuiltinsCorpus, EmptyInputRuns) { runtime_builtins_fuzz::Run(nullptr, 0); }

#include "tests/runtime/builtins_fixture.h"

// The fuzzer's generated scripts are scripts: they compile (so the fuzzer
// reaches the built-ins rather than the compiler's refusals).
TEST_F(BuiltinsTest, FuzzGeneratedScriptsCompile)
{
    for (u32 seed = 0; seed < 64; seed++) {
        u8 bytes[96];
        for (u32 i = 0; i < sizeof bytes; i++) bytes[i] = u8((seed * 131 + i * 29 + (i * i) * 7) ^ (seed >> 1));
        runtime_builtins_fuzz::READER in = {bytes, bytes + sizeof bytes, false};
        std::string text = runtime_builtins_fuzz::Generate(&in);
        SCRIPT* s = Object_AddScript(rootObject, "gen()");
        ASSERT_NE(s, nullptr);
        s->source.Assign(text.c_str());
        EXPECT_EQ(Script_Compile(s), 1) << Str(&engine->vm.error) << "\n" << text;
        delete s;
    }
}
