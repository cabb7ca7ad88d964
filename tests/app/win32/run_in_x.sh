#!/bin/bash
# Runs a Windows program under Wine on a private Xvfb: the window tests need
# a display, and each run gets its own so that nothing else can take the
# focus.
# Usage: run_in_x.sh WINEPREFIX EMULATOR PROGRAM [ARGUMENTS...]
set -u
here=$(dirname "$0")
. "$here/../../e2e/x_session.sh"
. "$here/../../e2e/win32/wine_session.sh"
prefix=$1 emulator=$2
shift 2
require_x_tools
prepare_wine_prefix "$prefix" "$emulator"
# The system locale Wine plays: C (English, a full stop as decimal mark)
# unless NICOLET_WINE_LOCALE names another, such as fr_FR.UTF-8.
export LC_ALL="${NICOLET_WINE_LOCALE:-C}"
start_x_session
"$emulator" "$@"
code=$?
[ "$code" -eq 0 ] || echo "run_in_x: the program ended with exit code $code" >&2
exit "$code"
