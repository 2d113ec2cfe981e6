#!/usr/bin/env bash
# How long tavik-editor lives after it is told to quit with nothing to save:
# a Release build on a private Xvfb opens a small project, and each run is
# ended either by SIGTERM or by Ctrl+Q (xdotool); the time from the signal or
# key to the process's exit is printed per run, with the median and maximum.
# Usage: scripts/quit_timing.sh [RUNS]. TAVIK_BENCH_BUILD names the build
# folder (build/bench by default); TAVIK_JOBS limits the parallel build jobs.
# The editor runs in a network namespace of its own when one can be made, so
# that its OSC port does not meet another program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=${TAVIK_BENCH_BUILD:-$root/build/bench}
jobs=${TAVIK_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target tavik-editor >/dev/null
editor=$build/apps/tavik-editor

work=$(mktemp -d /tmp/tavik-quit-XXXXXX)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number of its own, far from the ones desktops and other checks use.
for n in $(seq 170 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -nolisten tcp -screen 0 1280x800x24 -noreset 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
    export DISPLAY=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null
  xvfb=
done
[ -n "$xvfb" ] || {
  echo "quit_timing: no X display could be started" >&2
  exit 1
}
export XDG_CONFIG_HOME=$work/config GSETTINGS_BACKEND=memory TAVIK_MIDI=memory
unset WAYLAND_DISPLAY

cat >"$work/small.vdml" <<'EOF'
<VDML>
<PROJECT version="5800" width="1024" height="724"/>
<WINDOW class="VONDINTERFACE" text="Default" x="0" y="0" width="1024" height="724">
<WINDOW class="Fader" text="Fader" x="40" y="40" width="80" height="200" zoom="1"/>
<WINDOW class="Fader" text="Fader2" x="160" y="40" width="80" height="200" zoom="1"/>
</WINDOW>
</VDML>
EOF

isolate=()
if unshare -rn true 2>/dev/null; then isolate=(unshare -rn sh -c 'ip link set lo up 2>/dev/null; exec "$0" "$@"'); fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One run: starts the editor, waits for its window, ends it the given way;
# prints the milliseconds from the request to the exit.
one() {
  local how=$1 pid wid t0 t1
  "${isolate[@]}" "$editor" "$work/small.vdml" >"$work/editor.log" 2>&1 &
  pid=$!
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tavik Editor' | head -n1) || {
    echo "no window" >&2
    cat "$work/editor.log" >&2
    kill "$pid" 2>/dev/null
    return 1
  }
  # Settled: a second of rest after the window shows.
  sleep 1
  if [ "$how" = sigterm ]; then
    # unshare and the shell exec the editor: the process started is the editor.
    t0=$(now_ms)
    kill -TERM "$pid"
  else
    xdotool mousemove --window "$wid" 200 200
    t0=$(now_ms)
    xdotool key --window "$wid" --clearmodifiers ctrl+q 2>/dev/null || xdotool key ctrl+q
  fi
  wait "$pid" || true
  t1=$(now_ms)
  echo $((t1 - t0))
}

report() {
  local name=$1
  shift
  local sorted
  sorted=$(printf '%s\n' "$@" | sort -n)
  local n=$#
  local median max
  median=$(echo "$sorted" | sed -n "$(((n + 1) / 2))p")
  max=$(echo "$sorted" | tail -n1)
  echo "$name: $* ms (median $median, max $max)"
}

term=() quit=()
for _ in $(seq "$runs"); do
  term+=("$(one sigterm)")
  quit+=("$(one ctrlq)")
done
report "SIGTERM to exit" "${term[@]}"
report "Ctrl+Q to exit" "${quit[@]}"
