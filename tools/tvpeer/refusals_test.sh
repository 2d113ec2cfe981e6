#!/bin/sh
# tvpeer refuses what it cannot do: a query nobody answers ends with status 1
# and says so (in a network namespace of its own, where nothing listens); a
# device name longer than an announcement holds ends with status 2 and a
# message, before anything is sent.
tool=$1
unshare -n true 2>/dev/null || exit 77
exec unshare -n sh -c '
ip link set lo up || exit 77
fail=0
"$0" query 127.0.0.1 2>err; status=$?
[ $status = 1 ] || { echo "query with no answer: status $status" >&2; fail=1; }
grep -q "no answer" err || { echo "query with no answer: no message" >&2; fail=1; }
long=$(printf "%0256d" 0)
"$0" device --name "$long" 2>err; status=$?
[ $status = 2 ] || { echo "256-byte name: status $status" >&2; fail=1; }
grep -q "at most 255" err || { echo "256-byte name: no message" >&2; cat err >&2; fail=1; }
rm -f err
exit $fail
' "$tool"
