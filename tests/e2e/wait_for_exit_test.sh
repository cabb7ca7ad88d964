#!/bin/bash
# The end-to-end scripts' wait keeps the exit code of a program that is
# still running when the wait begins, and of one that has already ended.
set -u
. "$(dirname "$0")/x_session.sh"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/nicolet-wait-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

start_app bash -c 'sleep 0.3; exit 3'
wait_for_exit 10 || { echo "FAIL: no end seen within 10 s" >&2; exit 1; }
[ "$EXIT_CODE" -eq 3 ] || { echo "FAIL: exit code $EXIT_CODE of a slow program, expected 3" >&2; exit 1; }

start_app bash -c 'exit 5'
sleep 0.2
wait_for_exit 10 || { echo "FAIL: no end seen within 10 s" >&2; exit 1; }
[ "$EXIT_CODE" -eq 5 ] || { echo "FAIL: exit code $EXIT_CODE of an ended program, expected 5" >&2; exit 1; }

start_app sleep 5
if wait_for_exit 0; then echo "FAIL: a running program counted as ended" >&2; exit 1; fi
kill "$APP_PID"
echo "PASS: exit codes read in the script's own shell"
