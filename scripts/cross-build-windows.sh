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
# One line per step on stderr: a first build takes minutes.
echo "cross-build-windows: configuring $build_dir for 64-bit Windows (MinGW-w64)" >&2
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_EXE_LINKER_FLAGS="-static" -DCMAKE_SHARED_LINKER_FLAGS="-static" \
  -DBUILD_TESTING=OFF -DNICOLET_BUILD_WINDOW=OFF -DNICOLET_BUILD_BENCHMARKS=OFF >/dev/null
echo "cross-build-windows: building the core, nicolet2081-cli.exe and GPIB-32.dll (a few minutes the first time)" >&2
cmake --build "$build_dir"
echo "cross-build-windows: done: $build_dir/cli/nicolet2081-cli.exe and $build_dir/sim/lib/GPIB-32.dll" >&2
