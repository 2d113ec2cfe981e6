#!/usr/bin/env bash
# Runs one command where the ALSA sequencer exists: containers have no
# /dev/snd/seq, so a qemu guest (software CPU; KVM is not needed) boots
# Debian's kernel, loads snd-seq, snd-seq-dummy, snd-hrtimer and snd-virmidi (four virtual
# raw MIDI ports), mounts this machine's root read-only over 9p and runs the
# command chrooted into it. Writable there: tmpfs at /run and /tmp (the
# folders under /tmp that the command names stay visible, read-only); HOME,
# XDG_CONFIG_HOME and TMPDIR point under /run. Build on this machine first:
# the guest only runs what is already here.
#
#   scripts/alsa_vm.sh [--timeout SECONDS] [--mem MB] [--cpus N] -- COMMAND [ARG...]
#
# Prints the guest's console (the command's output among it) and exits with
# the command's status, or:
#   77  qemu cannot start here (no qemu, kernel or sound modules, or the
#       guest never came up): callers skip the ALSA checks;
#   124 the guest did not finish within the timeout;
#   125 the guest came up but the command did not run.
# The packages it needs are in scripts/packages-alsa.txt; missing ones are
# installed first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
timeout_s=600
mem=2048
cpus=2
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout_s=$2; shift 2 ;;
    --mem) mem=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: alsa_vm.sh [--timeout S] [--mem MB] [--cpus N] -- COMMAND [ARG...]" >&2
  exit 2
fi
cannot() {
  echo "alsa-vm: qemu cannot start here: $*" >&2
  exit 77
}
bash "$here/setup.sh" "$here/packages-alsa.txt" >&2 || echo "alsa-vm: installing scripts/packages-alsa.txt failed" >&2
for tool in qemu-system-x86_64 busybox cpio modprobe; do
  command -v "$tool" >/dev/null || cannot "$tool is missing"
done
kernel=$(ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
[ -n "$kernel" ] || cannot "no kernel in /boot (linux-image-amd64)"
kver=${kernel#/boot/vmlinuz-}

work=$(mktemp -d /tmp/alsa-vm.XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/initrd
mkdir -p "$root"/{bin,mods,proc,sys,dev,host}
cp "$(command -v busybox)" "$root/bin/"
for applet in sh mount insmod echo cat chroot poweroff mkdir; do ln -s busybox "$root/bin/$applet"; done
# In load order: each module after those it needs.
# snd-hrtimer: the sequencer's queues tick on it (without it they fall back to
# the 4 ms system tick, and timed events leave late).
mods="soundcore snd snd-timer snd-hrtimer snd-seq-device snd-rawmidi snd-seq snd-seq-midi-event snd-seq-dummy
      snd-seq-virmidi snd-virmidi virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev
      virtio_pci netfs fscache 9pnet 9pnet_virtio 9p"
for m in $mods; do
  file=$(modprobe -S "$kver" --show-depends "$m" 2>/dev/null | tail -n 1 | awk '{print $2}')
  { [ -n "$file" ] && [ -f "$file" ]; } || cannot "module $m of kernel $kver not found"
  cp "$file" "$root/mods/$m.ko"
done
printf '%q ' "$@" >"$root/cmd"
# The guest's /tmp is a fresh tmpfs. What the command names under /tmp (a
# clone made with mktemp, its build) is bound back from the host's /tmp: the
# top folder of the working directory and of each absolute argument.
keep=""
for p in "$PWD" "$@"; do
  case "$p" in
    /tmp/?*) rest=${p#/tmp/}; top=/tmp/${rest%%/*}
      case " $keep " in *" $top "*) ;; *) keep="$keep $top" ;; esac ;;
  esac
done
# The marker lines let this side tell a guest that never came up (77) from a
# command that did not run (125).
cat >"$root/init" <<INIT
#!/bin/sh
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
echo "alsa-vm: guest up"
for m in $(echo $mods); do insmod /mods/\$m.ko 2>/dev/null || echo "alsa-vm: insmod \$m failed"; done
# The root is read-only and nothing changes it while the guest runs: the
# guest caches what it reads (uncached, loading a program's hundred shared
# libraries and the daemon's skins took 4-15 s on the emulated CPU).
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=524288 host /host ||
  mount -t 9p -o trans=virtio,version=9p2000.L,ro host /host || echo "alsa-vm: 9p mount failed"
mount -t proc proc /host/proc; mount -t sysfs sys /host/sys; mount -t devtmpfs dev /host/dev
mkdir -p /host/dev/shm; mount -t tmpfs shm /host/dev/shm
mount -t tmpfs run /host/run
mkdir -p /hosttmp; mount -o bind /host/tmp /hosttmp; mount -t tmpfs tmp /host/tmp
for d in $keep; do if [ -d /hosttmp/\${d#/tmp/} ]; then mkdir -p /host\$d; else echo -n >/host\$d; fi; mount -o bind /hosttmp/\${d#/tmp/} /host\$d || echo "alsa-vm: \$d is not in the guest"; done
cp /cmd /host/run/.alsa-vm-cmd
chroot /host /bin/sh -c 'export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/run/home XDG_CONFIG_HOME=/run/config TMPDIR=/run/tmp; mkdir -p \$HOME \$XDG_CONFIG_HOME \$TMPDIR; ip link set lo up 2>/dev/null; cd "$PWD" 2>/dev/null; sh /run/.alsa-vm-cmd; echo "alsa-vm: exit status \$?"'
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initrd.gz"

set +e
timeout "$timeout_s" qemu-system-x86_64 -m "$mem" -smp "$cpus" -nographic -no-reboot -monitor none \
  -kernel "$kernel" -initrd "$work/initrd.gz" -append "console=ttyS0 quiet panic=-1" \
  -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
  </dev/null 2>&1 | tr -d '\r' |
  sed -u -e 's/\x1bc//g' -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' \
    -e '/SeaBIOS\|iPXE\|Press Ctrl-B\|Booting from ROM\|9p: Multiple devices/d' -e '/^[[:space:]]*$/d' |
  tee "$work/console"
rc=${PIPESTATUS[0]}
set -e
# Kernel messages may share the marker's line on the console.
grep -q 'alsa-vm: guest up' "$work/console" || grep -q '^alsa-vm: exit status [0-9]*$' "$work/console" ||
  cannot "the guest never came up (qemu status $rc)"
if [ "$rc" -eq 124 ]; then
  echo "alsa-vm: the guest did not finish within $timeout_s s" >&2
  exit 124
fi
status=$(sed -n 's/^alsa-vm: exit status \([0-9]*\)$/\1/p' "$work/console" | tail -n 1)
if [ -z "$status" ]; then
  echo "alsa-vm: the command did not run (see the console above)" >&2
  exit 125
fi
exit "$status"
