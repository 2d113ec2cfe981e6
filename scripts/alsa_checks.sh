#!/usr/bin/env bash
# The ALSA checks (tests/alsa/run_checks.sh) in one boot of the ALSA guest
# (scripts/alsa_vm.sh), against the programs already built in BUILD_DIR
# (tavik-daemon, tvpeer, alsa_probe and runtime_alsa_check; nothing is
# built here).
#
#   scripts/alsa_checks.sh BUILD_DIR
#
# ALSA_CHECKS_SOAK, ALSA_LATENCY_NOTES, ALSA_PORTS_WITHIN and
# ALSA_CHECKS_VERBOSE are passed on to the checks (see run_checks.sh);
# ALSA_CHECKS_TIMEOUT bounds the whole guest run (900 s).
#
# Prints one line per check and "N passed, N failed"; exits 0 when all
# passed, 1 when any failed or the guest broke down, and 77 when qemu cannot
# start on this machine (CI skips the checks then, with one line).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
[ $# -eq 1 ] || { echo "usage: alsa_checks.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The guest starts with a clean environment: the checks' own settings go along.
settings=()
for v in ALSA_CHECKS_VERBOSE ALSA_CHECKS_SOAK ALSA_LATENCY_NOTES ALSA_PORTS_WITHIN; do
  [ -n "${!v:-}" ] && settings+=("$v=${!v}")
done
set +e
bash "$here/alsa_vm.sh" --timeout "${ALSA_CHECKS_TIMEOUT:-900}" -- \
  env "${settings[@]}" bash "$root/tests/alsa/run_checks.sh" "$build" >"$log" 2>&1
rc=$?
set -e
if [ "$rc" -eq 77 ]; then
  echo "ALSA checks skipped: $(grep '^alsa-vm: qemu cannot start' "$log" | tail -n 1 | sed 's/^alsa-vm: //')"
  exit 77
fi
# The checks' own lines; the guest's console only when something broke.
grep -E '^(PASS|FAIL|run_checks:) |^[0-9]+ passed, [0-9]+ failed$' "$log" || true
if [ "$rc" -ne 0 ]; then
  grep -qE '^[0-9]+ passed, [0-9]+ failed$' "$log" || { echo "== guest console"; tail -n 60 "$log"; }
  exit 1
fi
