#!/bin/bash
# The operator's way through one transfer, on the real nicolet2081.exe under
# Wine on Xvfb: options chosen by keyboard, Alt+T, a Windows path typed into
# the system's save dialog without its extension, the file written, Alt+Q,
# exit code 0.
# Usage: window_win32_transfer_e2e.sh WINEPREFIX EMULATOR PROGRAM DRIVER_DLL [RUNTIME_DLL...]
set -u
here=$(dirname "$0")
. "$here/../x_session.sh"
. "$here/wine_session.sh"
start_wine_test "$@"

# The driver beside the program, as on an operator's machine.
install_program
mkdir "$SCRATCH/out"
export GPIBSIM_LOG
GPIBSIM_LOG=$(windows_path "$SCRATCH/sim.log")
start_program

# Raw data, two channels, semicolons; a Windows path typed without its
# extension.
ask_for_transfer_into "$SCRATCH/out/wave" alt+b alt+d alt+p

wait_for_lines "$SCRATCH/out/wave.txt" $((7 + 2048)) 60 || fail "no complete export file"
focus_window "$MAIN"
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
