#!/bin/sh
# Runs a test program in a network namespace of its own with only loopback
# up: the fixed ports the programs bind (the editor's OSC port, the device
# link's 8001) are then its alone, and CTest can run such programs side by
# side. X is still reached through the server's socket file.
exec unshare -n sh -c 'ip link set lo up || { echo "own_network.sh: loopback could not be brought up" >&2; exit 1; }
exec "$0" "$@"' "$@"
