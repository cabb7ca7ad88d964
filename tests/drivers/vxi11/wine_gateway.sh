#!/bin/sh
# The Windows GPIB-32.dll under Wine, with the Windows command line, through the emulated VXI-11 gateway (a Linux program) in a
# network namespace of the run's own, its portmapper on port 111 there: the
# gateway named by GPIB_VXI11 or by "vxi11 =" in prologix.conf beside the
# DLL, each transfer writing the export the simulated driver gives; and the
# gateway's failures, each in one plain line, exit code 1, the earlier file
# kept, no link left on the gateway.
# WINDOWS_BUILD is the 64-bit build with every case, or with "transfer" the
# 32-bit one (the one users get, slow under qemu) with one transfer.
# Usage: in_private_network.sh sh wine_gateway.sh LINUX_BUILD WINDOWS_BUILD WINE [transfer]
# Prints one "ok" or "FAIL" line a case; exits with the number of failures.
set -u
linux_build="$(realpath -m "$1")" windows_build="$(realpath -m "$2")" wine=$3 only=${4:-all}
emulator="$linux_build/tests/drivers/vxi11/vxi11_emulator"
work="$(mktemp -d)"
# A prefix of the run's own, a copy of the build's: Wine's server makes the
# program's sockets, so it must be one started inside this namespace, and a
# prefix elsewhere has a server of its own.
prefix="$work/wineprefix"
emulator_pid=
trap 'exec 3>&-; [ -n "$emulator_pid" ] && wait "$emulator_pid"; WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  rm -rf "$work"' EXIT
cp -a "$windows_build/wineprefix" "$prefix"
cp "$windows_build/cli/nicolet2081-cli.exe" "$windows_build/drivers/prologix-dll/GPIB-32.dll" "$work/"
LC_ALL=C LD_LIBRARY_PATH="$linux_build/sim/lib" "$linux_build/cli/nicolet2081-cli" -r "$work/reference.txt"
failures=0

# case NAME EXPECTED GATEWAY_VARIABLE CONF_LINE EMULATOR-OPTIONS..., where
# EXPECTED is "export", or a line the run must print for a failure;
# EMULATOR-OPTIONS "none" runs no gateway at all.
case_() {
  name=$1 expected=$2 variable=$3 conf=$4
  shift 4
  if [ "$1" != none ]; then
    rm -f "$work/gateway.in" "$work/gateway.out"
    mkfifo "$work/gateway.in"
    "$emulator" --log "$@" <"$work/gateway.in" >"$work/gateway.out" 2>"$work/gateway.log" &
    emulator_pid=$!
    exec 3>"$work/gateway.in"
    for _ in $(seq 200); do grep -q '^ready' "$work/gateway.out" 2>/dev/null && break; sleep 0.05; done
  fi
  printf '%s\r\n' "$conf" >"$work/prologix.conf"
  printf previous >"$work/out.txt"
  for _ in 1 2; do
    (cd "$work" && LC_ALL=C WINEPREFIX="$prefix" GPIB_VXI11="$variable" GPIB_VXI11_LOCK_WAIT=1 \
      timeout 300 "$wine" nicolet2081-cli.exe -r out.txt >out.log 2>&1)
    code=$?
    # Under qemu a Wine start now and then crashes before the program runs
    # (exit code 0, nothing written): that start is made again, once.
    [ "$code" -eq 0 ] && [ ! -s "$work/out.log" ] && [ "$(cat "$work/out.txt")" = previous ] || break
  done
  left=0
  if [ -n "$emulator_pid" ]; then
    exec 3>&-
    wait "$emulator_pid"
    emulator_pid=
    made=$(grep -c '^create_link .* -> error 0' "$work/gateway.log")
    gone=$(grep -c '^destroy_link .* -> error 0' "$work/gateway.log")
    # Each link made is destroyed by the run, but where the connection was
    # lost: its links went with it.
    case "$expected" in *"was lost"*) ;; *) left=$((made - gone)) ;; esac
  fi
  if [ "$expected" = export ]; then
    [ "$code" -eq 0 ] && cmp -s "$work/out.txt" "$work/reference.txt" && [ "$left" -eq 0 ]
  else
    [ "$code" -eq 1 ] && [ "$(cat "$work/out.txt")" = previous ] && [ "$left" -eq 0 ] &&
      tr -d '\r' <"$work/out.log" | grep -qF "$expected"
  fi
  if [ $? -eq 0 ]; then
    echo "test-windows: ok   GPIB-32.dll over a VXI-11 gateway, $name"
  else
    echo "test-windows: FAIL GPIB-32.dll over a VXI-11 gateway, $name: exit $code, links left $left" >&2
    tr -d '\r' <"$work/out.log" | head -8 >&2
    failures=$((failures + 1))
  fi
}

if [ "$only" = transfer ]; then
  case_ "$(basename "$windows_build"), named by GPIB_VXI11, EOI at the end" export 127.0.0.1 "" --eoi=block
  exit "$failures"
fi
case_ "named by GPIB_VXI11, EOI every record" export 127.0.0.1 "" --eoi=record
case_ "named in prologix.conf, EOI at the end" export "" "vxi11 = 127.0.0.1" --eoi=block
case_ "an HP E2050A's hpib in VISA's form, no EOI" export "TCPIP0::127.0.0.1::hpib::INTFC" "" \
  --interface=hpib --eoi=never
case_ "nothing on port 111" "Nothing answers on port 111 (the portmapper) of 127.0.0.1" 127.0.0.1 "" none
case_ "the interface name refused" "refuses the interface name 'gpib0'" 127.0.0.1 "" --interface=hpib
case_ "a lock another computer keeps" "Another computer is using the recorder at gpib0,14 through the gateway 127.0.0.1" \
  127.0.0.1 "" --locked-by-other
case_ "the connection lost mid-transfer" "The connection to the gateway 127.0.0.1 was lost during device_read" \
  127.0.0.1 "" --fault=device_read:100:drop

exit "$failures"
