#!/bin/sh
# One export, two systems: the Linux and the Windows command line, each on
# its simulated driver, write the same file byte for byte under one locale
# and one set of options, and both viewers draw that file into the same
# SVG. Under the French locale the instrument's norms come with a comma, as
# an instrument read under a French mark must.
# Usage: same_export.sh LINUX_BUILD WINDOWS_BUILD LOCALE OPTIONS WINE-COMMAND...
# (OPTIONS one word, split at blanks: "-2 -s ;")
set -u
linux_build=$1 windows_build=$2 locale=$3 options=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

header="110+0000+00002.5E-031.0E-06"
[ "$locale" = fr_FR.UTF-8 ] && header="110+0000+00002,5E-031,0E-06"
export GPIBSIM_HEADER="$header" LC_ALL="$locale"

# shellcheck disable=SC2086
LD_LIBRARY_PATH="$linux_build/sim/lib" "$linux_build/cli/nicolet2081-cli" $options "$work/linux.txt" ||
  fail "the Linux command line failed"
# shellcheck disable=SC2086
WINEPATH="Z:$windows_build/sim/lib" "$@" "$windows_build/cli/nicolet2081-cli.exe" $options "$work/windows.txt" ||
  fail "the Windows command line failed"
cmp "$work/linux.txt" "$work/windows.txt" || fail "the exports under $locale with $options differ"

"$linux_build/viewer/nicolet2081-view" --svg "$work/linux.svg" "$work/linux.txt" ||
  fail "the Linux viewer failed"
"$@" "$windows_build/viewer/nicolet2081-view.exe" --svg "$work/windows.svg" "$work/linux.txt" ||
  fail "the Windows viewer failed"
cmp "$work/linux.svg" "$work/windows.svg" || fail "the viewers' SVGs under $locale with $options differ"
echo "PASS: the same export and the same SVG under $locale with $options"
