#!/bin/sh
# Installs what is missing, builds, and fetches a waveform from the
# simulated instrument with nicolet2081-cli.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh >/dev/null
build_dir="$(pwd)/${BUILD_DIR:-build}"

# The simulated driver stands in for a real GPIB card's libgpib-32.so.
export LD_LIBRARY_PATH="$build_dir/sim/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
output="${TMPDIR:-/tmp}/nicolet2081-demo.txt"
"$build_dir/cli/nicolet2081-cli" "$output"
echo "Waveform written to $output; its first lines:"
head -n 12 "$output"
