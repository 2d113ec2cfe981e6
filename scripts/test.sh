#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer and runs every
# test. clang builds the tests and the libFuzzer targets from the same libraries, so
# one build also replays every saved fuzzing corpus through its target
# (TAVIK_COMPILER=gcc builds with GCC, without the fuzz targets).
# TAVIK_FULL_TESTS=1 runs the long property tests and the harness replays at full size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" "$root/scripts/packages.txt"
build=${TAVIK_TEST_BUILD:-$root/build/test}
jobs=${TAVIK_JOBS:-$(nproc)}
if [ "${TAVIK_COMPILER:-clang}" = gcc ]; then
  compilers=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DTAVIK_FUZZ=OFF)
else
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVIK_FUZZ=ON)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIK_SANITIZE=ON -DTAVIK_TESTS=ON "${compilers[@]}"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
# Mesa's driver threads leave dynamic-TLS records the leak checker cannot walk
# ("Tracer caught signal 11" after a passing GL test); their blocks are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
