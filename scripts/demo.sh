#!/bin/sh
# Installs what is missing, builds, and opens the window on the simulated
# instrument. Without a display it says so and shows a transfer of the
# command-line tool instead.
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

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the window on the simulated instrument: click Transfert and choose a file."
  exec "$build_dir/app/qt/nicolet2081"
fi

echo "No display here (DISPLAY is not set), so the window cannot open."
echo "From a desktop session run ./scripts/demo.sh again, or on a virtual display:"
echo "  xvfb-run -a env LD_LIBRARY_PATH=$build_dir/sim/lib $build_dir/app/qt/nicolet2081"
echo "Meanwhile, the same transfer with the command-line tool:"
output="${TMPDIR:-/tmp}/nicolet2081-demo.txt"
"$build_dir/cli/nicolet2081-cli" "$output"
echo "Waveform written to $output; its first lines:"
head -n 12 "$output"
