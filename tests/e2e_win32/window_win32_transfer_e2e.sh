#!/bin/bash
# The operator's way through one transfer, on the real nicolet2081.exe under
# Wine on Xvfb: options chosen by keyboard, Alt+T, a Windows path typed into
# the system's save dialog without its extension, the file written, Alt+Q,
# exit code 0.
# Usage: window_win32_transfer_e2e.sh WINEPREFIX EMULATOR PROGRAM DRIVER_DLL [RUNTIME_DLL...]
set -u
here=$(dirname "$0")
. "$here/../e2e/x_session.sh"
. "$here/wine_session.sh"
prefix=$1 emulator=$2 program=$3 driver=$4
shift 4
require_x_tools
prepare_wine_prefix "$prefix" "$emulator"
start_x_session

# The driver beside the program, as on an operator's machine.
mkdir "$SCRATCH/app" "$SCRATCH/out"
cp "$program" "$driver" "$@" "$SCRATCH/app/"
export GPIBSIM_LOG
GPIBSIM_LOG=$(windows_path "$SCRATCH/sim.log")
start_app env LC_ALL=C "$emulator" "$SCRATCH/app/$(basename "$program")"

main=$(wait_for_window "Acquisition du Nicolet 2081" "" 30) || fail "the window did not show"
focus_window "$main"
# The first key after a change of focus can be lost; Escape does nothing in
# the window, so it may go.
xdotool key Escape
sleep 0.2
# Raw data, two channels, semicolons.
xdotool key --delay 100 alt+b alt+d alt+p
sleep 0.3
xdotool key alt+t
dialog=$(wait_for_window "Save As" "$main" 20) || fail "the save dialog did not show"
focus_window "$dialog"
sleep 0.2
xdotool type --delay 10 "$(windows_path "$SCRATCH/out/wave")"
sleep 0.2
xdotool key Return
wait_until_gone "$dialog" || fail "the save dialog stayed open"

wait_for_lines "$SCRATCH/out/wave.txt" $((7 + 2048)) 60 || fail "no complete export file"
focus_window "$main"
sleep 0.2
xdotool key alt+q
wait_for_exit 20 || fail "the program did not end after Alt+Q"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Alt+Q"

# The file: the header with the chosen separator, then 2048 pairs of samples.
file="$SCRATCH/out/wave.txt"
[ "$(ls "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls "$SCRATCH/out")"
[ "$(sed -n 4p "$file")" = $'V-zero;+0000\r' ] || fail "header line 4: $(sed -n 4p "$file" | od -c | head -2)"
grep -c $'^.....;.....\r$' "$file" | grep -qx 2048 || fail "data lines are not pairs of raw samples"
[ "$(tail -n1 "$SCRATCH/sim.log" | tr -d '\r')" = unload ] || fail "the driver was not unloaded on close"
echo "PASS: transfer through the native window under Wine, exit code 0"
