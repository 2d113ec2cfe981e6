// How big the long tests run. By default the long property tests run a fixed,
// smaller number of cases and the harness replays of the saved fuzzing corpora
// take an even sample (CI replays every saved input through the fuzz targets
// themselves); TAVIK_FULL_TESTS=1 runs them all at full size.
#pragma once

#include <cstdlib>
#include <cstring>

inline bool Test_FullSize()
{
    const char* v = std::getenv("TAVIK_FULL_TESTS");
    return v && *v && std::strcmp(v, "0") != 0;
}

// `quick` cases by default, `full` with TAVIK_FULL_TESTS=1.
inline int Test_Size(int quick, int full) { return Test_FullSize() ? full : quick; }
