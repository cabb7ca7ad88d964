#!/bin/sh
# Installs what is missing, builds, and runs every test; then builds the
# program again with ASan and UBSan in build-asan/ and runs the tests there;
# then the Windows builds and their tests under Wine.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/ensure-french-locale.sh
./scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
./scripts/test-sanitizers.sh
./scripts/test-windows.sh
