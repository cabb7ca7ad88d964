#!/bin/bash
# Takes the pictures for the documentation under a private Xvfb: the main
# window on the simulated driver into docs/window.png, and the viewer on a
# two-channel export of that driver, made by the command line under a
# French locale, into docs/viewer.png. Each window alone.
# Needs Debian's xvfb, xdotool, x11-apps (xwd) and netpbm.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/app/qt/nicolet2081"
output="$root/docs/window.png"
viewer="$build/viewer/nicolet2081-view"
for built in "$program" "$viewer" "$build/viewer/nicolet2081-view-qt" "$build/cli/nicolet2081-cli"; do
  [ -x "$built" ] || { echo "screenshot: $built not built" >&2; exit 1; }
done
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (apt-get install xvfb xdotool x11-apps netpbm)" >&2; exit 1; }
done

scratch=$(mktemp -d)
app=
shown=
cleanup() {
  # The windows first and to their end: with the display gone first, they
  # would complain of a broken connection.
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$shown" ] && kill "$shown" 2>/dev/null && wait "$shown" 2>/dev/null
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

# The viewer on a real export; the pointer on the plot, so that the status
# bar reads out the time and both channels there.
locale=C
locale -a 2>/dev/null | grep -qiE '^fr_FR\.utf-?8$' && locale=fr_FR.UTF-8
export_file="$scratch/onde.txt"
LD_LIBRARY_PATH="$build/sim/lib" GPIBSIM_LOG= LC_ALL=$locale "$build/cli/nicolet2081-cli" --two-channels "$export_file"
XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" LC_ALL=$locale "$viewer" "$export_file" &
shown=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^onde\.txt - Visionneuse Nicolet 2081$' | head -n1)
[ -n "$window" ] || { echo "screenshot: the viewer did not show" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 262 380
sleep 0.5
output="$root/docs/viewer.png"
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$output"
echo "screenshot: wrote $output"
