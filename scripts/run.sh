#!/usr/bin/env bash
# Builds the programs (Release) and starts Tavik Editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" "$root/scripts/packages.txt"
build=${TAVIK_RUN_BUILD:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/apps/tavik-editor" "$@"
