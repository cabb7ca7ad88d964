#!/bin/sh
# The Windows half of the tests, under Wine:
# 1. the 64-bit cross build with its test suites, run by CTest through Wine;
# 2. the same export, byte for byte, from the Linux and the Windows command
#    line under a French and an English locale, and the same SVG of it from
#    both viewers;
# 3. the 32-bit build, the one users get: a transfer and a driver failure
#    against the stdcall GPIB-32.dll, a GPIB-32.dll in the current folder
#    left alone, the viewer's SVG, and the window opened and closed once;
#    the GPIB-32.dll for
#    Prologix adapters over TCP to the emulated controller;
# 4. the installer run silently, without the Prologix component and then
#    with it, a transfer of the installed program over COM7 mapped to the
#    emulated controller's pseudo-terminal, then its uninstaller.
# 1. and 2. are CTest tests of the 64-bit build (2. under tests/wine/, one
# script a case, label wine), run in parallel; so is the 64-bit Prologix DLL
# over COM7 on each emulated controller (tests/wine/prologix_adapters.sh),
# and over the emulated VXI-11 gateway (tests/drivers/vxi11/wine_gateway.sh).
# Needs the Linux build in ${BUILD_DIR:-build} (scripts/build.sh).
# Usage: test-windows.sh [build]   (build: the two Windows builds alone)
set -eu
step="${1:-all}"
cd "$(dirname "$0")/.."
linux_build="$(realpath -m "${BUILD_DIR:-build}")"
vxi11_tests="$(pwd)/tests/drivers/vxi11"
build64="$(realpath -m "${WIN64_BUILD_DIR:-build-win64}")"
build32="$(realpath -m "${WIN32_BUILD_DIR:-build-win32}")"
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
export WINEDEBUG=-all
# Where qemu's emulator runs 32-bit Wine (see scripts/enable-wine32.sh), it
# reserves the whole 4 GiB of a 32-bit program's address space by default,
# and every Wine start then claims the part above 2 GiB page by page, a
# slow walk over space that a 32-bit Windows program does not use. What is
# left above 2 GiB, 64 MiB, is room enough for the Unix libraries of Wine's
# X11 driver (none at all crashes the window). Only qemu reads it.
export QEMU_RESERVED_VA=0x84000000
failures=0
fail() { echo "test-windows: FAIL $*" >&2; failures=$((failures + 1)); }

# A prefix of its own under the build folder, made once; the server is
# started first so that CTest's parallel runs do not each start one.
start_wine() {  # wine loader, prefix
  mkdir -p "$2"
  WINEPREFIX="$2" wineserver -p >/dev/null 2>&1 || true
  WINEPREFIX="$2" "$1" wineboot >/dev/null 2>&1 || true
}

work="$(mktemp -d)"
# The prefixes' servers were started to persist through the runs; they end
# with the script.
trap 'set +e; rm -rf "$work"; for p in "$build64/wineprefix" "$build32/wineprefix"; do
  [ -d "$p" ] && WINEPREFIX="$p" wineserver -k >/dev/null 2>&1; done; true' EXIT

emulator="env;WINEPREFIX=$build64/wineprefix;WINEDEBUG=-all;$wine64"
# Both builds; the 32-bit one, packaged, is what users get.
build_windows() {
  # The 64-bit suites need no 32-bit half in their prefix; where qemu runs
  # 32-bit programs, a CPU model it does not know makes that half fail at once.
  QEMU_CPU=none-such start_wine "$wine64" "$build64/wineprefix"
  # Line tables (-g1) are enough for Wine's backtraces, at a fraction of the
  # work of full debug information.
  cmake -S . -B "$build64" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
    -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_SHARED_LINKER_FLAGS=-static \
    -DNICOLET_BUILD_WINDOW=ON -DNICOLET_BUILD_BENCHMARKS=OFF -DNICOLET_LINUX_BUILD_DIR="$linux_build" >/dev/null
  WINEPREFIX="$build64/wineprefix" cmake --build "$build64" -j "$(nproc)"
  WIN32_BUILD_DIR="$build32" DIST_DIR="$build32/dist" ./scripts/package-windows.sh >/dev/null
}
# The 32-bit runs (3. below) need a prefix of their own. 32-bit Wine is a
# 32-bit Linux program; kernels built without 32-bit support refuse it, and
# then qemu-user-static runs it, slowly: the prefix is made from the start,
# while the 64-bit build and suites run. Wine's kernel-driver host crashes
# under qemu, and the services that wait for it then time out one after the
# other; these runs need none of them, nor the .NET and HTML runtimes, nor
# menu entries.
wine32_overrides="mscoree,mshtml=;winedevice.exe,winemenubuilder.exe=d"
wine32_ready=1
./scripts/enable-wine32.sh || wine32_ready=0
if [ "$step" = build ]; then
  build_windows
  [ "$wine32_ready" -eq 0 ] ||
    WINEDLLOVERRIDES="$wine32_overrides" WINEARCH=win32 start_wine "$wine32" "$build32/wineprefix"
  exit 0
fi
if [ "$wine32_ready" -eq 1 ]; then
  WINEDLLOVERRIDES="$wine32_overrides" WINEARCH=win32 start_wine "$wine32" "$build32/wineprefix" &
  prefix_made=$!
fi

# 1. The 64-bit build and its suites, with 2. (tests/wine/: the same export
# and SVG from both systems, the Prologix DLL over COM7) among them.
build_windows
(cd "$build64" && WINEPREFIX="$build64/wineprefix" ctest --output-on-failure -j "$(nproc)" --timeout 600) ||
  fail "the 64-bit Windows suites"

# 3. The 32-bit build, the one users get (built with the 64-bit one, in 1.).
# The driver entries are __stdcall with undecorated names, as the vendors'.
exports="$(i686-w64-mingw32-objdump -p "$build32/sim/lib/GPIB-32.dll")"
for name in ibclr ibdev ibonl ibrd ibrsp ibtrg ibwait ibwrt user_ibsta user_iberr user_ibcnt; do
  printf '%s\n' "$exports" | grep -qE "^[[:space:]]+\[ *[0-9]+\] $name\$" ||
    fail "the 32-bit GPIB-32.dll does not export $name undecorated"
done
[ "$failures" -eq 0 ] && echo "test-windows: ok   32-bit GPIB-32.dll exports the eleven names undecorated"
if [ "$wine32_ready" -eq 0 ]; then
  echo "test-windows: SKIPPED the 32-bit runs: 32-bit Wine cannot run here (see above)" >&2
  exit "$failures"
fi
wait "$prefix_made"
export WINEDLLOVERRIDES="$wine32_overrides"
run32="$work/run32"
mkdir -p "$run32"
cp "$build32/cli/nicolet2081-cli.exe" "$build32/sim/lib/GPIB-32.dll" "$run32/"
export WINEARCH=win32
cd "$run32"
if WINEPREFIX="$build32/wineprefix" "$wine32" nicolet2081-cli.exe --raw raw.txt >out.log 2>&1 &&
  [ "$(wc -l <raw.txt)" -eq 4103 ]; then
  echo "test-windows: ok   32-bit transfer through the stdcall GPIB-32.dll"
else
  fail "32-bit transfer"; cat out.log >&2
fi
# The 32-bit viewer draws that export without a window, as the Linux one.
cp "$build32/viewer/nicolet2081-view.exe" "$run32/"
"$linux_build/viewer/nicolet2081-view" --svg "$work/raw.svg" raw.txt
if WINEPREFIX="$build32/wineprefix" "$wine32" nicolet2081-view.exe --svg raw.svg raw.txt >out.log 2>&1 &&
  cmp -s raw.svg "$work/raw.svg"; then
  echo "test-windows: ok   32-bit viewer's SVG the same as the Linux one"
else
  fail "32-bit viewer's SVG"; cat out.log >&2
fi
echo previous >keep.txt
set +e
GPIBSIM_FAIL_READ=7 WINEPREFIX="$build32/wineprefix" "$wine32" nicolet2081-cli.exe keep.txt >out.log 2>err.log
code=$?
set -e
# Under qemu, Wine's own helpers may add lines of their own to the output.
if [ "$code" -eq 1 ] && tr -d '\r' <err.log | grep -qxF '2-ibrd error  ibsta = $C100  iberr = 6' &&
  [ "$(cat keep.txt)" = previous ]; then
  echo "test-windows: ok   32-bit driver failure reported, target kept"
else
  fail "32-bit driver failure: exit $code"; cat err.log >&2
fi
# A GPIB-32.dll in the current folder, none beside the program or along
# PATH: it is not the driver, and the load fails.
mkdir -p "$run32/planted" "$run32/alone"
cp "$build32/sim/lib/GPIB-32.dll" "$run32/planted/"
cp "$build32/cli/nicolet2081-cli.exe" "$run32/alone/"
set +e
# Unset, not empty: an empty WINEPATH leaves an empty entry in PATH, which
# names the current folder.
(cd "$run32/planted" && unset WINEPATH GPIBSIM_LOG &&
  WINEPREFIX="$build32/wineprefix" "$wine32" ../alone/nicolet2081-cli.exe --raw raw.txt >out.log 2>err.log)
code=$?
set -e
if [ "$code" -eq 1 ] && tr -d '\r' <"$run32/planted/err.log" | grep -qxF 'LoadLibrary FAILED!  126' &&
  [ ! -e "$run32/planted/raw.txt" ]; then
  echo "test-windows: ok   32-bit GPIB-32.dll in the current folder not loaded"
else
  fail "32-bit GPIB-32.dll in the current folder: exit $code"; cat "$run32/planted/err.log" >&2
fi
# The emulated Prologix controller of the Linux build; its port in
# EMULATOR_PORT, its process in EMULATOR_PID.
start_emulator() {
  "$linux_build/tests/drivers/prologix/prologix_emulator" "$@" >"$work/emulator.port" &
  EMULATOR_PID=$!
  for _ in $(seq 100); do [ -s "$work/emulator.port" ] && break; sleep 0.05; done
  EMULATOR_PORT=$(head -n1 "$work/emulator.port")
}
# Under qemu, Wine may return a moment before the file the program renamed
# into place shows; and now and then a Wine start crashes before the
# program runs (exit code 0, no output at all): that start is made again,
# once.
wait_for_file() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}
run_until_written() {  # file, log, command...
  file=$1 log=$2
  shift 2
  for _ in 1 2; do
    "$@" >"$log" 2>&1 || return 1
    wait_for_file "$file" && return 0
    [ -s "$log" ] && return 1
  done
  return 1
}
# The export the simulated driver gives under Linux, to compare with.
reference() {  # file, locale, options...
  file=$1 locale=$2
  shift 2
  LC_ALL="$locale" LD_LIBRARY_PATH="$linux_build/sim/lib" "$linux_build/cli/nicolet2081-cli" "$@" "$file"
}
# The Prologix GPIB-32.dll beside the program, the port in GPIB_PROLOGIX.
prologix_run="$work/prologix"
mkdir -p "$prologix_run"
cp "$build32/cli/nicolet2081-cli.exe" "$build32/drivers/prologix-dll/GPIB-32.dll" "$prologix_run/"
reference "$work/scaled.txt" en_US.UTF-8 -2 -s ';'
start_emulator --tcp --eoi=never --after=silent
if run_until_written "$prologix_run/scaled.txt" "$prologix_run/out.log" env -C "$prologix_run" \
  GPIB_PROLOGIX="$EMULATOR_PORT" LC_ALL=en_US.UTF-8 WINEPREFIX="$build32/wineprefix" \
  "$wine32" nicolet2081-cli.exe -2 -s ';' scaled.txt && cmp -s "$prologix_run/scaled.txt" "$work/scaled.txt"; then
  echo "test-windows: ok   32-bit Prologix GPIB-32.dll over TCP: the simulated driver's export"
else
  fail "32-bit Prologix GPIB-32.dll over TCP"; cat "$prologix_run/out.log" >&2
fi
kill "$EMULATOR_PID"
# The 32-bit DLL over the emulated VXI-11 gateway, in a network namespace
# of its own (port 111 there; skipped, 77, without root): one transfer.
vxi11_failures=0
sh "$vxi11_tests/in_private_network.sh" sh "$vxi11_tests/wine_gateway.sh" "$linux_build" "$build32" "$wine32" \
  transfer || vxi11_failures=$?
[ "$vxi11_failures" -eq 77 ] || failures=$((failures + vxi11_failures))
# The same DLL built for 64 bits, its port COM7 in prologix.conf beside it,
# COM7 mapped to the emulated controller's pseudo-terminal: Wine's serial
# port path without qemu in the way (see 4.).
com64_run="$work/com64"
mkdir -p "$com64_run"
cp "$build64/cli/nicolet2081-cli.exe" "$build64/drivers/prologix-dll/GPIB-32.dll" "$com64_run/"
printf 'port = COM7\r\n' >"$com64_run/prologix.conf"
reference "$work/raw-fr.txt" fr_FR.UTF-8 -r
start_emulator --eoi=record
ln -sfn "$EMULATOR_PORT" "$build64/wineprefix/dosdevices/com7"
# EOI after every record: a read of the serial port each record, where a
# read that waits on after its bytes have come stalls the transfer.
if (cd "$com64_run" && LC_ALL=fr_FR.UTF-8 WINEARCH=win64 WINEPREFIX="$build64/wineprefix" \
  timeout 120 "$wine64" nicolet2081-cli.exe -r raw.txt >out.log 2>&1) && cmp -s "$com64_run/raw.txt" "$work/raw-fr.txt"; then
  echo "test-windows: ok   64-bit Prologix GPIB-32.dll over COM7: the simulated driver's export"
else
  fail "64-bit Prologix GPIB-32.dll over COM7"; cat "$com64_run/out.log" >&2
fi
kill "$EMULATOR_PID"
rm -f "$build64/wineprefix/dosdevices/com7"
window="$(find "$build32" -name nicolet2081.exe -print -quit)"
if [ -n "$window" ]; then
  # Opened on a private X server until its caption shows, then closed with
  # Alt+Q as a user would; the first key after the focus moves can be lost,
  # and Escape does nothing in the window. Its exit code must be 0.
  cp "$window" "$run32/"
  if xvfb-run -a sh -c '
      WINEPREFIX="$1" "$2" nicolet2081.exe & app=$!
      main=$(timeout 120 xdotool search --sync --onlyvisible --name "Acquisition du Nicolet 2081" | head -n1)
      [ -n "$main" ] || { kill $app; exit 1; }
      xdotool windowfocus --sync "$main" key Escape sleep 0.3 key alt+q
      for _ in $(seq 1 600); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
      kill -0 $app 2>/dev/null && { kill $app; exit 1; }
      wait $app' sh "$build32/wineprefix" "$wine32" 2>window.log; then
    echo "test-windows: ok   32-bit window opened and closed"
  else
    fail "32-bit window"; cat window.log >&2
  fi
else
  echo "test-windows: SKIPPED the 32-bit window: nicolet2081.exe is not part of this build yet" >&2
fi

# 4. The installer, silently, and its uninstaller: every file in place, then
# nothing left.
prefix="$build32/wineprefix"
installed="$prefix/drive_c/Program Files/Nicolet 2081"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Nicolet 2081"
# Wine's own helpers may crash under qemu and say so; that output is shown
# only when a check fails.
setup="$(ls "$build32"/dist/nicolet2081-*-setup.exe)"
# Beside the program the Prologix driver would take the place of a card's
# driver: a plain install leaves it out; the same installer run again with
# the component adds it over that install.
# What a run stopped half way may have left installed would hide a file
# the installer fails to put.
rm -rf "$installed" "$menu"
WINEPREFIX="$prefix" "$wine32" "$setup" /S 2>install.log
[ -f "$installed/nicolet2081-cli.exe" ] || fail "the installer did not put nicolet2081-cli.exe in Program Files"
[ ! -e "$installed/GPIB-32.dll" ] || fail "the Prologix GPIB-32.dll was installed without being asked for"
WINEPREFIX="$prefix" "$wine32" "$setup" /S /PROLOGIX=COM7 2>>install.log
for file in nicolet2081-cli.exe README.txt LICENSE.txt nicolet2081.ico uninstall.exe GPIB-32.dll prologix.conf; do
  [ -f "$installed/$file" ] || fail "the installer did not put $file in Program Files"
done
tr -d '\r' <"$installed/prologix.conf" | grep -qx 'port = COM7' || fail "prologix.conf does not name COM7"
# The installed program finds the adapter through prologix.conf beside it.
# Under qemu, 32-bit Wine has crashed in a thread of its own on a serial
# port (exit code 0, no file, nothing of the program's on its output, at
# most qemu's "uncaught target signal 11"); the same code passes over COM7
# under 64-bit Wine above. Should that happen, the installed DLL is checked
# over TCP instead, GPIB_PROLOGIX winning over the file, and the COM7 run
# is reported skipped; anything else is a failure.
start_emulator --eoi=block
ln -sfn "$EMULATOR_PORT" "$prefix/dosdevices/com7"
installed_run() {  # log, environment...
  log=$1
  shift
  (cd "$work" && env "$@" LC_ALL=fr_FR.UTF-8 WINEPREFIX="$prefix" timeout 600 "$wine32" \
    "$installed/nicolet2081-cli.exe" -r installed.txt >"$log" 2>&1) && wait_for_file "$work/installed.txt"
}
if installed_run com7.log; then
  if cmp -s "$work/installed.txt" "$work/raw-fr.txt"; then
    echo "test-windows: ok   the installed Prologix GPIB-32.dll over COM7: the simulated driver's export"
  else
    fail "the installed Prologix GPIB-32.dll over COM7: another export"
  fi
# Nothing of the program's own: no line but qemu's and the Wine server's.
elif [ ! -e "$work/installed.txt" ] && ! grep -qv '^qemu: uncaught target signal\|^0x\|^ ' "$work/com7.log"; then
  echo "test-windows: SKIPPED the installed Prologix GPIB-32.dll over COM7: qemu crashed 32-bit Wine" >&2
  kill "$EMULATOR_PID"
  start_emulator --tcp --eoi=block
  if installed_run tcp.log GPIB_PROLOGIX="$EMULATOR_PORT" && cmp -s "$work/installed.txt" "$work/raw-fr.txt"; then
    echo "test-windows: ok   the installed Prologix GPIB-32.dll over TCP: the simulated driver's export"
  else
    fail "the installed Prologix GPIB-32.dll over TCP"; grep -v '^0x\|^ ' "$work/tcp.log" | head -20 >&2
  fi
else
  fail "the installed Prologix GPIB-32.dll over COM7"; grep -v '^0x\|^ ' "$work/com7.log" | head -20 >&2
fi
kill "$EMULATOR_PID"
rm -f "$prefix/dosdevices/com7"
[ -z "$window" ] || [ -f "$installed/nicolet2081.exe" ] || fail "the installer did not put nicolet2081.exe"
[ -f "$menu/Nicolet 2081.lnk" ] || fail "no Start-menu entry"
[ -f "$installed/nicolet2081-view.exe" ] || fail "the installer did not put nicolet2081-view.exe"
[ -f "$menu/Visionneuse Nicolet 2081.lnk" ] || fail "no Start-menu entry for the viewer"
# The uninstaller copies itself away and returns at once: wait for its copy.
WINEPREFIX="$prefix" "$wine32" "$installed/uninstall.exe" /S 2>>install.log
for _ in $(seq 1 300); do [ -e "$installed" ] || [ -e "$menu" ] || break; sleep 1; done
WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true  # writes the registry out
if [ -e "$installed" ] || [ -e "$menu" ] || grep -q 'Uninstall\\\\nicolet2081' "$prefix/system.reg"; then
  fail "the uninstaller left something behind"; cat install.log >&2
else
  echo "test-windows: ok   installed silently, uninstalled without a trace"
fi

exit "$failures"
