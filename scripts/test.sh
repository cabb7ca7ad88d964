#!/bin/sh
# Installs what is missing, builds, and runs every test; then builds the
# program again with ASan and UBSan in build-asan/ and runs the tests there;
# then the native Windows window under Wine.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/ensure-french-locale.sh
./scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
./scripts/test-sanitizers.sh

# The native Windows window: in-process tests and nicolet2081.exe under Wine.
./scripts/test-windows-window.sh
