#!/bin/bash
# The window through the adapter libgpib-32.so and a Prologix controller
# (the emulator, on a pseudo-terminal, EOI from the recorder only at the end
# of its block): one transfer by keyboard, the same file as the command line
# writes through the simulated driver, exit code 0 after Alt+Q. Then the
# recorder falls silent at sample read 100: a time-out as on a card, the
# driver's four error boxes, the plain words about the instrument in one
# more box and last on stderr, exit code 1, the earlier export kept. Last,
# a port that is not there: the adapter's line about it in that box.
# Usage: window_prologix_e2e.sh PROGRAM ADAPTER_DIR EMULATOR CLI SIMULATOR_DIR
set -u
. "$(dirname "$0")/x_session.sh"
program=$1 adapter=$2 emulator=$3 cli=$4 simulator=$5
require_x_tools
start_x_session

# The emulator with its options; its port in $port. The simulated recorder
# behind it reads the GPIBSIM_ variables of the emulator's environment.
emulator_pid=
trap 'kill $emulator_pid 2>/dev/null; stop_x_session' EXIT
start_emulator() {
  : >"$SCRATCH/port"
  "$@" >"$SCRATCH/port" 2>"$SCRATCH/emulator.err" &
  emulator_pid=$!
  for _ in $(seq 100); do [ -s "$SCRATCH/port" ] && break; sleep 0.05; done
  port=$(head -n1 "$SCRATCH/port")
  [ -n "$port" ] || fail "the emulator gave no port: $(cat "$SCRATCH/emulator.err")"
}
start_emulator "$emulator" --eoi=block

mkdir "$SCRATCH/out"
LD_LIBRARY_PATH="$simulator" LC_ALL=C "$cli" "$SCRATCH/reference.txt" || fail "no reference export"
start_app env LD_LIBRARY_PATH="$adapter" GPIB_PROLOGIX="$port" LC_ALL=C "$program"
ask_for_transfer_into "$SCRATCH/out/wave.txt"

wait_for_lines "$SCRATCH/out/wave.txt" $((7 + 4096)) 30 || fail "no complete export file"
focus_window "$MAIN"
xdotool key alt+q
wait_for_exit 10 || fail "the program did not end after Alt+Q"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Alt+Q"
cmp -s "$SCRATCH/out/wave.txt" "$SCRATCH/reference.txt" || fail "the export differs from the simulated driver's"
[ -s "$SCRATCH/app.err" ] && fail "the program said something: $(cat "$SCRATCH/app.err")"

kill "$emulator_pid"
wait "$emulator_pid" 2>/dev/null
start_emulator env GPIBSIM_FAIL_READ=100 "$emulator" --eoi=never
# A transfer over an earlier export through the port $1 that fails: the
# four error boxes, then the advice box, exit code 1, the export kept, and
# the advice, starting with $2, last on stderr. $3 says what went wrong.
expect_failure_with_advice() {
  local through=$1 advice=$2 what=$3
  printf 'previous' >"$SCRATCH/out/wave.txt"
  start_app env LD_LIBRARY_PATH="$adapter" GPIB_PROLOGIX="$through" LC_ALL=C "$program"
  ask_for_transfer_into "$SCRATCH/out/wave.txt"
  dismiss_four_error_boxes "$MAIN $DIALOG"
  dismiss_advice_box "$MAIN $DIALOG"
  wait_for_exit 10 || fail "the program did not end after the advice box ($what)"
  [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE with $what, expected 1"
  [ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed ($what)"
  [ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
  case "$(tail -n1 "$SCRATCH/app.err")" in
    "$advice"*) ;;
    *) fail "no plain words about $what last on stderr: $(cat "$SCRATCH/app.err")" ;;
  esac
}

expect_failure_with_advice "$port" "No instrument answers at GPIB address 14: " "a silent recorder"
# The adapter's own line, which names the port, reaches the advice box too.
missing="$SCRATCH/no-such-port"
expect_failure_with_advice "$missing" "$missing does not exist: plug in the GPIB adapter" "a missing port"
echo "PASS: through the window over a Prologix controller, a transfer (exit code 0), a silent recorder and a missing port (four boxes and the advice box, exit code 1, the target kept)"
