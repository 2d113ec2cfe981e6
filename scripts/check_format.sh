#!/usr/bin/env bash
# Fails when a C or C++ source of the project is not formatted by .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files -z -- '*.c' '*.h' '*.cpp' '*.hpp' ':!:fuzz/corpus/**' | xargs -0 clang-format --dry-run -Werror
echo "format: every source matches .clang-format"
