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
trap 'rm -rf "$work"' EXIT
cp "$build/cli/nicolet2081-cli.exe" "$build/sim/lib/GPIB-32.dll" "$work/"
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
[ "$(ls | grep -c -v -e prefix -e '\.log$')" -eq 6 ] || { echo "FAIL stray files:"; ls; failures=$((failures + 1)); }
exit "$failures"
