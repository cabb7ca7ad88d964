#!/bin/bash
# The real program under Xvfb keeps answering the system during a transfer
# on a slow bus, while the operator's keys wait for its end:
# 1. at 2 ms a call, the window manager's pings are answered within a
#    second each; Alt+T typed meanwhile opens the save dialog only once the
#    transfer has ended and the instrument is released;
# 2. a close request (the window manager's close button, Alt+F4) during a
#    transfer is carried out after it: the file written, the instrument
#    released, the driver unloaded, exit code 0.
# Usage: window_answers_during_transfer_e2e.sh PROGRAM SIMULATOR_DIR X_CLIENT_MESSAGE
set -u
. "$(dirname "$0")/x_session.sh"
program=$1 simulator=$2 client=$3
require_x_tools
start_x_session

reads_done() { grep -c '^ibrd 1 7$' "$SCRATCH/sim.log" 2>/dev/null; }

# Waits until the command $@ succeeds, for as long as the transfer goes on:
# a loaded machine slows every call, so only a transfer that has made no
# call for 20 s ends the wait, with a failure.
wait_during_transfer() {
  local last=-1 calls still=0
  until "$@"; do
    calls=$(wc -l <"$SCRATCH/sim.log" 2>/dev/null || echo 0)
    if [ "$calls" = "$last" ]; then
      still=$((still + 1))
      [ "$still" -lt 400 ] || return 1
    else
      still=0 last=$calls
    fi
    sleep 0.05
  done
}
save_dialog_shown() { xdotool search --onlyvisible --name '^Save As$' >/dev/null 2>&1; }
program_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Waits until the transfer's sample reads are under way.
wait_for_reads() {
  local _
  for _ in $(seq 200); do [ "$(reads_done)" -gt 0 ] && return 0; sleep 0.05; done
  fail "the transfer had not started reading"
}

export GPIBSIM_LOG="$SCRATCH/sim.log" GPIBSIM_LATENCY_US=2000
start_transfer_over_earlier_export "$program" "$simulator"
wait_for_reads
focus_window "$MAIN"
xdotool key alt+t
for ping in 1 2 3; do
  took=$("$client" ping "$MAIN" 1000) || fail "ping $ping went unanswered for $took ms"
  [ "$(reads_done)" -lt 4096 ] || fail "the reads were over before ping $ping had its answer"
  xdotool search --onlyvisible --name '^Save As$' >/dev/null 2>&1 &&
    fail "Alt+T opened the save dialog during the transfer"
  echo "ping $ping answered in $took ms, $(reads_done) reads done"
  sleep 0.5
done
wait_during_transfer save_dialog_shown || fail "Alt+T typed during the transfer was lost"
dialog=$(wait_for_window "Save As" "$MAIN") || fail "the save dialog went away by itself"
[ "$(tail -n1 "$SCRATCH/sim.log")" = "ibonl 2 0" ] ||
  fail "the save dialog opened before the instrument was released: $(tail -n1 "$SCRATCH/sim.log")"
[ "$(wc -l <"$SCRATCH/out/wave.txt")" -eq $((7 + 4096)) ] || fail "the save dialog opened before the file was written"
focus_window "$dialog"
xdotool key Escape
wait_until_gone "$dialog" || fail "the save dialog stayed open"
focus_window "$MAIN"
xdotool key alt+q
wait_for_exit 10 || fail "the program did not end after Alt+Q"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Alt+Q"

rm -rf "$SCRATCH/out" "$SCRATCH/sim.log"
export GPIBSIM_LATENCY_US=1000
start_transfer_over_earlier_export "$program" "$simulator"
wait_for_reads
"$client" close "$MAIN"
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "the window closed in the middle of the transfer"
[ "$(reads_done)" -lt 4096 ] || fail "the reads were over before the close could test it"
wait_during_transfer program_ended || fail "the window did not close after the transfer"
wait_for_exit 10 || fail "the window did not close after the transfer"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after a close during the transfer"
[ "$(wc -l <"$SCRATCH/out/wave.txt")" -eq $((7 + 4096)) ] || fail "the transfer did not write the file"
[ "$(tail -n3 "$SCRATCH/sim.log" | tr '\n' ' ')" = "ibonl 1 0 ibonl 2 0 unload " ] ||
  fail "the instrument was not released before the unload: $(tail -n3 "$SCRATCH/sim.log" | tr '\n' ' ')"
echo "PASS: pings answered during a transfer, keys and a close carried out after it"
