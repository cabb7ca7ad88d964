#!/bin/sh
# Installs what is missing, builds, and opens the window on the simulated
# instrument, with the viewer beside it on an export the command line made
# first: a transfer into that same file redraws the viewer's picture.
# Without a display it says so, shows a transfer of the command-line tool
# instead and draws its export into an SVG file with the viewer.
set -eu
cd "$(dirname "$0")/.."
build_dir="$(realpath -m "${BUILD_DIR:-build}")"
# Each step says what it does: a first install and build take minutes.
echo "demo: checking the Debian packages the build needs, installing any that are missing" >&2
./scripts/install-deps.sh
echo "demo: building into $build_dir (a first build takes a few minutes)" >&2
./scripts/build.sh >/dev/null

# The simulated driver stands in for a real GPIB card's libgpib-32.so.
export LD_LIBRARY_PATH="$build_dir/sim/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

output="${TMPDIR:-/tmp}/nicolet2081-demo.txt"
viewer="$build_dir/viewer/nicolet2081-view"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build_dir/cli/nicolet2081-cli" "$output"
  echo "The viewer shows $output, a transfer made by the command-line tool."
  "$viewer" "$output" &
  echo "Opening the window on the simulated instrument: click Transfert and choose a file;"
  echo "choose $output and the viewer draws the new transfer."
  exec "$build_dir/app/qt/nicolet2081"
fi

echo "No display here (DISPLAY is not set), so the window cannot open."
echo "From a desktop session run ./scripts/demo.sh again, or on a virtual display:"
echo "  xvfb-run -a env LD_LIBRARY_PATH=$build_dir/sim/lib $build_dir/app/qt/nicolet2081"
echo "Meanwhile, the same transfer with the command-line tool:"
"$build_dir/cli/nicolet2081-cli" "$output"
echo "Waveform written to $output; its first lines:"
head -n 12 "$output"
picture="${output%.txt}.svg"
"$viewer" --svg "$picture" "$output"
echo "The viewer drew it into $picture (open it in a web browser)."
