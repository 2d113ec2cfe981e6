#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (never part of the test run).
# Pass a filter such as --benchmark_filter=Xml to run some of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" "$root/scripts/packages.txt" "$root/scripts/packages-bench.txt"
build=${TAVIK_BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_BENCH=ON
cmake --build "$build" -j "$(nproc)"
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@"
done
