#!/bin/bash
# The viewer as an operator starts it, nicolet2081-view FILE, under Xvfb:
# the window it hands over to shows the export the command line wrote, its
# trace in all but a few of the plot's columns; a new transfer to the same name brings
# the second channel in; a box drawn with the mouse zooms and Home gives
# back the very same picture; a file that is not an export shows its
# refusal and no trace; Ctrl+Q ends it with exit code 0.
# Usage: viewer_window_e2e.sh VIEWER CLI SIMULATOR_DIR
set -u
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/x_pictures.sh"
viewer=$1 cli=$2 simulator=$3
require_x_tools
require_picture_tools
start_x_session

# The channels' colours, as the viewer's core gives them.
voie1="31 78 200"
voie2="208 64 0"
mkdir "$SCRATCH/out"
file="$SCRATCH/out/wave.txt"
transfer() { env LD_LIBRARY_PATH="$simulator" LC_ALL=C "$cli" "$@" "$file" || fail "the transfer $* failed"; }
transfer

start_app env LC_ALL=C "$viewer" "$file"
window=$(wait_for_window "wave.txt - Visionneuse Nicolet 2081") || fail "the viewer's window did not show"
sleep 0.5
take_picture "$window" "$SCRATCH/one.ppm" || fail "no picture of the window"
read -r left top right bottom < <(plot_frame "$SCRATCH/one.ppm")
[ "$((right - left))" -gt 800 ] && [ "$((bottom - top))" -gt 400 ] || fail "no plot frame: $left,$top to $right,$bottom"
# The trace is drawn unsmoothed, one pixel wide, with two samples a column:
# a segment shorter than a pixel may light none, but only here and there.
allowed=$(((right - left) / 100))
missing=$(columns_without "$SCRATCH/one.ppm" $voie1)
[ "$missing" -le "$allowed" ] || fail "$missing columns of the plot without Voie 1's trace"
# Voie 2's colour is nowhere, not even in the legend.
[ "$(count_colour "$SCRATCH/one.ppm" $voie2)" -eq 0 ] || fail "Voie 2 drawn for a one-channel export"

# A new transfer to the same file, with two channels: the window follows.
transfer -2
deadline=$(($(date +%s) + 10))
until take_picture "$window" "$SCRATCH/two.ppm" && [ "$(count_colour "$SCRATCH/two.ppm" $voie2)" -gt 500 ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the replaced file was not drawn again"
  sleep 0.2
done
missing=$(columns_without "$SCRATCH/two.ppm" $voie2)
[ "$missing" -le "$allowed" ] || fail "$missing columns of the plot without Voie 2's trace"

# A box over part of the plot, then Home.
focus_window "$window"
xdotool mousemove --window "$window" 300 200 mousedown 1 mousemove --window "$window" 360 260 \
  mousemove --window "$window" 420 330 mouseup 1
sleep 0.3
take_picture "$window" "$SCRATCH/zoomed.ppm" || fail "no picture of the window"
cmp -s <(pamcut -top 0 -height $((bottom + 40)) "$SCRATCH/two.ppm") \
  <(pamcut -top 0 -height $((bottom + 40)) "$SCRATCH/zoomed.ppm") && fail "the box did not zoom"
# Off the plot, so that the status bar's readout is the same as before.
xdotool mousemove --window "$window" 5 5
xdotool key Home
sleep 0.3
take_picture "$window" "$SCRATCH/whole.ppm" || fail "no picture of the window"
# The plot and its axes, without the status bar's passing words.
plot_part() { pamcut -top 0 -height $((bottom + 40)) "$1"; }
cmp -s <(plot_part "$SCRATCH/two.ppm") <(plot_part "$SCRATCH/whole.ppm") ||
  fail "Home did not give back the whole trace's picture"

# Not an export any more, put in place by a rename as a transfer does.
printf 'Ceci n est pas un export\r\n' >"$file.new"
mv "$file.new" "$file"
traces() { echo $(($(count_colour "$1" $voie1) + $(count_colour "$1" $voie2))); }
deadline=$(($(date +%s) + 10))
until take_picture "$window" "$SCRATCH/bad.ppm" && [ "$(traces "$SCRATCH/bad.ppm")" -eq 0 ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the trace stayed for a refused file"
  sleep 0.2
done
# The refusal's sentence, in the notice's red.
[ "$(count_reddish "$SCRATCH/bad.ppm")" -gt 50 ] || fail "no refusal shown"

focus_window "$window"
xdotool key ctrl+q
wait_for_exit 10 || fail "the viewer did not end after Ctrl+Q"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Ctrl+Q"
echo "PASS: viewer drew the export, followed the replaced file, zoomed and came back, refused a bad file"
