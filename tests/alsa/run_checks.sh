#!/usr/bin/env bash
# The ALSA checks: Tavik Daemon's MIDI ports on a real sequencer, checked
# with libasound's own tools (aconnect, aseqdump, amidi) and the checks'
# client alsa_probe. Runs where /dev/snd/seq exists, snd-virmidi loaded (the
# guest of scripts/alsa_vm.sh); scripts/alsa_checks.sh boots it.
#
#   run_checks.sh BUILD_DIR
#
# Prints one line per check ("PASS name" or "FAIL name: why"), then
# "N passed, N failed"; exits 1 when any failed.
set -uo pipefail
build=$(cd "${1:?usage: run_checks.sh BUILD_DIR}" && pwd)
daemon=$build/apps/tavik-daemon
tvpeer=$build/tools/tvpeer/tvpeer
probe=$build/tests/alsa/alsa_probe
work=$(mktemp -d "${TMPDIR:-/tmp}/alsa-checks.XXXXXX")
passed=0
failed=0
pids=()

pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
# Starts a program in the background, its output in $work/NAME.
start() {
  local name=$1; shift
  "$@" >"$work/$name" 2>&1 &
  pids+=($!)
  eval "pid_$name=$!"
}
stop() { local p; p=$(eval echo "\${pid_$1:-}"); [ -n "$p" ] && kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; }
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# Waits (up to $2 s) until the command $1 succeeds.
until_true() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    eval "$1" && return 0
    sleep 0.2
  done
  return 1
}
# "CLIENT:PORT" numbers of the port named $2 in `aconnect $1` (-i or -o);
# aconnect pads short names with spaces.
address() {
  aconnect "$1" | awk -v want="$2" '
    /^client [0-9]+:/ { c = $2; sub(":", "", c) }
    /^ +[0-9]+ '\''/ { n = $1; name = $0; sub(/^ *[0-9]+ '\''/, "", name); sub(/ *'\'' *$/, "", name)
                    if (name == want) { print c ":" n; exit } }'
}
# Comma-separated bytes of a SysEx with $1 data bytes (between F0 and F7).
sysex() { awk -v n="$1" 'BEGIN { s = "F0"; for (i = 1; i <= n; i++) s = s sprintf(",%02X", i % 128); print s ",F7" }'; }
# The bytes of a tvpeer --recv or alsa_probe recv output, one stream.
bytes_of() { sed -n 's/^data \(.*\)$/\1/p' "$1" | sed 's/ at [0-9]*$//' | tr ' ' '\n' | grep -v '^$' | paste -sd, -; }
# The bytes of $1 that came after those of its earlier copy $2.
new_bytes() {
  local all old
  all=$(bytes_of "$1"); old=$(bytes_of "$2"); all=${all#"$old"}
  echo "${all#,}"
}

for f in "$daemon" "$tvpeer" "$probe"; do
  [ -x "$f" ] || { echo "run_checks: $f is missing (build tavik-daemon, tvpeer and alsa_probe)"; exit 1; }
done
[ -e /dev/snd/seq ] || { echo "run_checks: no ALSA sequencer (/dev/snd/seq)"; exit 1; }

start daemon "$daemon" --headless
if until_true '[ "$(aconnect -o | grep -c "Daemon Output")" -ge 8 ]' 60; then :; fi
sleep 1

# 1. The 16 ports under "VondEditor", by name; "Mouse and Keyboard" is no ALSA port.
inputs=$(aconnect -i); outputs=$(aconnect -o)
why=""
for n in 0 1 2 3 4 5 6 7; do
  grep -q "'Daemon Input $n *'" <<<"$inputs" || why="$why no 'Daemon Input $n' in aconnect -i;"
  grep -q "'Daemon Output $n *'" <<<"$outputs" || why="$why no 'Daemon Output $n' in aconnect -o;"
done
in0=$(address -i "Daemon Input 0"); out0=$(address -o "Daemon Output 0")
client=$(aconnect -i | awk -v c="${in0%%:*}" '$1 == "client" && $2 == c ":" { print $3 }')
[ "$client" = "'VondEditor'" ] || why="$why the ports' client is $client;"
grep -q "Mouse and Keyboard" <<<"$(aconnect -l)" && why="$why 'Mouse and Keyboard' is an ALSA port;"
[ -z "$why" ] && pass "ports: 8 inputs and 8 outputs under VondEditor, no Mouse and Keyboard" ||
  fail "ports" "$why"
echo "$inputs" >"$work/aconnect-i"

# 2. A Note On a device sends into "Daemon Input 0" reaches aseqdump.
start seqdump aseqdump -p "$in0"
sleep 1
start pad "$tvpeer" device --name Pad --bind "Daemon Input 0" --send 90,3C,64
if until_true 'grep -q "Note on  *0, note 60, velocity 100" "$work/seqdump"' 30; then
  pass "note: device -> Daemon Input 0 -> aseqdump"
else
  fail "note: device -> Daemon Input 0 -> aseqdump" "aseqdump printed: $(tail -n 3 "$work/seqdump" | tr '\n' '|')"
fi
stop pad

# 3. A Note On amidi sends through virmidi into "Daemon Output 0" reaches the bound device.
virmidi_card=$(amidi -l | awk '/Virtual Raw MIDI/ { print $2; exit }')
virmidi_seq=$(aconnect -i | awk '/^client/ { c = $2; sub(":", "", c) } /VirMIDI/ { print c ":" $1; exit }')
aconnect "$virmidi_seq" "$out0" 2>/dev/null
start recv "$tvpeer" device --name Pad --bind "Daemon Output 0" --recv
until_true 'grep -q ",ii 1 2" "$work/recv"' 30
amidi -p "$virmidi_card" -S "90 3C 64"
if until_true 'grep -q "^data 90 3C 64" "$work/recv"' 15; then
  pass "note: amidi -> virmidi -> Daemon Output 0 -> device"
else
  fail "note: amidi -> virmidi -> Daemon Output 0 -> device" "the device printed: $(tail -n 3 "$work/recv" | tr '\n' '|')"
fi

# 4. Running status both ways: every message keeps its status byte.
cp "$work/recv" "$work/recv.before"
amidi -p "$virmidi_card" -S "90 3E 64 40 64"
if until_true '[ "$(new_bytes "$work/recv" "$work/recv.before")" = "90,3E,64,90,40,64" ]' 15; then
  pass "running status: ALSA -> device"
else
  fail "running status: ALSA -> device" "got $(bytes_of "$work/recv")"
fi
stop recv
start seqdump2 "$probe" recv "$in0" 30 --count 2
until_true 'grep -q ready "$work/seqdump2"' 10
start pad "$tvpeer" device --name Pad --bind "Daemon Input 0" --send 90,3C,64,3E,64
until_true '[ "$(grep -c ^data "$work/seqdump2")" -ge 2 ]' 30
[ "$(bytes_of "$work/seqdump2")" = "90,3C,64,90,3E,64" ] && pass "running status: device -> ALSA" ||
  fail "running status: device -> ALSA" "got $(bytes_of "$work/seqdump2")"
stop pad; stop seqdump2

# 5. SysEx of 1, 255, 256, 1024 and 4000 bytes both ways, byte for byte.
start recv "$tvpeer" device --name Pad --bind "Daemon Output 0" --recv
until_true 'grep -q ",ii 1 2" "$work/recv"' 30
for n in 1 255 256 1024 4000; do
  want=$(sysex "$n")
  # Into the daemon: alsa_probe writes the SysEx as one event.
  cp "$work/recv" "$work/recv.before"
  "$probe" send "$out0" "$want" >/dev/null
  got() { new_bytes "$work/recv" "$work/recv.before"; }
  if until_true '[ "$(got)" = "$want" ]' 20; then pass "sysex $n bytes: ALSA -> device"; else
    fail "sysex $n bytes: ALSA -> device" "got $(got | tr ',' '\n' | grep -c .) bytes"; fi
  # Out of the daemon: a device sends it, alsa_probe reads what ALSA delivers.
  start sysrecv "$probe" recv "$in0" 30
  until_true 'grep -q ready "$work/sysrecv"' 10
  start pad2 "$tvpeer" device --name Pad2 --bind "Daemon Input 0" --send "$want"
  if until_true '[ "$(bytes_of "$work/sysrecv")" = "$want" ]' 30; then pass "sysex $n bytes: device -> ALSA"; else
    fail "sysex $n bytes: device -> ALSA" "got $(bytes_of "$work/sysrecv" | tr ',' '\n' | grep -c .) bytes"; fi
  stop pad2; stop sysrecv
done
stop recv

# 6. Another program's ports appear in the daemon's lists, and go again.
start guest "$probe" client Guest 8
if until_true 'grep -q "port \"Guest Guest Out\" added" "$work/daemon" && grep -q "port \"Guest Guest In\" added" "$work/daemon"' 20; then
  pass "other programs: a new client's ports reach the daemon's lists"
else
  fail "other programs: a new client's ports reach the daemon's lists" "$(grep Guest "$work/daemon" | tr '\n' '|')"
fi
wait "$pid_guest" 2>/dev/null
if until_true 'grep -q "port \"Guest Guest Out\" removed" "$work/daemon"' 20; then
  pass "other programs: a closed client's ports leave the daemon's lists"
else
  fail "other programs: a closed client's ports leave the daemon's lists" "$(grep Guest "$work/daemon" | tail -n 2 | tr '\n' '|')"
fi

# 7. A flood of 100,000 events into "Daemon Output 0": the daemon drops what
# does not fit, keeps running, and a note after it still arrives.
start recv "$tvpeer" device --name Pad --bind "Daemon Output 0" --recv
until_true 'grep -q ",ii 1 2" "$work/recv"' 30
"$probe" flood "$out0" 100000 >"$work/flood"
sleep 2
cp "$work/recv" "$work/recv.before"
"$probe" send "$out0" 80,3C,00 >/dev/null
if kill -0 "$pid_daemon" 2>/dev/null && until_true 'bytes_of "$work/recv" | grep -q "80,3C,00$"' 30; then
  pass "flood: 100000 events ($(cat "$work/flood")), the daemon recovers"
else
  fail "flood" "$(cat "$work/flood"); daemon alive: $(kill -0 "$pid_daemon" 2>/dev/null && echo yes || echo no)"
fi
stop recv

# 8. Issue 36's hand checks: a hub with the daemon's ports lists them in
# aconnect -l, and a device's Note On into "Daemon Input 0" reaches aseqdump.
stop daemon
start hub "$tvpeer" hub --daemon-ports
until_true '[ "$(aconnect -l | grep -c "Daemon ")" -ge 16 ]' 60
why=""
for n in 0 7; do
  aconnect -l | grep -q "'Daemon Input $n *'" || why="$why no Daemon Input $n;"
  aconnect -l | grep -q "'Daemon Output $n *'" || why="$why no Daemon Output $n;"
done
[ -z "$why" ] && pass "tvpeer hub --daemon-ports: aconnect -l lists Daemon Input 0 .. Daemon Output 7" ||
  fail "tvpeer hub --daemon-ports" "$why"
start seqdump3 aseqdump -p "$(address -i "Daemon Input 0")"
sleep 1
start pad "$tvpeer" device --name Pad --bind "Daemon Input 0" --send 90,3C,64
if until_true 'grep -q "Note on" "$work/seqdump3"' 30; then pass "tvpeer device --send 90,3C,64: aseqdump prints a Note On"; else
  fail "tvpeer device --send 90,3C,64" "aseqdump printed: $(tail -n 2 "$work/seqdump3" | tr '\n' '|')"; fi
stop pad; stop seqdump3; stop hub

if [ -n "${ALSA_CHECKS_VERBOSE:-}" ]; then
  for f in "$work"/*; do echo "== $f"; tail -n 20 "$f"; done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
