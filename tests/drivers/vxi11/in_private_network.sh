#!/bin/sh
# Runs a command in a network namespace of its own, its loopback up, so that
# a gateway may listen on port 111 there and nothing reaches the machine's
# own network. Exits 77 (skipped) when that cannot be had: not root, or no
# unshare or ip.
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: a network namespace of the test's own needs root"
  exit 77
fi
for tool in unshare ip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: no $tool"
    exit 77
  fi
done
exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
