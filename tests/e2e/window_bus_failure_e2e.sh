#!/bin/bash
# A transfer whose bus fails at sample read 100 on the real program under
# Xvfb: the driver's four error boxes, each dismissed with Return, then the
# box of plain words when a cause is known, then the program ends with exit
# code 1, the instrument released, the existing target file as it was and no
# stray file. FAULT is the simulator's setting that makes read 100 fail (by
# default a time-out); ADVICE the start of the plain words expected last on
# stderr, none when "-": then no fifth box either, and the program ends
# after the fourth, which it could not do with a box open.
# Usage: window_bus_failure_e2e.sh PROGRAM SIMULATOR_DIR [FAULT [ADVICE]]
set -u
. "$(dirname "$0")/x_session.sh"
program=$1 simulator=$2 fault=${3:-GPIBSIM_FAIL_READ=100}
advice=${4-"No instrument answers at GPIB address 14: "}
require_x_tools
start_x_session

export GPIBSIM_LOG="$SCRATCH/sim.log" "$fault"
start_transfer_over_earlier_export "$program" "$simulator"

dismiss_four_error_boxes "$MAIN $DIALOG"
[ "$advice" = - ] || dismiss_advice_box "$MAIN $DIALOG"

wait_for_exit 10 || fail "the program did not end after the last box"
code=$EXIT_CODE
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
[ "$(tail -n2 "$SCRATCH/sim.log" | tr '\n' ' ')" = "ibonl 1 0 unload " ] ||
  fail "the instrument was not released: $(tail -n2 "$SCRATCH/sim.log")"
[ "$(grep -c '^ibrd ' "$SCRATCH/sim.log")" -eq 100 ] || fail "the program did not stop at read 100"
if [ "$advice" != - ]; then
  case "$(tail -n1 "$SCRATCH/app.err")" in
    "$advice"*) ;;
    *) fail "no plain-words line after the boxes on stderr: $(tail -n1 "$SCRATCH/app.err")" ;;
  esac
fi
echo "PASS: bus failure ($fault), four boxes, exit code 1, the target kept"
