#!/bin/bash
# The operator's way through one transfer, on the real program under Xvfb:
# options chosen by keyboard, Alt+T, a name typed into the save dialog
# without its extension, the file written, Alt+Q, exit code 0.
# Usage: window_transfer_e2e.sh PROGRAM SIMULATOR_DIR
set -u
. "$(dirname "$0")/x_session.sh"
program=$1 simulator=$2
require_x_tools
start_x_session

mkdir "$SCRATCH/out"
export GPIBSIM_LOG="$SCRATCH/sim.log"
start_app env LD_LIBRARY_PATH="$simulator" LC_ALL=C "$program"

main=$(wait_for_window "Acquisition du Nicolet 2081") || fail "the window did not show"
focus_window "$main"
# Raw data, two channels, semicolons.
xdotool key --delay 50 alt+b alt+d alt+p
sleep 0.25
xdotool key alt+t
dialog=$(wait_for_window "Save As" "$main") || fail "the save dialog did not show"
answer_save_dialog "$dialog" "$SCRATCH/out/wave"

wait_for_lines "$SCRATCH/out/wave.txt" $((7 + 2048)) 20 || fail "no complete export file"
focus_window "$main"
xdotool key alt+q
wait_for_exit 10 || fail "the program did not end after Alt+Q"
[ "$APP_CODE" -eq 0 ] || fail "exit code $APP_CODE after Alt+Q; stderr: $(cat "$SCRATCH/app.err")"

# The file: the header with the chosen separator, then 2048 pairs of samples.
file="$SCRATCH/out/wave.txt"
[ "$(ls "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls "$SCRATCH/out")"
[ "$(sed -n 4p "$file")" = $'V-zero;+0000\r' ] || fail "header line 4: $(sed -n 4p "$file" | od -c | head -2)"
grep -c $'^.....;.....\r$' "$file" | grep -qx 2048 || fail "data lines are not pairs of raw samples"
[ "$(tail -n1 "$SCRATCH/sim.log")" = unload ] || fail "the driver was not unloaded on close"
echo "PASS: transfer through the window, exit code 0"
