#!/bin/bash
# The session ends under the real program under Xvfb. SIGTERM during a
# transfer: no box, the instrument released, the target kept, no stray file,
# exit code 143. SIGHUP while idle: the window closes as Quitter would,
# exit code 0.
# Usage: window_stopped_e2e.sh PROGRAM SIMULATOR_DIR
set -u
. "$(dirname "$0")/x_session.sh"
program=$1 simulator=$2
require_x_tools
start_x_session

# Waits here, not in a subshell, so that the exit code is this shell's to
# collect; a program still running after 10 s is killed and fails.
exit_code_of_app() {
  (sleep 10 && kill -KILL "$APP_PID") >/dev/null 2>&1 &
  local watchdog=$! code
  wait "$APP_PID"
  code=$?
  kill "$watchdog" 2>/dev/null
  APP_PID=
  return "$code"
}

export GPIBSIM_LOG="$SCRATCH/sim.log" GPIBSIM_LATENCY_US=500
start_transfer_over_earlier_export "$program" "$simulator"
# About a second into the transfer, and surely within its sample reads.
sleep 1
for _ in $(seq 100); do grep -q '^ibrd' "$SCRATCH/sim.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ibrd' "$SCRATCH/sim.log" || fail "the transfer had not started reading"
kill -TERM "$APP_PID"
exit_code_of_app
code=$?
[ "$code" -eq 143 ] || fail "exit code $code after SIGTERM, expected 143"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
[ "$(grep -c '^ibrd 1 7$' "$SCRATCH/sim.log")" -lt 4096 ] || fail "the reads were over before the signal"
[ "$(tail -n3 "$SCRATCH/sim.log" | tr '\n' ' ')" = "ibclr 1 ibonl 1 0 unload " ] ||
  fail "the instrument was not released: $(tail -n3 "$SCRATCH/sim.log" | tr '\n' ' ')"
[ ! -s "$SCRATCH/app.err" ] || fail "the program said something: $(cat "$SCRATCH/app.err")"

rm -f "$SCRATCH/sim.log"
start_app env LD_LIBRARY_PATH="$simulator" LC_ALL=C "$program"
main=$(wait_for_window "Acquisition du Nicolet 2081") || fail "the window did not show the second time"
kill -HUP "$APP_PID"
exit_code_of_app
code=$?
[ "$code" -eq 0 ] || fail "exit code $code after SIGHUP while idle, expected 0 as for Quitter"
[ ! -e "$SCRATCH/sim.log" ] || fail "the driver was loaded: $(cat "$SCRATCH/sim.log")"
echo "PASS: SIGTERM during a transfer, exit code 143; SIGHUP while idle, exit code 0"
