# Helpers for driving the window under a private Xvfb with xdotool. Sourced
# by the end-to-end scripts; every wait polls with a deadline.

# CTest's code for a test that cannot run here.
readonly SKIPPED=77

require_x_tools() {
  local tool
  for tool in Xvfb xdotool xclip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (Debian packages xvfb, xdotool and xclip)"
      exit "$SKIPPED"
    fi
  done
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${SCRATCH:-}" ]; then
    [ -s "$SCRATCH/app.err" ] && { echo "--- the program's stderr:" >&2; cat "$SCRATCH/app.err" >&2; }
    echo "--- windows shown: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    [ -f "$SCRATCH/sim.log" ] && echo "--- simulator log: $(wc -l <"$SCRATCH/sim.log") lines, last: $(tail -n1 "$SCRATCH/sim.log")" >&2
    find "$SCRATCH" -name '*.txt' -exec wc -l {} + >&2 2>/dev/null
  fi
  exit 1
}

# A scratch folder for the run, and a private X server on a free display.
# Sets SCRATCH, DISPLAY, XDG_CONFIG_HOME, XDG_RUNTIME_DIR.
start_x_session() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/nicolet-e2e-XXXXXX")
  mkdir -m 700 "$SCRATCH/runtime" "$SCRATCH/config"
  export XDG_RUNTIME_DIR="$SCRATCH/runtime" XDG_CONFIG_HOME="$SCRATCH/config"
  Xvfb -displayfd 1 -screen 0 1024x768x24 -noreset -nolisten tcp >"$SCRATCH/display" 2>"$SCRATCH/xvfb.log" &
  XVFB_PID=$!
  trap stop_x_session EXIT
  local waited=0
  until [ -s "$SCRATCH/display" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$SCRATCH/xvfb.log")"
    [ "$waited" -lt 100 ] || fail "Xvfb gave no display number"
    sleep 0.05
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n1 "$SCRATCH/display")"
}

stop_x_session() {
  if [ -n "${APP_PID:-}" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null; fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [ -n "${SCRATCH:-}" ] && rm -rf "$SCRATCH"
}

# Starts the window program in the background; APP_PID is its process.
start_app() {
  "$@" >"$SCRATCH/app.out" 2>"$SCRATCH/app.err" &
  APP_PID=$!
}

# The id of a visible window whose whole title is $1 and whose id is not in
# the list $2 (blank-separated), waiting up to $3 seconds.
wait_for_window() {
  local title=$1 known=" ${2:-} " limit=${3:-10} id deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
      case "$known" in *" $id "*) ;; *) echo "$id"; return 0 ;; esac
    done
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# The keys that select the whole of a one-line field: Qt's line edit takes
# Ctrl+A, even while a completer's list is shown.
FIELD_SELECT_KEYS="ctrl+a"

# What window $1 puts on the clipboard when it gets the keys $2, read from
# the clipboard. The clipboard holds a mark of ours first, so that a copy the
# program has not made yet is never taken for its text.
copied_text() {
  local window=$1 keys=$2 mark text deadline
  mark="nicolet-e2e-mark-$$-$RANDOM"
  printf '%s' "$mark" | xclip -selection clipboard -i >/dev/null 2>&1
  focus_window "$window"
  # shellcheck disable=SC2086
  xdotool key $keys
  deadline=$(($(date +%s%N) + 10 * 1000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    text=$(xclip -selection clipboard -o 2>/dev/null) && [ "$text" != "$mark" ] && {
      printf '%s' "$text"
      return 0
    }
    sleep 0.05
  done
  return 1
}

# The whole text of the field that has the keyboard in window $1, as the
# program gives it away: selected (FIELD_SELECT_KEYS) and copied with Ctrl+C.
field_text() {
  copied_text "$1" "$FIELD_SELECT_KEYS ctrl+c"
}

# Types $2 into the field that has the keyboard in window $1, over whatever
# it held, and reads it back until it holds exactly that text: on a loaded
# machine a dialog may still be filling its field in when the typing
# starts, and a completer may take keys for itself. Does not press Return.
type_into_field() {
  local window=$1 text=$2 got="" tries
  for tries in 1 2 3 4 5; do
    focus_window "$window"
    # shellcheck disable=SC2086
    xdotool key $FIELD_SELECT_KEYS
    xdotool type --delay 5 "$text"
    got=$(field_text "$window") && [ "$got" = "$text" ] && return 0
    echo "window $window: typed '$text', its field held '$got'; typing it again" >&2
  done
  fail "the field of window $window never held '$text' (last: '$got')"
}

# Types a file name into the save dialog $1 and confirms it. The dialog's
# completer shows its list as a window of its own, named after the
# application, and while it is shown it takes Return for itself; Escape
# closes only the list.
answer_save_dialog() {
  local dialog=$1 name=$2 tries
  type_into_field "$dialog" "$name"
  for tries in $(seq 20); do
    xdotool search --onlyvisible --name '^Nicolet 2081$' >/dev/null 2>&1 || break
    xdotool key Escape
    sleep 0.1
  done
  # The list's Escape may have come before the list itself: the name is
  # read back once more just before Return.
  [ "$(field_text "$dialog")" = "$name" ] || type_into_field "$dialog" "$name"
  xdotool key Return
  if ! wait_until_gone "$dialog" 5; then
    # A completer list that showed only after the check above took the
    # Return for itself; the next one accepts the name.
    focus_window "$dialog"
    xdotool key Return
    wait_until_gone "$dialog" || fail "the save dialog stayed open"
  fi
}

# Starts the window program $1 on the simulator in $2 over an earlier
# export, $SCRATCH/out/wave.txt, and asks by keyboard for a transfer into
# it: Alt+T, then its name typed into the save dialog. MAIN and DIALOG are
# the two windows' ids. The simulator's settings are the caller's exports.
start_transfer_over_earlier_export() {
  local program=$1 simulator=$2
  mkdir "$SCRATCH/out"
  printf 'previous' >"$SCRATCH/out/wave.txt"
  start_app env LD_LIBRARY_PATH="$simulator" LC_ALL=C "$program"
  ask_for_transfer_into "$SCRATCH/out/wave.txt"
}

# Once the window started under the C locale shows (MAIN), Alt+T, and the
# save dialog (DIALOG) answered with the file $1.
ask_for_transfer_into() {
  MAIN=$(wait_for_window "Acquisition du Nicolet 2081") || fail "the window did not show"
  focus_window "$MAIN"
  xdotool key alt+t
  DIALOG=$(wait_for_window "Save As" "$MAIN") || fail "the save dialog did not show"
  answer_save_dialog "$DIALOG" "$1"
}

# Dismisses the driver's four error boxes with Return, one after the other,
# each a window not in the list $1, waiting up to $2 seconds for each to show
# and $3 seconds more before its key (Wine's boxes take a moment to listen).
dismiss_four_error_boxes() {
  local seen=$1 limit=${2:-10} settle=${3:-0} box id
  for box in 1 2 3 4; do
    id=$(wait_for_window "Erreur" "$seen" "$limit") || fail "error box $box did not show"
    seen="$seen $id"
    focus_window "$id"
    [ "$settle" = 0 ] || sleep "$settle"
    xdotool key Return
    if [ "$box" -lt 4 ]; then wait_until_gone "$id" || fail "error box $box stayed open"; fi
  done
}

# After the four error boxes, the box of plain words that names the likely
# cause, captioned "Information", not in the list $1: dismissed with Return,
# with the same waits as dismiss_four_error_boxes.
dismiss_advice_box() {
  local seen=$1 limit=${2:-10} settle=${3:-0} id
  id=$(wait_for_window "Information" "$seen" "$limit") || fail "no advice box after the four error boxes"
  focus_window "$id"
  [ "$settle" = 0 ] || sleep "$settle"
  xdotool key Return
}

# Waits for the advice box (a window not in the list $1) and fails unless
# its text holds $2. A Qt message box gives its caption, text and buttons
# away on Ctrl+C.
expect_advice_box_saying() {
  local seen=$1 words=$2 id text
  id=$(wait_for_window "Information" "$seen" 10) || fail "no advice box after the four error boxes"
  text=$(copied_text "$id" ctrl+c) || fail "the advice box gave away no text on Ctrl+C"
  case "$text" in
    *"$words"*) ;;
    *) fail "the advice box does not say \"$words\": $text" ;;
  esac
}

# Waits up to $2 seconds until window $1 is no longer shown.
wait_until_gone() {
  local id=$1 limit=${2:-10} deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$id" || return 0
    sleep 0.05
  done
  return 1
}

# Gives the keyboard to window $1: without a window manager nobody else does.
focus_window() {
  xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
}

# Waits up to $1 seconds for the program to end; its exit code goes into
# EXIT_CODE. Call it in the script's own shell, never as $(...): only the
# shell that started the program can wait for it, and a subshell's `wait`
# finds no such child and loses the code.
wait_for_exit() {
  local limit=$1 deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
  wait "$APP_PID"
  EXIT_CODE=$?
  APP_PID=
}

# Waits up to $3 seconds until file $1 holds $2 lines.
wait_for_lines() {
  local file=$1 lines=$2 limit=$3 deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    [ -f "$file" ] && [ "$(wc -l <"$file")" -eq "$lines" ] && return 0
    sleep 0.05
  done
  return 1
}
