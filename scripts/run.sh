#!/usr/bin/env bash
# Builds the programs (Release) and starts Tavik Editor (TAVIK_RUN_PROGRAM
# names another program of apps/). TAVIK_JOBS limits the parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" "$root/scripts/packages.txt"
build=${TAVIK_RUN_BUILD:-$root/build/release}
jobs=${TAVIK_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF
cmake --build "$build" -j "$jobs"
exec "$build/apps/${TAVIK_RUN_PROGRAM:-tavik-editor}" "$@"
