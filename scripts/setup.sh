#!/usr/bin/env bash
# Installs the Debian packages listed in the given files when any is missing.
# apt-get update runs only when something has to be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=("$here/packages.txt")
wanted=()
declare -A listed=()
for list in "${lists[@]}"; do
  while read -r pkg; do
    pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
    [ -n "$pkg" ] && [ -z "${listed[$pkg]:-}" ] || continue
    listed[$pkg]=1
    wanted+=("$pkg")
  done < "$list"
done
[ ${#wanted[@]} -gt 0 ] || exit 0
# One query for every package: a package dpkg does not know is left out of its
# answer (and makes it exit 1), so it counts as missing. Multi-arch packages
# answer with and without their architecture.
declare -A installed=()
while IFS=$'\t' read -r status name archName; do
  [ "$status" = "install ok installed" ] || continue
  [ -z "$name" ] || installed[$name]=1
  [ -z "$archName" ] || installed[$archName]=1
done < <(dpkg-query -W -f='${Status}\t${Package}\t${binary:Package}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
