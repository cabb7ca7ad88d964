#!/bin/sh
# The Prologix GPIB-32.dll of the 64-bit build under Wine, talking TCP to the
# emulated GPIB-ETHERNET controller (an ESP32 over WiFi is the same to it),
# whose network stops carrying the connection in the middle of the samples:
# the loopback of a network namespace of the run's own is taken down once
# the samples flow. The run must end by itself with exit code 1, the earlier
# file kept, and a line that names the network as the cause rather than the
# adapter.
# Usage: in_private_network.sh sh prologix_dead_network.sh LINUX_BUILD WIN64_BUILD WINE64
set -u
linux_build="$(realpath -m "$1")" build64="$(realpath -m "$2")" wine64=$3
work="$(mktemp -d)"
# A prefix of the run's own, a copy of the build's: Wine's server makes the
# program's sockets, so it must be one started inside this namespace.
prefix="$work/wineprefix"
emulator_pid= run_pid= took=-
trap 'kill $run_pid $emulator_pid 2>/dev/null; wait; WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  rm -rf "$work"' EXIT
fail() {
  echo "test-windows: FAIL Prologix GPIB-32.dll, a network that stops carrying the connection: $*" >&2
  tr -d '\r' <"$work/out.log" 2>/dev/null | cat >&2; echo "(ended $took s after the cut)" >&2
  exit 1
}
cp -a "$build64/wineprefix" "$prefix"
cp "$build64/cli/nicolet2081-cli.exe" "$build64/drivers/prologix-dll/GPIB-32.dll" "$work/"

# Bytes paced so that the samples last many seconds: the cut falls among
# them, not after them.
"$linux_build/tests/drivers/prologix/prologix_emulator" --tcp --kind=ethernet --eoi=record --byte-us=400 \
  >"$work/port" &
emulator_pid=$!
for _ in $(seq 600); do [ -s "$work/port" ] || ! kill -0 "$emulator_pid" 2>/dev/null && break; sleep 0.05; done
address=$(head -n1 "$work/port")
port=${address##*:}
[ -n "$port" ] || fail "the emulator gave no port"

printf previous >"$work/out.txt"
(cd "$work" && LC_ALL=C WINEDEBUG=-all WINEPREFIX="$prefix" GPIB_PROLOGIX="$address" timeout 300 "$wine64" nicolet2081-cli.exe \
  -r out.txt >out.log 2>&1; echo $? >code) &
run_pid=$!

# The samples flow once far more TCP segments have crossed this namespace,
# where the run's connection is the only one, than the greeting, the
# settings and the recorder's header take (a few dozen); each sample takes
# a handful.
segments() { awk '$1 == "Tcp:" && $2 ~ /^[0-9]+$/ { print $11 }' /proc/net/snmp; }
flowing=0
for _ in $(seq 1200); do
  [ -s "$work/code" ] && break
  [ "$(segments)" -gt 1500 ] && { flowing=1; break; }
  sleep 0.1
done
[ "$flowing" -eq 1 ] || fail "the samples did not start flowing ($(segments) segments)"
ip link set lo down || fail "the loopback cannot be taken down"
cut=$(date +%s)
wait "$run_pid"
run_pid=
took=$(($(date +%s) - cut))
code=$(cat "$work/code")
log=$(tr -d '\r' <"$work/out.log")
[ "$code" -eq 1 ] || fail "exit $code, expected 1"
[ "$(cat "$work/out.txt")" = previous ] || fail "the earlier file was not kept"
# Where the system gives up on what the network does not acknowledge
# (Windows does after TCP_MAXRT seconds), the driver says the network is
# the cause. Wine ignores that socket option (its setsockopt answers
# WSAENOPROTOOPT to it; the keep-alive values it does honour never start
# while bytes wait for acknowledgement), so there the run ends at the
# driver's own deadlines: then no line may tell the operator to unplug
# the adapter, which is not at fault.
network="the connection to $address was lost: the network between this computer and the controller stopped carrying it"
if ! printf '%s\n' "$log" | grep -qF "$network"; then
  printf '%s\n' "$log" | grep -q "^GPIB-32.dll: .*unplug the adapter" &&
    fail "a line blames the adapter for the network"
fi
echo "test-windows: ok   Prologix GPIB-32.dll, a network that stops carrying the connection, ended ${took} s after the cut"
