#!/bin/bash
# Runs a Windows program under Wine on a private Xvfb: the window tests need
# a display, and each run gets its own so that nothing else can take the
# focus. The Wine prefix is made on first use.
# Usage: run_in_x.sh WINEPREFIX EMULATOR PROGRAM [ARGUMENTS...]
set -u
. "$(dirname "$0")/../e2e/x_session.sh"
prefix=$1 emulator=$2
shift 2
require_x_tools
[ -x "$emulator" ] || { echo "SKIP: no Wine at $emulator (Debian package wine64)"; exit "$SKIPPED"; }
export WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=C
mkdir -p "$(dirname "$prefix")"
# One first start makes the prefix; later runs find it ready.
# - Without a window manager Wine's windows are its own to place and map; a
#   managed window would wait two seconds for a manager at every hide.
# - These programs are 64-bit. Where qemu runs 32-bit programs through
#   binfmt_misc, Wine's 32-bit set-up alone would take minutes under it; a
#   CPU model qemu does not know makes that step fail at once.
wineserver="${emulator%wine64}wineserver64"
[ -x "$wineserver" ] || wineserver=wineserver
flock "$prefix.lock" bash -c '
  [ -f "$WINEPREFIX/.nicolet-ready" ] && exit 0
  QEMU_CPU=none-such "$0" wineboot -u >/dev/null 2>&1
  "$0" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  "$1" -w
  touch "$WINEPREFIX/.nicolet-ready"' "$emulator" "$wineserver"
start_x_session
"$emulator" "$@"
code=$?
[ "$code" -eq 0 ] || echo "run_in_x: the program ended with exit code $code" >&2
exit "$code"
