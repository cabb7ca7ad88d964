#!/bin/bash
# Started where no display can be reached (none named, a stale DISPLAY over
# ssh, a WAYLAND_DISPLAY naming no compositor), the window program says so
# in one line that names the variable and points to nicolet2081-cli, and
# exits 1 instead of Qt's abort. The viewer's line names itself and its
# --svg drawing instead.
# Usage: window_without_display.sh PROGRAM [NAME WITHOUT_A_WINDOW] [ARGUMENT]...
set -u
program=$1 name=${2:-nicolet2081} alternative=${3:-nicolet2081-cli}
shift $(($# < 3 ? $# : 3))
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
failures=0

check() {
  local expected=$1
  shift
  local settings=("$@") err code
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "${settings[@]}" "$program" "${arguments[@]}" 2>&1 >/dev/null)
  code=$?
  if [ "$code" -ne 1 ]; then
    echo "FAIL ($*): exit code $code, expected 1; said: $err" >&2
    failures=$((failures + 1))
  elif [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ]; then
    echo "FAIL ($*): more than one line: $err" >&2
    failures=$((failures + 1))
  else
    case "$err" in
      "$name: no display to open the window on ($expected"*"$alternative"*) ;;
      *) echo "FAIL ($*): unexpected message: $err" >&2; failures=$((failures + 1)) ;;
    esac
  fi
}

arguments=("$@")
check "DISPLAY is not set"
check "DISPLAY=:77 cannot be opened" DISPLAY=:77
check "WAYLAND_DISPLAY=wayland-77 cannot be opened" WAYLAND_DISPLAY=wayland-77
[ "$failures" -eq 0 ] || exit 1
echo "PASS: no display, one clear line naming the variable, exit code 1"
