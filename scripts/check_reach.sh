#!/usr/bin/env bash
# Fails when a function of the product libraries is reached by neither program.
#
# Builds tavik-editor and tavik-daemon without optimisation or inlining, every
# function in a section of its own, and links them dropping the sections
# nothing refers to: an external function of the libraries that is in neither
# program is referred to by nothing either program's main reaches. Such a
# function must be listed, with its reason, in scripts/reach_allowed.txt (test
# hooks, functions kept for a design with no caller yet); any other is named
# and fails the check, and so does a listed one that is no longer absent.
# Overloads are told apart: an entry names one by its signature, or with a
# plain name every overload (scripts/reach_compare.sh).
#
#   TAVIK_REACH_BUILD  build folder (default build/reach)
#   TAVIK_JOBS         parallel jobs (default: the processors this may use)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVIK_REACH_BUILD:-$root/build/reach}
jobs=${TAVIK_JOBS:-$(nproc)}
allowed=$root/scripts/reach_allowed.txt
libraries=(foundation render host windows controls script link runtime objects editor daemon apps)
programs=(apps/tavik-editor apps/tavik-daemon)

flags="-O0 -fno-inline -ffunction-sections -fdata-sections"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DTAVIK_TESTS=OFF -DTAVIK_SANITIZE=OFF \
  -DTAVIK_FUZZ=OFF -DTAVIK_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" -DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections >/dev/null
cmake --build "$build" -j "$jobs" --target tavik-editor tavik-daemon >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Global functions defined in the libraries (T: in a text section; inline and
# template code, which every user compiles again, is weak and not counted).
for lib in "${libraries[@]}"; do
  archive=$build/$lib/lib$lib.a
  [ -f "$archive" ] || { echo "reach: $archive was not built" >&2; exit 1; }
  nm --defined-only -g "$archive" 2>/dev/null | awk '$2 == "T" { print $3 }'
done | LC_ALL=C sort -u >"$work/defined"
for program in "${programs[@]}"; do
  nm --defined-only "$build/$program" | awk '{ print $3 }'
done | LC_ALL=C sort -u >"$work/held"
bash "$root/scripts/reach_compare.sh" "$work/defined" "$work/held" "$allowed"
