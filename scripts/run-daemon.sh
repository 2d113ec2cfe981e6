#!/usr/bin/env bash
# Builds the programs (Release) and starts Tavik Daemon, as run.sh does for
# the editor; its arguments are passed on (--headless runs it without a
# display).
set -euo pipefail
TAVIK_RUN_PROGRAM=tavik-daemon exec bash "$(dirname "$0")/run.sh" "$@"
