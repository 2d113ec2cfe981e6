#!/usr/bin/env bash
# The comparison of scripts/check_reach.sh, apart so that it can be checked on
# small lists: prints what fails and exits 1, or says all is well.
#
#   reach_compare.sh DEFINED HELD ALLOWED
#
# DEFINED: mangled global functions of the libraries; HELD: mangled symbols of
# the programs; ALLOWED: "entry # reason" lines. An entry is a function name as
# c++filt -p prints it (every overload of it is absent) or a whole signature as
# c++filt prints it (that overload is absent). A signature counts as reached
# when any of its symbols is held: a constructor's complete and base variants
# print alike.
set -euo pipefail
defined=$1
held=$2
allowed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

LC_ALL=C comm -12 <(LC_ALL=C sort -u "$defined") <(LC_ALL=C sort -u "$held") | c++filt | LC_ALL=C sort -u >"$work/reached"
# "name<TAB>signature" of every defined function (c++filt keeps one line a line).
paste <(c++filt -p <"$defined") <(c++filt <"$defined") | LC_ALL=C sort -u >"$work/defined"

LC_ALL=C awk -F'\t' -v allowed="$allowed" '
  FILENAME == ARGV[1] { reached[$0] = 1; next }
  {
    if ($2 in reached) { reachedName[$1] = $2; next }
    absentName[$1] = absentName[$1] "; " $2
    absentSignature[$2] = $1
  }
  END {
    status = 0
    count = 0
    while ((getline entry < allowed) > 0) {
      line++
      if (entry ~ /^[[:space:]]*(#|$)/) continue
      name = entry
      sub(/[[:space:]]*#.*$/, "", name)
      sub(/^[[:space:]]+/, "", name)
      reason = entry
      if (!sub(/^[^#]*#/, "", reason) || reason !~ /[^[:space:]]/) {
        printf "reach_allowed.txt:%d: '\''%s'\'' gives no reason\n", line, name
        status = 1
      }
      listed[name] = line
      count++
    }
    for (name in listed) {
      if (name in absentSignature) continue
      if (!(name in absentName)) {
        printf "reach_allowed.txt:%d: '\''%s'\'' is not an absent function of the libraries any more; remove its entry\n", listed[name], name
        status = 1
      } else if (name in reachedName) {
        printf "reach_allowed.txt:%d: '\''%s'\'' is reached as %s; list the absent overloads by their signatures instead: %s\n", listed[name], name, reachedName[name], substr(absentName[name], 3)
        status = 1
      }
    }
    for (signature in absentSignature) {
      name = absentSignature[signature]
      if (signature in listed || name in listed) continue
      if (name in reachedName) {
        printf "unreachable: %s (an overload of %s that neither program reaches; wire it, remove it, or list this signature with its reason in scripts/reach_allowed.txt)\n", signature, name
      } else if (!(name in told)) {
        told[name] = 1
        printf "unreachable: %s (reached by neither program; wire it, remove it, or list it with its reason in scripts/reach_allowed.txt)\n", name
      }
      status = 1
    }
    if (status == 0) printf "reach: every function of the libraries is reached, or listed (%d listed)\n", count
    exit status
  }
' "$work/reached" "$work/defined" | LC_ALL=C sort
