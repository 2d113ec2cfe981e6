// Replays the saved inputs of a fuzzing corpus folder through a target; the
// tests do this on every run so that inputs the fuzzer once found stay fixed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base.h"
#include "tests/support/test_size.h"

inline void Corpus_Replay(const std::filesystem::path& folder, void (*run)(const u8* data, size_t size))
{
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    ASSERT_GT(inputs.size(), 0u);
    // An even sample of the sorted inputs unless the full size is asked for:
    // the fuzz targets replay every input of the corpus in CI.
    std::sort(inputs.begin(), inputs.end());
    size_t count = std::min(inputs.size(), size_t(Test_Size(48, 1 << 30)));
    for (size_t k = 0; k < count; k++) {
        const std::filesystem::path& input = inputs[k * inputs.size() / count];
        std::ifstream in(input, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(input.filename().string());
        run(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    }
}
