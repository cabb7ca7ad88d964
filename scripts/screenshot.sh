#!/bin/bash
# Takes the picture of the main window for the documentation: the program
# runs on the simulated driver under a private Xvfb, and the window alone
# is written to docs/window.png.
# Needs Debian's xvfb, xdotool, x11-apps (xwd) and netpbm.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/app/qt/nicolet2081"
output="$root/docs/window.png"
[ -x "$program" ] || { echo "screenshot: $program not built" >&2; exit 1; }
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (apt-get install xvfb xdotool x11-apps netpbm)" >&2; exit 1; }
done

scratch=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/config"
Xvfb -displayfd 1 -screen 0 1024x768x24 -noreset -nolisten tcp >"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" LD_LIBRARY_PATH="$build/sim/lib" \
  GPIBSIM_LOG= "$program" &
app=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Acquisition du Nicolet 2081$' | head -n1)
[ -n "$window" ] || { echo "screenshot: the window did not show" >&2; exit 1; }
# Active, so that the focus rests on Transfert as the operator first sees it.
xdotool windowfocus --sync "$window"
sleep 0.5
mkdir -p "$(dirname "$output")"
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$output"
echo "screenshot: wrote $output"
