#!/bin/bash
# The Qt window through the adapter libgpib-32.so and the emulated VXI-11
# gateway, run in a network namespace of its own (the gateway's portmapper
# on port 111 there): one transfer by keyboard, the same file as the command
# line writes through the simulated driver, exit code 0 after Alt+Q, and
# nothing left linked on the gateway. Then another computer holds the
# recorder's lock: the driver's four error boxes in the window, then the
# advice box saying in French that another computer is using the recorder,
# exit code 1, the earlier export kept, and the plain words about the other
# computer last on stderr.
# Usage: window_vxi11_e2e.sh PROGRAM ADAPTER_DIR VXI11_EMULATOR CLI SIMULATOR_DIR
set -u
. "$(dirname "$0")/../../e2e/x_session.sh"
program=$1 adapter=$2 emulator=$3 cli=$4 simulator=$5
require_x_tools
start_x_session

# The gateway with its options, ready once it says so; it ends with its
# standard input (descriptor 3 here) and prints its log of calls then. The
# program is started without descriptor 3, so that a failed run, which
# leaves it open, still ends the gateway.
emulator_pid=
trap 'exec 3>&-; [ -n "$emulator_pid" ] && wait "$emulator_pid" 2>/dev/null; stop_x_session' EXIT
start_gateway() {
  rm -f "$SCRATCH/gateway.in"
  mkfifo "$SCRATCH/gateway.in"
  "$emulator" --log "$@" <"$SCRATCH/gateway.in" >"$SCRATCH/gateway.out" 2>"$SCRATCH/gateway.log" &
  emulator_pid=$!
  exec 3>"$SCRATCH/gateway.in"
  for _ in $(seq 200); do grep -q '^ready' "$SCRATCH/gateway.out" 2>/dev/null && return; sleep 0.05; done
  fail "the gateway did not start: $(cat "$SCRATCH/gateway.log")"
}
stop_gateway() {
  exec 3>&-
  wait "$emulator_pid"
  emulator_pid=
}

start_gateway --eoi=block
mkdir "$SCRATCH/out"
LD_LIBRARY_PATH="$simulator" LC_ALL=C "$cli" "$SCRATCH/reference.txt" || fail "no reference export"
start_app env LD_LIBRARY_PATH="$adapter" GPIB_VXI11=127.0.0.1 LC_ALL=C "$program" 3>&-
ask_for_transfer_into "$SCRATCH/out/wave.txt"

wait_for_lines "$SCRATCH/out/wave.txt" $((7 + 4096)) 60 || fail "no complete export file"
focus_window "$MAIN"
xdotool key alt+q
wait_for_exit 10 || fail "the program did not end after Alt+Q"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Alt+Q"
cmp -s "$SCRATCH/out/wave.txt" "$SCRATCH/reference.txt" || fail "the export differs from the simulated driver's"
[ -s "$SCRATCH/app.err" ] && fail "the program said something: $(cat "$SCRATCH/app.err")"
stop_gateway
links=$(grep -c '^create_link .* -> error 0' "$SCRATCH/gateway.log")
destroyed=$(grep -c '^destroy_link .* -> error 0' "$SCRATCH/gateway.log")
[ "$links" -eq 2 ] && [ "$destroyed" -eq 2 ] || fail "links made $links, destroyed $destroyed: $(cat "$SCRATCH/gateway.log")"

start_gateway --locked-by-other
printf 'previous' >"$SCRATCH/out/wave.txt"
start_app env LD_LIBRARY_PATH="$adapter" GPIB_VXI11=127.0.0.1 GPIB_VXI11_LOCK_WAIT=1 LC_ALL=C "$program" 3>&-
ask_for_transfer_into "$SCRATCH/out/wave.txt"
dismiss_four_error_boxes "$MAIN $DIALOG"
expect_advice_box_saying "$MAIN $DIALOG" \
  "Un autre ordinateur utilise l'enregistreur à gpib0,14 par la passerelle 127.0.0.1 (il l'a gardé verrouillé pendant toute l'attente de cet ordinateur, 1 s) : recommencer quand son transfert sera terminé."
dismiss_advice_box "$MAIN $DIALOG"
wait_for_exit 10 || fail "the program did not end after the advice box"
[ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE with the recorder locked by another computer, expected 1"
[ "$(cat "$SCRATCH/out/wave.txt")" = previous ] || fail "the target file was changed"
[ "$(ls -A "$SCRATCH/out")" = "wave.txt" ] || fail "stray files: $(ls -A "$SCRATCH/out")"
case "$(tail -n1 "$SCRATCH/app.err")" in
  "Another computer is using the recorder at gpib0,14 through the gateway 127.0.0.1 "*) ;;
  *) fail "no plain words about the other computer last on stderr: $(cat "$SCRATCH/app.err")" ;;
esac
stop_gateway
echo "PASS: through the window over a VXI-11 gateway, a transfer (exit code 0, no link left) and a recorder locked by another computer (four boxes, the advice box in French, exit code 1, the target kept)"
