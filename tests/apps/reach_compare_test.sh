#!/usr/bin/env bash
# scripts/reach_compare.sh on a few symbols: overloads are told apart, the
# variants of one constructor count as one, and each fault is named.
set -euo pipefail
compare=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Foo(int) and the base variant of S::S() are held; Foo(), Foo(double),
# Bar(), the complete variant of S::S() and both of S::~S() are not.
printf '%s\n' _Z3Fooi _Z3Foov _Z3Food _Z3Barv _ZN1SC1Ev _ZN1SC2Ev _ZN1SD1Ev _ZN1SD2Ev >"$work/defined"
printf '%s\n' main _Z3Fooi _ZN1SC2Ev >"$work/held"

failures=0
# Expected status, a line the output must hold, then the list's lines.
expect() {
  local want=$1 line=$2 status=0
  shift 2
  printf '%s\n' "$@" >"$work/allowed"
  bash "$compare" "$work/defined" "$work/held" "$work/allowed" >"$work/out" 2>&1 || status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$line" "$work/out"; then
    printf 'FAIL with list [%s]: wanted status %s and "%s", got %s:\n' "$*" "$want" "$line" "$status"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

expect 0 "reach: every function of the libraries is reached, or listed (4 listed)" \
  "# a comment" "" "Foo() # r" "Foo(double) # r" "Bar # r" "S::~S # r"
expect 1 "reach_allowed.txt:1: 'Foo' is reached as Foo(int); list the absent overloads by their signatures instead: Foo(); Foo(double)" \
  "Foo # r" "Bar # r" "S::~S # r"
expect 1 "unreachable: Foo(double) (an overload of Foo that neither program reaches;" \
  "Foo() # r" "Bar # r" "S::~S # r"
expect 1 "unreachable: Bar (reached by neither program;" \
  "Foo() # r" "Foo(double) # r" "S::~S # r"
expect 1 "reach_allowed.txt:5: 'Foo(int)' is not an absent function of the libraries any more" \
  "Foo() # r" "Foo(double) # r" "Bar # r" "S::~S # r" "Foo(int) # r"
expect 1 "reach_allowed.txt:2: 'Foo(double)' gives no reason" \
  "Foo() # r" "Foo(double) #  " "Bar # r" "S::~S # r"
[ "$failures" -eq 0 ]
