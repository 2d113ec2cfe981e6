#!/usr/bin/env bash
# The ALSA checks: Tavik Daemon's MIDI ports on a real sequencer, checked
# with libasound's own tools (aconnect, aseqdump, amidi) and the checks'
# client alsa_probe, and the editor's runtime on ALSA (runtime_alsa_check).
# Runs where /dev/snd/seq exists, snd-virmidi loaded (the
# guest of scripts/alsa_vm.sh); scripts/alsa_checks.sh boots it.
#
#   run_checks.sh BUILD_DIR
#
# Prints one line per check ("PASS name" or "FAIL name: why"), then
# "N passed, N failed"; exits 1 when any failed. Settings:
#   ALSA_PORTS_WITHIN=S    the daemon's ports must be listed S s after its start (12)
#   ALSA_LATENCY_NOTES=N   notes of the round-trip measure (500)
#   ALSA_CHECKS_SOAK=S     adds the soak, S seconds long (off by default)
#   ALSA_CHECKS_VERBOSE=1  prints the programs' output too
set -uo pipefail
build=$(cd "${1:?usage: run_checks.sh BUILD_DIR}" && pwd)
daemon=$build/apps/tavik-daemon
tvpeer=$build/tools/tvpeer/tvpeer
probe=$build/tests/alsa/alsa_probe
runtime=$build/tests/alsa/runtime_alsa_check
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
# The arrival time of every Note On in a "data .. at T" file, one a line (the
# daemon forwards the notes that wait together in one message); with a second
# word, of its "WORD .. at T" lines instead.
arrivals() {
  awk -v word="${2:-data}" '$1 == word && $(NF - 1) == "at" { for (i = 2; i < NF - 1; i++) if ($i == "90") print $NF }' "$1"
}
# "T A" lines: the i-th "$1 T" of file $2 and the i-th note's arrival A in
# file $3 (of its "$4" lines, data by default; the guest has no /dev/fd for
# a process substitution).
pair_times() {
  sed -n "s/^$1 \([0-9]*\)$/\1/p" "$2" >"$work/pair.sent"
  arrivals "$3" "${4:-data}" >"$work/pair.came"
  paste -d ' ' "$work/pair.sent" "$work/pair.came"
}
# p50 and p99 in µs of the round trips: the i-th "sent T" of file $1 against
# the i-th note's arrival in file $2.
round_trips() {
  pair_times sent "$1" "$2" |
    awk 'NF == 2 { print $2 - $1 }' | sort -n |
    awk '{ v[NR] = $1 } END {
      if (!NR) exit
      p99 = int(NR * 0.99) + 1; if (p99 > NR) p99 = NR
      printf "p50 %.1f us, p99 %.1f us (%d notes)", v[int(NR * 0.5) + 1], v[p99], NR }'
}
# Notes sent every MS ms from a device into "Daemon Input 0", looped back by
# ALSA into "Daemon Output 0" and received by a second device, for N notes:
# loop_notes N MS. The sender's output is $work/there, the receiver's $work/back.
loop_notes() {
  aconnect "$in0" "$out0"
  start back "$tvpeer" device --name Back --bind "Daemon Output 0" --recv --stamp
  until_true 'grep -q ",ii [0-9-]* 2" "$work/back"' 30
  start there "$tvpeer" device --name There --bind "Daemon Input 0" --send 90,3C,64 --repeat "$1" --interval "$2"
  until_true '[ "$(grep -c "^sent" "$work/there")" -ge '"$1"' ] && [ "$(arrivals "$work/back" | wc -l)" -ge '"$1"' ]' \
    $(($1 * $2 / 1000 + 60))
  sleep 0.5
  stop there; stop back
  aconnect -d "$in0" "$out0"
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

for f in "$daemon" "$tvpeer" "$probe" "$runtime"; do
  [ -x "$f" ] || { echo "run_checks: $f is missing (build tavik-daemon, tvpeer, alsa_probe and runtime_alsa_check)"; exit 1; }
done
[ -e /dev/snd/seq ] || { echo "run_checks: no ALSA sequencer (/dev/snd/seq)"; exit 1; }

# 0. The daemon's ports exist within a few seconds of its start (the guest's
# CPU is emulated, so the bound is generous; 15 s once found none).
PORTS_WITHIN=${ALSA_PORTS_WITHIN:-12}
started=$(date +%s%N)
start daemon "$daemon" --headless
until_true '[ "$(aconnect -i | grep -c "Daemon Input")" -ge 8 ] && [ "$(aconnect -o | grep -c "Daemon Output")" -ge 8 ]' 60
took=$((($(date +%s%N) - started) / 1000000))
if [ "$took" -le $((PORTS_WITHIN * 1000)) ]; then
  pass "ports listed by aconnect ${took} ms after the daemon started (bound ${PORTS_WITHIN} s)"
else
  fail "ports listed by aconnect within ${PORTS_WITHIN} s of the start" "took ${took} ms"
fi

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
stop pad; stop seqdump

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

# Timed events from the local peer (a device named as this computer: its
# record times are on the daemon's own clock). Five records due 100 ms after
# they were sent: the daemon queues each for its time, within a millisecond
# (the time each event left the daemon's queue for, read from the event
# itself). When the sequencer delivers them (each stamped as it does) is the
# guest's own timer, which on an emulated CPU whose host is busy fires late
# and stamps up to a few ticks behind: that is printed, and bounded only
# loosely (none 10 ms early, the median under 50 ms late), which still tells
# a record sent at once or long after. One record due 2 s ahead leaves at once.
median_of() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
for ahead in 100 2000; do
  copies=$([ "$ahead" -le 1000 ] && echo 5 || echo 1)
  start timed "$probe" recv "$in0" 15 --count "$copies" $([ "$ahead" -le 1000 ] && echo --queued)
  until_true 'grep -q ready "$work/timed"' 10
  start pad "$tvpeer" device --name "$(hostname)" --bind "Daemon Input 0" --send 90,3C,64 --ahead "$ahead" \
    --repeat "$copies" --interval 300
  until_true '[ "$(grep -c "^data" "$work/timed")" -ge '"$copies"' ]' 20
  stop pad; stop timed
  lateness=$(pair_times due "$work/pad" "$work/timed" |
    awk -v ahead="$ahead" 'NF == 2 { print $2 - $1 + (ahead > 1000 ? ahead * 1000 : 0) }' | sort -n)
  n=$(grep -c . <<<"$lateness")
  median=$(median_of <<<"$lateness")
  if [ "$n" -lt "$copies" ]; then
    fail "timed $ahead ms ahead" "$n of $copies records arrived"
  elif [ "$ahead" -le 1000 ]; then
    queued=$(pair_times due "$work/pad" "$work/timed" queued | awk 'NF == 2 { print $2 - $1 }' | sort -n)
    queued_median=$(median_of <<<"$queued")
    if [ "$(grep -c . <<<"$queued")" -lt "$copies" ]; then
      fail "timed: records $ahead ms ahead are queued for their time" "$(grep -c . <<<"$queued") of $copies left a queue"
    elif [ "$queued_median" -gt -1000 ] && [ "$queued_median" -lt 1000 ]; then
      pass "timed: records $ahead ms ahead are queued for their time (median $queued_median us from it, all: $(echo $queued))"
    else
      fail "timed: records $ahead ms ahead are queued for their time" \
        "median $queued_median us from it (all: $(echo $queued))"
    fi
    earliest=$(head -n 1 <<<"$lateness")
    if [ "$earliest" -gt -10000 ] && [ "$median" -lt 50000 ]; then
      pass "timed: records $ahead ms ahead leave at their time by the guest's timer (median $median us after it, all: $(echo $lateness))"
    else
      fail "timed: records $ahead ms ahead leave at their time by the guest's timer" \
        "earliest $earliest us, median $median us after it (all: $(echo $lateness))"
    fi
  else
    [ "$median" -lt 250000 ] && pass "timed: a record $ahead ms ahead leaves at once ($median us after sending)" ||
      fail "timed: a record $ahead ms ahead leaves at once" "it arrived $median us after sending"
  fi
done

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

# 6. Another program's ports appear in the daemon's lists and in what a
# peer is told of them, and go again.
start lister "$tvpeer" device --name Lister --lists
until_true 'grep -q "^/midi/in ," "$work/lister"' 20
start guest "$probe" client Guest 8
if until_true 'grep -q "port \"Guest Guest Out\" added" "$work/daemon" && grep -q "port \"Guest Guest In\" added" "$work/daemon"' 20; then
  pass "other programs: a new client's ports reach the daemon's lists"
else
  fail "other programs: a new client's ports reach the daemon's lists" "$(grep Guest "$work/daemon" | tr '\n' '|')"
fi
if until_true 'grep -q "^/midi/in ,.* Guest Guest Out" "$work/lister" && grep -q "^/midi/out ,.* Guest Guest In" "$work/lister"' 20; then
  pass "other programs: a new client's ports reach a peer's port lists"
else
  fail "other programs: a new client's ports reach a peer's port lists" "$(tail -n 2 "$work/lister" | tr '\n' '|')"
fi
wait "$pid_guest" 2>/dev/null
cp "$work/lister" "$work/lister.before"
if until_true 'grep -q "port \"Guest Guest Out\" removed" "$work/daemon"' 20; then
  pass "other programs: a closed client's ports leave the daemon's lists"
else
  fail "other programs: a closed client's ports leave the daemon's lists" "$(grep Guest "$work/daemon" | tail -n 2 | tr '\n' '|')"
fi
# Answers came after the client closed, and the latest of each direction
# names it no more.
gone_from_lists() {
  local fresh
  fresh=$(tail -n +"$(($(wc -l <"$work/lister.before") + 1))" "$work/lister")
  grep -q "^/midi/in ," <<<"$fresh" && grep -q "^/midi/out ," <<<"$fresh" &&
    ! grep "^/midi/in ," "$work/lister" | tail -n 1 | grep -q Guest &&
    ! grep "^/midi/out ," "$work/lister" | tail -n 1 | grep -q Guest
}
if until_true gone_from_lists 30; then
  pass "other programs: a closed client's ports leave a peer's port lists"
else
  fail "other programs: a closed client's ports leave a peer's port lists" "$(tail -n 2 "$work/lister" | tr '\n' '|')"
fi
stop lister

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

# 7b. The daemon's own sends refused: a client subscribed to "Daemon Input 0"
# that never reads fills up, and a device floods the port with 100,000 notes.
# The daemon drops, counts and logs one line (not one per event), and a note
# after the reader went still arrives.
start stall "$probe" stall "$in0" 60
until_true 'grep -q ready "$work/stall"' 10
start pad "$tvpeer" device --name Pad --bind "Daemon Input 0" --send 90,3C,64 --repeat 100000
until_true 'grep -q "pool is full" "$work/daemon"' 30
sleep 2
lines=$(grep -c "pool is full" "$work/daemon")
stop pad; stop stall
start after "$probe" recv "$in0" 30 --count 1
until_true 'grep -q ready "$work/after"' 10
start pad "$tvpeer" device --name Pad2 --bind "Daemon Input 0" --send 80,3C,00
until_true 'grep -q "^data 80 3C 00" "$work/after"' 30
if [ "$lines" -eq 1 ] && grep -q "^data 80 3C 00" "$work/after" && kill -0 "$pid_daemon" 2>/dev/null; then
  pass "flood into a reader that never reads: the daemon drops, logs one line and recovers ($(grep "pool is full" "$work/daemon" | head -n 1))"
else
  fail "flood into a reader that never reads" "$lines log lines; after it: $(tail -n 1 "$work/after"); daemon alive: $(kill -0 "$pid_daemon" 2>/dev/null && echo yes || echo no)"
fi
stop pad; stop after

# 9. A note's round trip through the daemon with ALSA in the path (device ->
# "Daemon Input 0" -> an ALSA subscription -> "Daemon Output 0" -> device),
# against a bare ALSA loop in the same run.
notes=${ALSA_LATENCY_NOTES:-500}
loop_notes "$notes" 5
came=$(arrivals "$work/back" | wc -l)
bare=$("$probe" loop 2000 2>&1)
if [ "$came" -eq "$notes" ]; then
  pass "latency: through the daemon and an ALSA loop $(round_trips "$work/there" "$work/back"); ${bare:-bare ALSA loop failed}"
else
  fail "latency: every note comes back" "$came of $notes"
fi

# 10. The soak, only when asked (ALSA_CHECKS_SOAK=SECONDS): notes both ways
# every 2 ms while another program's client comes and goes every second;
# every note comes back and the daemon's memory stays flat.
if [ -n "${ALSA_CHECKS_SOAK:-}" ]; then
  soak_notes=$((ALSA_CHECKS_SOAK * 500))
  ( end=$((SECONDS + ALSA_CHECKS_SOAK)); while [ $SECONDS -lt $end ]; do "$probe" client Churn 0.5 >/dev/null; sleep 0.5; done ) &
  churn=$!
  rss_start=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid_daemon/status")
  loop_notes "$soak_notes" 2
  wait "$churn"
  rss_end=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid_daemon/status" 2>/dev/null)
  came=$(arrivals "$work/back" | wc -l)
  if [ "$came" -eq "$soak_notes" ] && [ -n "$rss_end" ] && [ "$rss_end" -le $((rss_start + rss_start / 5 + 2048)) ]; then
    pass "soak ${ALSA_CHECKS_SOAK} s: $came notes back, $(round_trips "$work/there" "$work/back"), RSS ${rss_start} -> ${rss_end} kB"
  else
    fail "soak ${ALSA_CHECKS_SOAK} s" "$came of $soak_notes notes back; RSS ${rss_start} -> ${rss_end:-gone} kB"
  fi
fi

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

# 11. The editor's runtime on ALSA (runtime_alsa_check: the client
# "VondEditor" on the ALSA backend, as the editor starts it): a script's
# noteout to a target whose output is aseqdump's port reaches aseqdump.
start rtdump aseqdump
until_true 'grep -q "Waiting for data" "$work/rtdump"' 10
ALSA_RUNTIME_DEST=aseqdump "$runtime" --gtest_filter='*ScriptNoteout*' >"$work/runtime-out" 2>&1
if until_true 'grep -q "Note on  *0, note 60, velocity 100" "$work/rtdump"' 15; then
  pass "editor runtime: a script's noteout -> ALSA -> aseqdump"
else
  fail "editor runtime: a script's noteout -> ALSA -> aseqdump" "aseqdump printed: $(tail -n 2 "$work/rtdump" | tr '\n' '|'); $(grep -E "FAILED|Failure|Expected|which is" "$work/runtime-out" | head -n 3 | tr '\n' '|')"
fi
stop rtdump

# 12. A Note On amidi writes through virmidi moves a Fader whose value is
# mapped to that note.
virmidi_name=$(aconnect -i | awk '/^client [0-9]+:/ { c = $0; sub(/^client [0-9]+: '\''/, "", c); sub(/'\''.*/, "", c) }
  /VirMIDI/ { p = $0; sub(/^ *[0-9]+ '\''/, "", p); sub(/ *'\'' *$/, "", p); print (c == p ? p : c " " p); exit }')
start rtin env ALSA_RUNTIME_SOURCE="$virmidi_name" "$runtime" --gtest_filter='*AlsaNoteMovesMappedFader'
until_true 'grep -q "^ready" "$work/rtin"' 20
amidi -p "$virmidi_card" -S "90 3C 64"
if until_true 'grep -q "^\[  PASSED  \] 1 test" "$work/rtin"' 30; then
  pass "editor runtime: amidi -> virmidi -> ALSA -> a mapped Fader ($(grep "^value" "$work/rtin"))"
else
  fail "editor runtime: amidi -> virmidi -> ALSA -> a mapped Fader" "source '$virmidi_name': $(grep -E "^value|Failure|no ALSA|nothing" "$work/rtin" | head -n 3 | tr '\n' '|')"
fi
stop rtin

if [ -n "${ALSA_CHECKS_VERBOSE:-}" ]; then
  for f in "$work"/*; do echo "== $f"; tail -n 20 "$f"; done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
