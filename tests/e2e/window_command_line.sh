#!/bin/bash
# The window program answers --help and --version on standard output, as
# nicolet2081-cli does, without a display; a failed write is an error.
# Usage: window_command_line.sh PROGRAM
set -u
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }

out=$(run --help) || fail "--help exited $?"
case "$out" in "Usage: nicolet2081 "*nicolet2081-cli*) ;; *) fail "--help said: $out" ;; esac
out=$(run --version) || fail "--version exited $?"
[[ "$out" =~ ^nicolet2081\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $out"
for option in --help --version; do
  err=$(run "$option" 2>&1 >/dev/full)
  code=$?
  [ "$code" -eq 1 ] || fail "$option >/dev/full exited $code, expected 1"
  case "$err" in "nicolet2081: cannot write to standard output: "?*) ;; *) fail "$option >/dev/full said: $err" ;; esac
done
echo "PASS: --help and --version answered, a full output is an error"
