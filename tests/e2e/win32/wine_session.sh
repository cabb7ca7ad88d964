# Helpers for running the Windows programs under Wine on a private Xvfb.
# Sourced after tests/e2e/x_session.sh.

# Wine's edit controls take no Ctrl+A: a field is selected from its start
# to its end.
FIELD_SELECT_KEYS="Home shift+End"

# Makes the Wine prefix $1 with the loader $2 on first use; later runs find
# it ready. Exports WINEPREFIX and quiets Wine.
# - Without a window manager Wine's windows are its own to place and map; a
#   managed window would wait two seconds for a manager at every hide.
# - These programs are 64-bit. Where qemu runs 32-bit programs through
#   binfmt_misc, Wine's 32-bit set-up alone would take minutes under it; a
#   CPU model qemu does not know makes that step fail at once.
prepare_wine_prefix() {
  local prefix=$1 emulator=$2 wineserver
  [ -x "$emulator" ] || { echo "SKIP: no Wine at $emulator (Debian package wine64)"; exit "$SKIPPED"; }
  export WINEPREFIX="$prefix" WINEDEBUG=-all
  mkdir -p "$(dirname "$prefix")"
  wineserver="${emulator%wine64}wineserver64"
  [ -x "$wineserver" ] || wineserver=wineserver
  flock "$prefix.lock" bash -c '
    [ -f "$WINEPREFIX/.nicolet-ready" ] && exit 0
    QEMU_CPU=none-such "$0" wineboot -u >/dev/null 2>&1
    "$0" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
    "$1" -w
    touch "$WINEPREFIX/.nicolet-ready"' "$emulator" "$wineserver"
}

# The start of every test here, whose arguments are WINEPREFIX EMULATOR
# PROGRAM DRIVER_DLL [RUNTIME_DLL...]: sets EMULATOR, PROGRAM, DRIVER and the
# array RUNTIME_DLLS, makes the prefix and starts the X session.
start_wine_test() {
  local prefix=$1
  EMULATOR=$2 PROGRAM=$3 DRIVER=$4
  shift 4
  RUNTIME_DLLS=("$@")
  require_x_tools
  prepare_wine_prefix "$prefix" "$EMULATOR"
  start_x_session
}

# Copies the program and its runtime DLLs into $SCRATCH/app, and the driver
# into the folder $1, by default beside the program as on an operator's
# machine.
install_program() {
  local driver_folder=${1:-$SCRATCH/app}
  mkdir -p "$SCRATCH/app" "$driver_folder"
  cp "$PROGRAM" "${RUNTIME_DLLS[@]}" "$SCRATCH/app/"
  cp "$DRIVER" "$driver_folder/"
}

# Starts the installed program under Wine with the C locale.
start_program() {
  start_app env LC_ALL=C "$EMULATOR" "$SCRATCH/app/$(basename "$PROGRAM")"
}

# The Windows name of a Unix path, through Wine's drive Z:.
windows_path() {
  printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"
}


# Waits for the main window, then asks by keyboard for a transfer into the
# file $1: the keys $2... first when given (chords such as alt+b, which
# choose the options), Alt+T, the file's Windows path typed into the
# system's save dialog, Return. MAIN and DIALOG are the two windows' ids. An
# existing file is chosen without a question.
ask_for_transfer_into() {
  local file=$1
  shift
  MAIN=$(wait_for_window "Acquisition du Nicolet 2081" "" 30) || fail "the window did not show"
  focus_window "$MAIN"
  # The first key after a change of focus can be lost; Escape does nothing
  # in the window, so it may go.
  xdotool key Escape
  sleep 0.2
  if [ "$#" -gt 0 ]; then
    xdotool key --delay 100 "$@"
    sleep 0.3
  fi
  xdotool key alt+t
  DIALOG=$(wait_for_window "Save As" "$MAIN" 20) || fail "the save dialog did not show"
  # The dialog may still be filling its fields when it shows: the name is
  # read back before Return.
  type_into_field "$DIALOG" "$(windows_path "$file")"
  xdotool key Return
  wait_until_gone "$DIALOG" || fail "the save dialog stayed open"
}
