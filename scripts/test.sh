#!/bin/sh
# Installs what is missing, builds, and runs every test; then builds the
# program again with ASan and UBSan in build-asan/ and runs the tests there;
# then the Windows builds and their tests under Wine. Exits 1 when any of
# the three runs failed.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/ensure-french-locale.sh
./scripts/build.sh

# Each later build compiles while the tests of the one before it run: much
# of a test's time is spent waiting (the simulated bus, Xvfb, Wine), which
# the compiler fills. A build's own output is shown only when it fails.
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
in_background() {  # log name, command...
  log="$logs/$1"
  shift
  "$@" >"$log" 2>&1 &
}
finished() {  # pid, log name
  wait "$1" && return 0
  cat "$logs/$2" >&2
  echo "test: the build behind $2 failed" >&2
  return 1
}
failures=0

in_background asan-build.log ./scripts/test-sanitizers.sh build
asan_build=$!
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)" --timeout 300) || failures=$((failures + 1))
finished "$asan_build" asan-build.log || exit 1

in_background windows-build.log ./scripts/test-windows.sh build
windows_build=$!
./scripts/test-sanitizers.sh test || failures=$((failures + 1))
finished "$windows_build" windows-build.log || exit 1

./scripts/test-windows.sh || failures=$((failures + 1))
[ "$failures" -eq 0 ] || { echo "test: $failures of the three test runs failed" >&2; exit 1; }
