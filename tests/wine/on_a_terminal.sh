#!/bin/sh
# Runs a Windows test program under Wine on a pseudo-terminal of its own,
# where Wine gives it a console as a terminal window would on Windows, and
# fails when a case was skipped: here a skip means no console after all.
# Usage: on_a_terminal.sh REPORT.json WINE-COMMAND...
set -eu
report=$1
shift
rm -f "$report"
command=""
for argument in "$@" "--gtest_output=json:Z:$report"; do
  command="$command '$(printf '%s' "$argument" | sed "s/'/'\\\\''/g")'"
done
# script passes the command's exit code on (-e); what the console draws on
# the terminal is of no use, the report says what ran.
script -qec "$command" /dev/null >/dev/null
[ -f "$report" ] || { echo "no report from the test program" >&2; exit 1; }
if grep -q '"result": "SKIPPED"' "$report" || ! grep -q '"result": "COMPLETED"' "$report"; then
  echo "a case did not run:" >&2
  cat "$report" >&2
  exit 1
fi
grep -q '"failures": 0' "$report"
