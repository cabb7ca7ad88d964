#!/bin/bash
# A transfer whose bus fails at sample read 100, on the real nicolet2081.exe
# under Wine on Xvfb: the driver's four error boxes, each dismissed with
# Return, then the program ends with exit code 1, the instrument released,
# the existing target file as it was and no stray file. NICOLET_E2E_FAULT is
# the simulator's setting that makes read 100 fail, a time-out by default,
# whose likely cause comes in one more box, "Information", after the four;
# NICOLET_E2E_ADVICE=none when the fault has no known cause: then the
# program ends after the fourth box, which it could not do with a box open.
# Usage: window_win32_bus_failure_e2e.sh WINEPREFIX EMULATOR PROGRAM DRIVER_DLL [RUNTIME_DLL...]
set -u
here=$(dirname "$0")
. "$here/../x_session.sh"
. "$here/wine_session.sh"
fault=${NICOLET_E2E_FAULT:-GPIBSIM_FAIL_READ=100}
advice=${NICOLET_E2E_ADVICE:-shown}
start_wine_test "$@"

install_program
mkdir "$SCRATCH/out"
printf 'previous' >"$SCRATCH/out/wave.txt"
export GPIBSIM_LOG "$fault"
GPIBSIM_LOG=$(windows_path "$SCRATCH/sim.log")
start_program

ask_for_transfer_into "$SCRATCH/out/wave.txt"

dismiss_four_error_boxes "$MAIN $DIALOG" 30 0.2
[ "$advice" = none ] || dismiss_advice_box "$MAIN $DIALOG" 30 0.2

wait_for_exit 20 || fail "the program did not end after the last box"
[ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE, expected 1"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
[ "$(tail -n2 "$SCRATCH/sim.log" | tr -d '\r' | tr '\n' ' ')" = "ibonl 1 0 unload " ] ||
  fail "the instrument was not released: $(tail -n2 "$SCRATCH/sim.log")"
[ "$(grep -c '^ibrd ' "$SCRATCH/sim.log")" -eq 100 ] || fail "the program did not stop at read 100"
echo "PASS: bus failure ($fault) in the native window under Wine, four boxes, exit code 1"
