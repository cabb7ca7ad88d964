#!/bin/sh
# The Prologix GPIB-32.dll of the 64-bit build under Wine, through COM7
# mapped to the emulated controller's pseudo-terminal, on the controllers
# the Linux tests hold the driver against
# (tests/drivers/prologix/adapters_people_own_test.cpp): each transfer writes the
# export the simulated driver gives, or fails in one line that says why,
# with exit code 1 and the earlier file kept.
# Usage: prologix_adapters.sh LINUX_BUILD WIN64_BUILD WINE64 [CASE]
# CASE is one case's short name (CTest runs each case as a test of its
# own); without it every case runs. Prints one "ok" or "FAIL" line a case;
# exits with the number of failures. The cases share the prefix's COM7: one
# at a time.
set -u
linux_build="$(realpath -m "$1")" build64="$(realpath -m "$2")" wine64=$3 only=${4:-}
prefix="$build64/wineprefix"
work="$(mktemp -d)"
emulator_pid=
trap 'kill $emulator_pid 2>/dev/null; rm -f "$prefix/dosdevices/com7"; rm -rf "$work"' EXIT
cp "$build64/cli/nicolet2081-cli.exe" "$build64/drivers/prologix-dll/GPIB-32.dll" "$work/"
printf 'port = COM7\r\n' >"$work/prologix.conf"
failures=0 ran=0

# case SHORT NAME EXPECTED EMULATOR-OPTIONS..., where EXPECTED is
# "export", or "silent" (the whole output the simulated driver gives when
# the recorder is silent from the first sample), or a line the run must
# print for a failure; GPIBSIM_ variables come from the caller.
case_() {
  short=$1 name=$2 expected=$3
  shift 3
  [ -z "$only" ] || [ "$only" = "$short" ] || return 0
  ran=1
  if [ "$expected" = export ]; then
    LC_ALL=C LD_LIBRARY_PATH="$linux_build/sim/lib" "$linux_build/cli/nicolet2081-cli" -r "$work/reference.txt"
  elif [ "$expected" = silent ]; then
    (cd "$work" && GPIBSIM_FAIL_READ=1 LC_ALL=C LD_LIBRARY_PATH="$linux_build/sim/lib" \
      "$linux_build/cli/nicolet2081-cli" -r reference.txt >reference.log 2>&1)
  fi
  : >"$work/port"
  "$linux_build/tests/drivers/prologix/prologix_emulator" "$@" >"$work/port" &
  emulator_pid=$!
  for _ in $(seq 1200); do [ -s "$work/port" ] || kill -0 "$emulator_pid" 2>/dev/null || break; [ -s "$work/port" ] && break; sleep 0.05; done
  ln -sfn "$(head -n1 "$work/port")" "$prefix/dosdevices/com7"
  printf previous >"$work/out.txt"
  (cd "$work" && LC_ALL=C WINEARCH=win64 WINEPREFIX="$prefix" timeout 180 "$wine64" nicolet2081-cli.exe -r out.txt \
    >out.log 2>&1)
  code=$?
  kill "$emulator_pid" 2>/dev/null
  wait "$emulator_pid" 2>/dev/null
  if [ "$expected" = export ]; then
    [ "$code" -eq 0 ] && cmp -s "$work/out.txt" "$work/reference.txt"
  elif [ "$expected" = silent ]; then
    [ "$code" -eq 1 ] && [ "$(cat "$work/out.txt")" = previous ] &&
      [ "$(tr -d '\r' <"$work/out.log")" = "$(cat "$work/reference.log")" ]
  else
    [ "$code" -eq 1 ] && [ "$(cat "$work/out.txt")" = previous ] &&
      tr -d '\r' <"$work/out.log" | grep -qF "$expected"
  fi
  if [ $? -eq 0 ]; then
    echo "test-windows: ok   Prologix GPIB-32.dll over COM7, $name"
  else
    echo "test-windows: FAIL Prologix GPIB-32.dll over COM7, $name: exit $code" >&2
    tr -d '\r' <"$work/out.log" | head -8 >&2
    failures=$((failures + 1))
  fi
}

case_ ar488_115200_eoi_block "AR488 at 115200, EOI at the end" export --kind=ar488 --baud=115200 --eoi=block
case_ ar488_115200_eoi_record "AR488 at 115200, EOI every record" export --kind=ar488 --baud=115200 --eoi=record
case_ ar488_no_eoi "AR488, no EOI, silent after its block" export --kind=ar488 --eoi=never --after=silent
case_ ar488_verbose "AR488 left verbose with its handshake flags" export --kind=ar488 --verbose --flags=7 --eoi=block
case_ ar488_named_gpib_usb "AR488 named GPIB-USB" export --kind=ar488 --version-text=GPIB-USB --eoi=record
case_ ar488_as_prologix "AR488 that calls itself a Prologix" export --kind=ar488 \
  "--version-text=Prologix GPIB-USB Controller version 6.107" --eoi=block
case_ usb_16ms_eoi_block "Prologix USB 16 ms, EOI at the end" export --usb-latency-ms=16 --eoi=block
case_ usb_1ms_eoi_record "Prologix USB 1 ms, EOI every record" export --usb-latency-ms=1 --eoi=record
case_ usb_host_stops_read "Prologix whose reads a host byte stops" export --host-stops-read --usb-latency-ms=16 --eoi=block
GPIBSIM_SHORT_READS=2:5,3000:6 case_ short_records "short records ended by EOI" export --usb-latency-ms=16 --eoi=block
case_ ar488_late_writes "AR488 0.51.09, which ends writes late" "GPIB-32.dll: COM7: the AR488 there runs firmware 0.51.09" \
  --kind=ar488 --firmware=0.51.09
case_ hangs_at_write "a controller that hangs at the write" "GPIB-32.dll: COM7 stopped answering" --eoi=block --hang-at-data
case_ endless_output "an instrument that never ends its output" \
  "GPIB-32.dll: COM7: the instrument at GPIB address 14 goes on sending" --eoi=never
GPIBSIM_FAIL_READ=7 case_ silent_recorder "a recorder silent from sample 7" '2-ibrd error  ibsta = $C100  iberr = 6' \
  --kind=ar488 --eoi=record
case_ unplugged "an adapter unplugged during the samples" "GPIB-32.dll: COM7 went away" --eoi=record --drop-after-bytes=700
# Boards that restart when the port opens, a clone's answers, a recorder
# that is off behind an adapter an earlier user left at its longest
# time-out.
case_ mega_stk500v2 "AR488 on a Mega, stk500v2" export --kind=ar488 --baud=115200 --eoi=record --boot=stk500v2 \
  --restart-ms=20 --no-greeting
case_ uno_optiboot "AR488 on an Uno, optiboot" export --kind=ar488 --baud=115200 --eoi=block --boot=optiboot \
  --restart-ms=20 --no-greeting
case_ esp32_banner "AR488 on an ESP32, ROM banner" export --kind=ar488 --baud=115200 --eoi=block --boot=esp32 \
  --restart-ms=400
case_ cr_only_clone "a clone answering with CR alone" export --cr-only --usb-latency-ms=1 --eoi=record
case_ ar488_recorder_off "AR488, the recorder off" silent --kind=ar488 --eoi=record --recorder-off \
  --saved-read-tmo-ms=32000
case_ prologix_recorder_off "Prologix, the recorder off" silent --eoi=record --recorder-off --saved-read-tmo-ms=3000
[ "$ran" -eq 1 ] || { echo "test-windows: FAIL no case named $only" >&2; exit 1; }
exit "$failures"
