#!/bin/bash
# The real nicolet2081.exe under Wine on Xvfb, started from a folder that
# holds a GPIB-32.dll, with none beside the program nor along PATH: that
# library is not the driver. A transfer shows the one box of a driver that
# cannot be loaded, and the program ends with exit code 1 without having
# loaded the library; the existing target file stays as it was.
# Usage: window_win32_planted_driver_e2e.sh WINEPREFIX EMULATOR PROGRAM DRIVER_DLL [RUNTIME_DLL...]
set -u
here=$(dirname "$0")
. "$here/../x_session.sh"
. "$here/wine_session.sh"
start_wine_test "$@"

install_program "$SCRATCH/work"
mkdir "$SCRATCH/out" "$SCRATCH/empty"
printf 'previous' >"$SCRATCH/out/wave.txt"
export GPIBSIM_LOG WINEPATH
GPIBSIM_LOG=$(windows_path "$SCRATCH/sim.log")
WINEPATH=$(windows_path "$SCRATCH/empty")
cd "$SCRATCH/work" || fail "no working folder"
start_program

ask_for_transfer_into "$SCRATCH/out/wave.txt"

box=$(wait_for_window "Erreur" "$MAIN $DIALOG" 30) || fail "no driver error box"
focus_window "$box"
sleep 0.2
xdotool key Return
wait_for_exit 20 || fail "the program did not end after the driver error box"
[ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE, expected 1"
[ ! -s "$SCRATCH/sim.log" ] || fail "the library in the working folder was loaded: $(head -n3 "$SCRATCH/sim.log")"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
echo "PASS: a GPIB-32.dll in the working folder is not loaded by the native window"
