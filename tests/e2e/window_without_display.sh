#!/bin/bash
# Started where there is no display, the window program says so in one
# clear message and fails, instead of Qt's abort.
# Usage: window_without_display.sh PROGRAM
set -u
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit code $code, expected 1; said: $err" >&2; exit 1; }
case "$err" in
  "nicolet2081: no display to open the window on"*nicolet2081-cli*) ;;
  *) echo "FAIL: unexpected message: $err" >&2; exit 1 ;;
esac
echo "PASS: no display, one clear message, exit code 1"
