// Replays every saved input of a fuzzing corpus folder through a target; the
// tests do this on every run so that inputs the fuzzer once found stay fixed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/base.h"

inline void Corpus_Replay(const std::filesystem::path& folder, void (*run)(const u8* data, size_t size))
{
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        run(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
        files++;
    }
    EXPECT_GT(files, 0);
}
