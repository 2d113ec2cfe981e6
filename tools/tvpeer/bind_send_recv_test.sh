#!/bin/sh
# In a network namespace of its own: "tvpeer hub --daemon-ports
# --memory-cable", a device that binds "Daemon Output 0" and prints what it
# receives, and a device that binds "Daemon Input 0" and sends a Note On. The
# cable joins Input 0 to Output 0, so the note comes back to the first device.
tool=$1
unshare -n true 2>/dev/null || exit 77
exec unshare -n sh -c '
ip link set lo up || exit 77
dir=$(mktemp -d)
"$0" hub --daemon-ports --memory-cable >"$dir/hub" 2>&1 & hub=$!
sleep 1
"$0" device --name Rec --bind "Daemon Output 0" --recv >"$dir/rec" 2>&1 & rec=$!
sleep 2
"$0" device --name Pad --bind "Daemon Input 0" --send 90,3C,64 >"$dir/pad" 2>&1 & pad=$!
sleep 3
kill $pad $rec; wait $pad $rec
kill $hub; wait $hub
status=0
grep -q "^/midi/in ,ii [0-9]* 2$" "$dir/pad" || { echo "the sender was not answered" >&2; status=1; }
grep -q "^/midi/out ,ii [0-9]* 2$" "$dir/rec" || { echo "the receiver was not answered" >&2; status=1; }
grep -q "^data 90 3C 64$" "$dir/rec" || { echo "the note did not come back" >&2; status=1; }
for f in hub pad rec; do echo "== $f"; cat "$dir/$f"; done
rm -r "$dir"
exit $status
' "$tool"
