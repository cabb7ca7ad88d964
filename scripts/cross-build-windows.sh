#!/bin/sh
# Builds the core, nicolet2081-cli and the simulated GPIB-32.dll for Windows
# with MinGW-w64, to keep the Windows half of the code compiling. (The
# window's Windows front end is not part of this build.)
set -eu
cd "$(dirname "$0")/.."
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  echo "cross-build-windows: needs Debian's g++-mingw-w64-x86-64-posix" >&2
  exit 1
fi
build_dir="${BUILD_DIR:-build-windows}"
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_EXE_LINKER_FLAGS="-static" -DCMAKE_SHARED_LINKER_FLAGS="-static" \
  -DBUILD_TESTING=OFF -DNICOLET_BUILD_WINDOW=OFF -DNICOLET_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir"
