#!/bin/bash
# The viewer, nicolet2081-view.exe, under Wine on Xvfb. Without a window:
# --svg writes the drawing and exits 0, a file that is not an export is
# refused on standard error with exit code 1 and no drawing, bad usage
# exits 2. With its window: the picture of an export made by the command
# line from the simulated instrument, checked pixel by pixel against the
# core's layout; the file replaced (a temporary renamed over it, as a
# transfer does) by another export, then by a file that is not one (the
# refusal and no plot), then by the first again; the file removed (the
# picture stays); Alt+F then Q ends the program with exit code 0.
# Usage: viewer_win32_e2e.sh WINEPREFIX EMULATOR VIEWER DRIVER_DLL [RUNTIME_DLL...]
# with NICOLET_CLI and NICOLET_PIXELS_CHECK naming nicolet2081-cli.exe and
# viewer_pixels_check.exe.
set -u
here=$(dirname "$0")
. "$here/../x_session.sh"
. "$here/wine_session.sh"
start_wine_test "$@"

install_program
app="$SCRATCH/app"
cp "$NICOLET_CLI" "$NICOLET_PIXELS_CHECK" "$app/"
data="$SCRATCH/data"
mkdir "$data"
cd "$data" || fail "no scratch folder"
export LC_ALL=C

# Two exports from the simulated instrument: scaled with two channels, and
# raw with one.
GPIBSIM_HEADER="110+0000+00002.5E-031.0E-06" "$EMULATOR" "$app/nicolet2081-cli.exe" -2 -s ';' two.txt >cli.log 2>&1 ||
  fail "no two-channel export: $(cat cli.log)"
"$EMULATOR" "$app/nicolet2081-cli.exe" -r one.txt >cli.log 2>&1 || fail "no raw export: $(cat cli.log)"
printf 'Ceci n est pas un export\r\n' >bad.txt

# ---- Without a window: what a script sees.
view() { "$EMULATOR" "$app/nicolet2081-view.exe" "$@"; }
view --svg two.svg two.txt >svg.out 2>svg.err
code=$?
[ "$code" -eq 0 ] || fail "--svg exit code $code: $(cat svg.err)"
[ ! -s svg.out ] && [ ! -s svg.err ] || fail "--svg said something: $(cat svg.out svg.err)"
head -c 5 two.svg | grep -qx '<?xml' || fail "two.svg is not an SVG document"
grep -q '<title>two.txt</title>' two.svg || fail "two.svg does not name the file"
[ "$(grep -c '<polyline' two.svg)" -eq 2 ] || fail "two.svg has not two lines"
view --svg bad.svg bad.txt >svg.out 2>svg.err
code=$?
[ "$code" -eq 1 ] || fail "a file that is not an export: exit code $code"
tr -d '\r' <svg.err | grep -q '^Ligne 1 : ' || fail "no refusal on standard error: $(cat svg.err)"
[ ! -e bad.svg ] || fail "a refused file gave a drawing"
[ "$(view --help | tr -d '\r' | head -n1)" = 'Usage: nicolet2081-view [OPTION]... FILE' ] || fail "--help"
view --no-such-option >/dev/null 2>svg.err
code=$?
[ "$code" -eq 2 ] || fail "bad usage: exit code $code"
echo "ok: --svg, the refusal, --help and bad usage without a window"

# ---- The window.
screen_matches() {  # export file or --no-plot; up to $2 tries, a second apart
  local expected=$1 tries=${2:-1} try arg
  arg=$expected
  [ "$expected" = --no-plot ] || arg=$(windows_path "$expected")
  for try in $(seq "$tries"); do
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmdepth 255 >"$SCRATCH/screen.ppm" 2>/dev/null
    "$EMULATOR" "$app/viewer_pixels_check.exe" "$arg" "$(windows_path "$SCRATCH/screen.ppm")" >check.log 2>&1 &&
      return 0
    sleep 1
  done
  cat check.log >&2
  head -c 20 "$SCRATCH/screen.ppm" | od -c | head -2 >&2
  return 1
}
# As a transfer puts its export in place.
replace_with() {
  cp "$1" .shown.tmp
  mv -f .shown.tmp shown.txt
}

cp two.txt shown.txt
start_app env LC_ALL=C "$EMULATOR" "$app/nicolet2081-view.exe" shown.txt
# The dash between the name and the program is more than one byte in the
# C locale.
MAIN=$(wait_for_window "shown.txt .* Visionneuse Nicolet 2081" "" 60) || fail "the viewer's window did not show"
screen_matches two.txt 10 || fail "the two channels are not where the core put them"
echo "ok: the picture: $(tr '\n' ' ' <check.log)"

replace_with one.txt
screen_matches one.txt 10 || fail "the replaced file was not drawn again"
echo "ok: replaced, drawn again: $(tr '\n' ' ' <check.log)"

replace_with bad.txt
screen_matches --no-plot 10 || fail "a file that is not an export: a plot, or no refusal"
echo "ok: refused: $(tr '\n' ' ' <check.log)"

replace_with two.txt
screen_matches two.txt 10 || fail "the export back in place was not drawn"
rm shown.txt
sleep 2
screen_matches two.txt || fail "the picture went with the file"
echo "ok: the file removed, its last picture stays"

focus_window "$MAIN"
xdotool key Escape
sleep 0.3
xdotool key alt+f
sleep 0.5
xdotool key q
wait_for_exit 20 || fail "the viewer did not end after Alt+F, Q"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Alt+F, Q"
echo "PASS: the viewer's window under Wine, pixel for pixel where the core put them"
