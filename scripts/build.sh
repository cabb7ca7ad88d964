#!/bin/sh
# Configures and builds everything into build/ (or $BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
# Line tables (-g1) are what a backtrace needs, at a fraction of the work
# of full debug information; the package is stripped either way.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
