#!/bin/sh
# Cross-builds the native Windows window (64-bit, the build Wine runs
# fastest) with its tests and runs them under Wine on private Xvfb
# displays: the in-process window tests and the end-to-end runs of
# nicolet2081.exe driven by xdotool. WINDOW_BUILD_DIR defaults to build-win64.
set -eu
cd "$(dirname "$0")/.."
for tool in x86_64-w64-mingw32-g++-posix /usr/lib/wine/wine64 Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "test-windows-window: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
build_dir="${WINDOW_BUILD_DIR:-build-win64}"
# Static runtimes, as in the Windows programs shipped: nothing but the
# system's DLLs beside nicolet2081.exe and the simulated GPIB-32.dll.
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 \
  -DCMAKE_EXE_LINKER_FLAGS="-static" -DCMAKE_SHARED_LINKER_FLAGS="-static" \
  -DNICOLET_BUILD_WINDOW=OFF -DNICOLET_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target \
  nicolet2081 gpib_sim form1_win32_test window_transfer_win32_test
cd "$build_dir"
ctest --output-on-failure --timeout 300 -L win32_window
