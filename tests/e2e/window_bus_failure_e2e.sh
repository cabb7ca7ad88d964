#!/bin/bash
# A transfer whose bus fails on the real program under Xvfb: the driver's
# four error boxes, each dismissed with Return, then the program ends with
# exit code 1, the existing target file as it was and no stray file.
# Usage: window_bus_failure_e2e.sh PROGRAM SIMULATOR_DIR
set -u
. "$(dirname "$0")/x_session.sh"
program=$1 simulator=$2
require_x_tools
start_x_session

mkdir "$SCRATCH/out"
printf 'previous' >"$SCRATCH/out/wave.txt"
export GPIBSIM_LOG="$SCRATCH/sim.log" GPIBSIM_FAIL_READ=100
start_app env LD_LIBRARY_PATH="$simulator" LC_ALL=C "$program"

main=$(wait_for_window "Acquisition du Nicolet 2081") || fail "the window did not show"
focus_window "$main"
xdotool key alt+t
dialog=$(wait_for_window "Save As" "$main") || fail "the save dialog did not show"
answer_save_dialog "$dialog" "$SCRATCH/out/wave.txt"

seen="$main $dialog"
for box in 1 2 3 4; do
  id=$(wait_for_window "Erreur" "$seen") || fail "error box $box did not show"
  seen="$seen $id"
  focus_window "$id"
  xdotool key Return
  if [ "$box" -lt 4 ]; then wait_until_gone "$id" || fail "error box $box stayed open"; fi
done

wait_for_exit 10 || fail "the program did not end after the fourth box"
[ "$APP_CODE" -eq 1 ] || fail "exit code $APP_CODE, expected 1"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
[ "$(tail -n2 "$SCRATCH/sim.log" | tr '\n' ' ')" = "ibonl 1 0 unload " ] ||
  fail "the instrument was not released: $(tail -n2 "$SCRATCH/sim.log")"
echo "PASS: bus failure, four boxes, exit code 1"
