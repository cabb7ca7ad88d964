#!/bin/sh
# Builds the core, the command line, the simulator and the window with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $ASAN_BUILD_DIR), and runs their tests there. Leaks inside system
# libraries are suppressed (tests/sanitizers/lsan.supp); a leak of the
# program's own, a memory error or undefined behaviour fails the test.
# Usage: test-sanitizers.sh [build|test]   (default: both, in that order)
set -eu
step="${1:-all}"
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/ensure-french-locale.sh
build_dir="${ASAN_BUILD_DIR:-build-asan}"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if [ "$step" != test ]; then
  echo "test-sanitizers: building into $build_dir with ASan and UBSan" >&2
  # -O1: the sanitizers' own advice, and a quicker build than -O2. Line tables
  # (-g1) are all that their reports' stack traces need.
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DNICOLET_SANITIZERS=ON -DNICOLET_BUILD_BENCHMARKS=OFF -DNICOLET_FUZZ_TEST=OFF >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
  [ "$step" = build ] && exit 0
fi
echo "test-sanitizers: running the tests under ASan and UBSan" >&2
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300
