#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (never part of the test run).
# Pass a filter such as --benchmark_filter=Tavik_Parse to run some of them; only the
# programs that have a benchmark matching it are run. TAVIK_JOBS limits the
# parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" "$root/scripts/packages.txt" "$root/scripts/packages-bench.txt"
build=${TAVIK_BENCH_BUILD:-$root/build/bench}
jobs=${TAVIK_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_BENCH=ON
cmake --build "$build" -j "$jobs"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
ran=0
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  # Asked first for what it would run: a program without a matching benchmark
  # is passed over instead of complaining that nothing matched. A refused
  # argument still stops the script with the program's message.
  if ! list=$("$exe" --benchmark_list_tests=true "$@" 2>"$errors"); then
    cat "$errors" >&2
    exit 1
  fi
  [ -n "$list" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@"
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "bench: no benchmark matches $*" >&2
  exit 1
fi
