// Replays the saved fuzzing corpus of the window-tree XML reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/window_xml_fuzz_harness.h"

TEST(WindowXmlCorpus, EverySavedInputRunsClean)
{
    const std::filesystem::path folder = TAVIK_SOURCE_DIR "/fuzz/corpus/window_xml";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        window_xml_fuzz::Run(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        files++;
    }
    EXPECT_GT(files, 0);
}
