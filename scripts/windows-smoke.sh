#!/bin/sh
# Cross-builds the Windows programs and runs a few transfers of
# nicolet2081-cli.exe on the simulated GPIB-32.dll under Wine (Debian's
# wine64): the Windows loader, file and locale code paths, for real.
set -eu
cd "$(dirname "$0")/.."
echo "windows-smoke: cross-building the Windows programs" >&2
./scripts/cross-build-windows.sh >/dev/null
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
[ -x "$wine" ] || { echo "windows-smoke: needs Debian's wine64" >&2; exit 1; }
build="$(pwd)/${BUILD_DIR:-build-windows}"
work="$(mktemp -d)"
# The Wine server may still be writing into the prefix when the last
# program ends: wait for it before the folder goes.
trap 'WINEPREFIX="$work/prefix" wineserver -w 2>/dev/null; rm -rf "$work"' EXIT
cp "$build/cli/nicolet2081-cli.exe" "$build/sim/lib/GPIB-32.dll" "$work/"
# Another program holding a file open, shared for reading and writing only.
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -static -o "$work/hold_shared.exe" tests/wine/hold_shared.c
cd "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
echo "windows-smoke: running nicolet2081-cli.exe under Wine in a fresh prefix (its first start takes a minute)" >&2
failures=0
check() {  # name, expected exit code, command...
  name="$1" expected="$2"
  shift 2
  set +e
  "$@" >out.log 2>err.log
  code=$?
  set -e
  if [ "$code" -eq "$expected" ]; then echo "ok   $name"; else
    echo "FAIL $name: exit $code, expected $expected"; cat err.log; failures=$((failures + 1)); fi
}
check "raw two channels" 0 "$wine" nicolet2081-cli.exe --raw -2 -s ';' raw.txt
[ "$(wc -l <raw.txt)" -eq 2055 ] || { echo "FAIL raw.txt has $(wc -l <raw.txt) lines"; failures=$((failures + 1)); }
check "scaled one channel" 0 "$wine" nicolet2081-cli.exe scaled.txt
[ "$(sed -n 9p scaled.txt)" = "$(printf '1E-6 0.245\r')" ] || { echo "FAIL scaled line 2"; failures=$((failures + 1)); }
mkdir folder
check "folder as target" 1 "$wine" nicolet2081-cli.exe folder
echo previous >keep.txt
check "bus failure" 1 env GPIBSIM_FAIL_READ=7 "$wine" nicolet2081-cli.exe keep.txt
[ "$(cat keep.txt)" = previous ] || { echo "FAIL keep.txt changed"; failures=$((failures + 1)); }
expect() {  # what, condition...
  what="$1"
  shift
  "$@" || { echo "FAIL $what"; failures=$((failures + 1)); }
}
lines() { [ -f "$1" ] && [ "$(wc -l <"$1")" -eq 4103 ]; }

check "drive-relative name" 0 "$wine" nicolet2081-cli.exe -r 'Z:drive.txt'
expect "Z:drive.txt did not land in the current folder of Z:" lines drive.txt
check "standard output" 0 "$wine" nicolet2081-cli.exe -r -
expect "standard output did not get the export" lines out.log
for device in NUL nul.txt; do
  check "device $device" 0 "$wine" nicolet2081-cli.exe -r "$device"
done
expect "a device name became a file" [ -z "$(ls | grep -i -e '^nul')" ]
echo old >held.txt
check "file held open by another program" 0 "$wine" hold_shared.exe held.txt nicolet2081-cli.exe -r held.txt
expect "the held file was not written in place" lines held.txt
echo old >linked.txt
ln linked.txt linked2.txt
check "file with two names" 0 "$wine" nicolet2081-cli.exe -r linked.txt
expect "the second name of the file did not get the export" lines linked2.txt

# Ctrl+C during the sample reads: Wine turns SIGINT into the console's
# Ctrl+C event.
echo previous >stopped.txt
set +e
GPIBSIM_LATENCY_US=500 GPIBSIM_LOG=stop.log "$wine" nicolet2081-cli.exe -r stopped.txt >out.log 2>err.log &
pid=$!
for _ in $(seq 300); do grep -q '^ibrd' stop.log 2>/dev/null && break; sleep 0.1; done
sleep 0.3
kill -INT "$pid"
wait "$pid"
code=$?
set -e
if [ "$code" -eq 130 ]; then echo "ok   Ctrl+C during the reads"; else
  echo "FAIL Ctrl+C during the reads: exit $code, expected 130"; cat err.log; failures=$((failures + 1)); fi
expect "Ctrl+C said: $(cat err.log)" [ "$(tr -d '\r' <err.log)" = "Transfert interrompu." ]
expect "Ctrl+C changed the target" [ "$(cat stopped.txt)" = previous ]
expect "Ctrl+C did not release the instrument: $(tail -n3 stop.log | tr '\n' ' ')" \
  [ "$(tail -n3 stop.log | tr -d '\r' | tr '\n' ' ')" = "ibclr 1 ibonl 1 0 unload " ]

expected="GPIB-32.dll drive.txt folder held.txt hold_shared.exe keep.txt linked.txt linked2.txt nicolet2081-cli.exe raw.txt scaled.txt stopped.txt"
found="$(ls | grep -v -e '^prefix$' -e '\.log$' | tr '\n' ' ' | sed 's/ $//')"
[ "$found" = "$expected" ] || { echo "FAIL stray or missing files: $found"; failures=$((failures + 1)); }
exit "$failures"
