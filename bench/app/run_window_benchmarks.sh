#!/bin/bash
# Runs the window's benchmarks: the start-up ones on a private Xvfb, the
# transfer ones offscreen, all with the simulated driver.
# Usage: bench/app/run_window_benchmarks.sh [BUILD_DIR]   (default: build)
# Needs Debian's xvfb for the start-up benchmarks.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LD_LIBRARY_PATH="$build/sim/lib"
unset GPIBSIM_LOG

scratch=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config"
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 1 -screen 0 1024x768x24 -noreset -nolisten tcp >"$scratch/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$scratch/display")"
else
  echo "run_window_benchmarks: no Xvfb, the start-up benchmarks will be skipped" >&2
  unset DISPLAY
fi

"$build/bench/app/window_start_bench" --benchmark_repetitions="${REPETITIONS:-3}" \
  --benchmark_report_aggregates_only=true
"$build/bench/app/window_transfer_bench"
