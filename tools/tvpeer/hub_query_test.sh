#!/bin/sh
# Runs "tvpeer hub" and "tvpeer query 127.0.0.1" in a network namespace of
# their own and checks the answer: "/hostname ,siii <host name> 0 0 -1".
tool=$1
unshare -n true 2>/dev/null || exit 77
exec unshare -n sh -c '
ip link set lo up || exit 77
"$0" hub & hub=$!
sleep 1
answer=$("$0" query 127.0.0.1)
kill $hub; wait $hub
expected="/hostname ,siii $(hostname) 0 0 -1"
echo "$answer"
[ "$answer" = "$expected" ] || { echo "expected: $expected" >&2; exit 1; }
' "$tool"
