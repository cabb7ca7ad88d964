#!/bin/sh
# Ctrl+C during the sample reads of nicolet2081-cli.exe under Wine, which
# turns the host's SIGINT into the console's Ctrl+C event: the program must
# release the instrument, leave the target as it was, say so and end with
# 130. The signal comes from outside the program, as the operator's does,
# so this runs on the host rather than inside a test program.
# Usage: interrupted_run.sh WINE-COMMAND... PROGRAM.exe
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo previous >"$work/stopped.txt"
# Slow enough that the reads last seconds; the log is named by a Windows
# path, as the simulated GPIB-32.dll opens it.
GPIBSIM_LATENCY_US=500 GPIBSIM_LOG="Z:$work/sim.log" "$@" -r "Z:$work/stopped.txt" >"$work/out.log" 2>"$work/err.log" &
pid=$!
for _ in $(seq 600); do grep -q '^ibrd' "$work/sim.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ibrd' "$work/sim.log" 2>/dev/null || { kill "$pid"; fail "the reads did not start"; }
sleep 0.3
kill -INT "$pid"
wait "$pid"
code=$?

log=$(tr -d '\r' <"$work/sim.log")
reads=$(printf '%s\n' "$log" | grep -c '^ibrd 1 7$')
[ "$code" -eq 130 ] || fail "exit code $code, expected 130; it said: $(cat "$work/err.log")"
[ "$(tr -d '\r' <"$work/err.log")" = "Transfert interrompu." ] || fail "it said: $(cat "$work/err.log")"
[ "$(cat "$work/stopped.txt")" = previous ] || fail "the target changed"
[ "$(ls "$work")" = "$(printf 'err.log\nout.log\nsim.log\nstopped.txt')" ] || fail "files left: $(ls "$work")"
[ "$reads" -lt 4096 ] || fail "the signal came after the reads: the run was not stopped half-way"
[ "$(printf '%s\n' "$log" | tail -n 3 | tr '\n' ' ')" = "ibclr 1 ibonl 1 0 unload " ] ||
  fail "the instrument was not released: $(printf '%s\n' "$log" | tail -n 3 | tr '\n' ' ')"
echo "PASS: stopped after $reads reads, instrument released, target kept, exit 130"
