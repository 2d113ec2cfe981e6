#!/usr/bin/env bash
# scripts/setup.sh against stand-ins of dpkg-query, apt-get and id: dpkg is
# asked once for every package, and apt-get runs (update, then install of
# exactly the missing ones) only when something is missing.
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Answers like dpkg-query -W -f='${Status}\t${Package}\t${binary:Package}\n':
# $work/installed holds "status<TAB>name<TAB>arch-name" lines.
cat > "$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "$*" >> "$FAKE_LOG/dpkg-query"
shift 2
status=0
for pkg in "$@"; do
  line=$(awk -F'\t' -v p="$pkg" '$2 == p || $3 == p' "$FAKE_LOG/installed")
  if [ -n "$line" ]; then echo "$line"; else echo "dpkg-query: no packages found matching $pkg" >&2; status=1; fi
done
exit $status
EOF
cat > "$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$*" >> "$FAKE_LOG/apt-get"
EOF
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
chmod +x "$work/bin/"*
export FAKE_LOG=$work PATH="$work/bin:$PATH"

fail() { echo "FAIL: $*" >&2; exit 1; }
run() { rm -f "$work/dpkg-query" "$work/apt-get"; bash "$setup" "$@" > "$work/out"; }
calls() { if [ -f "$work/$1" ]; then wc -l < "$work/$1"; else echo 0; fi; }

printf '%s\n' "# comment" cmake "ninja-build  # trailing" "" libgl-dev clang xvfb > "$work/list"
printf 'install ok installed\t%s\t%s\n' cmake cmake ninja-build ninja-build libgl-dev libgl-dev:amd64 \
  clang clang xvfb xvfb > "$work/installed"

# Everything there: one query, no apt-get.
run "$work/list"
[ "$(calls dpkg-query)" -eq 1 ] || fail "dpkg-query ran $(calls dpkg-query) times"
grep -q -- "cmake ninja-build libgl-dev clang xvfb\$" "$work/dpkg-query" || fail "asked: $(cat "$work/dpkg-query")"
[ "$(calls apt-get)" -eq 0 ] || fail "apt-get ran with nothing missing"

# Two lists naming one package twice, one package unknown to dpkg and one removed but configured.
printf 'install ok installed\t%s\t%s\n' cmake cmake ninja-build ninja-build clang clang > "$work/installed"
printf 'deinstall ok config-files\txvfb\txvfb\n' >> "$work/installed"
printf '%s\n' libgl-dev > "$work/list2"
run "$work/list" "$work/list2"
[ "$(calls dpkg-query)" -eq 1 ] || fail "dpkg-query ran $(calls dpkg-query) times"
[ "$(calls apt-get)" -eq 2 ] || fail "apt-get: $(cat "$work/apt-get")"
[ "$(sed -n 1p "$work/apt-get")" = "update -q" ] || fail "no update first: $(cat "$work/apt-get")"
sed -n 2p "$work/apt-get" | grep -q -- "--no-install-recommends libgl-dev xvfb\$" ||
  fail "installed: $(sed -n 2p "$work/apt-get")"
grep -q "Installing: libgl-dev xvfb" "$work/out" || fail "said: $(cat "$work/out")"
echo "setup.sh: ok"
