#!/bin/bash
# A transfer whose bus fails, on the real nicolet2081.exe under Wine on
# Xvfb: the driver's four error boxes, each dismissed with Return, then the
# program ends with exit code 1, the existing target file as it was and no
# stray file.
# Usage: window_win32_bus_failure_e2e.sh WINEPREFIX EMULATOR PROGRAM DRIVER_DLL [RUNTIME_DLL...]
set -u
here=$(dirname "$0")
. "$here/../e2e/x_session.sh"
. "$here/wine_session.sh"
prefix=$1 emulator=$2 program=$3 driver=$4
shift 4
require_x_tools
prepare_wine_prefix "$prefix" "$emulator"
start_x_session

mkdir "$SCRATCH/app" "$SCRATCH/out"
cp "$program" "$driver" "$@" "$SCRATCH/app/"
printf 'previous' >"$SCRATCH/out/wave.txt"
export GPIBSIM_LOG GPIBSIM_FAIL_READ=100
GPIBSIM_LOG=$(windows_path "$SCRATCH/sim.log")
start_app env LC_ALL=C "$emulator" "$SCRATCH/app/$(basename "$program")"

main=$(wait_for_window "Acquisition du Nicolet 2081" "" 30) || fail "the window did not show"
focus_window "$main"
xdotool key Escape
sleep 0.2
xdotool key alt+t
dialog=$(wait_for_window "Save As" "$main" 20) || fail "the save dialog did not show"
focus_window "$dialog"
sleep 0.2
# An existing file: chosen without a question.
xdotool type --delay 10 "$(windows_path "$SCRATCH/out/wave.txt")"
sleep 0.2
xdotool key Return
wait_until_gone "$dialog" || fail "the save dialog stayed open"

seen="$main $dialog"
for box in 1 2 3 4; do
  id=$(wait_for_window "Erreur" "$seen" 30) || fail "error box $box did not show"
  seen="$seen $id"
  focus_window "$id"
  sleep 0.2
  xdotool key Return
  if [ "$box" -lt 4 ]; then wait_until_gone "$id" || fail "error box $box stayed open"; fi
done

wait_for_exit 20 || fail "the program did not end after the fourth box"
[ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE, expected 1"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
[ "$(tail -n2 "$SCRATCH/sim.log" | tr -d '\r' | tr '\n' ' ')" = "ibonl 1 0 unload " ] ||
  fail "the instrument was not released: $(tail -n2 "$SCRATCH/sim.log")"
echo "PASS: bus failure in the native window under Wine, four boxes, exit code 1"
