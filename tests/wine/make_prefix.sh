#!/bin/sh
# Makes the Wine prefix the Windows build's tests run in, once: later runs
# find it ready. The prefix is whole before the mark file is written, so a
# run stopped half way makes it again.
# - The 64-bit tests need no 32-bit half in their prefix; where qemu runs
#   32-bit programs, a CPU model it does not know makes that half fail at
#   once instead of taking minutes.
# - The server is left running, so that the tests do not each start one.
# - Wine's processes outlive this script: none may inherit the lock, or the
#   next run would wait for them for ever.
# Usage: make_prefix.sh PREFIX WINE-LOADER
set -u
prefix=$1 wine=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.nicolet-ctest-ready" ]; then
  QEMU_CPU=none-such "$wine" wineboot >/dev/null 2>&1 9>&-
  [ -d "$prefix/drive_c/windows" ] || { echo "FAIL: wineboot made no prefix in $prefix" >&2; exit 1; }
  touch "$prefix/.nicolet-ctest-ready"
fi
wineserver -p >/dev/null 2>&1 9>&- || true
echo "Wine prefix ready: $prefix"
