#!/bin/sh
# The Debian package as an operator gets it: built by CPack from this build
# tree, clean under lintian, the expected files and no others, stripped
# binaries, unpacked into a scratch root where the installed demo runs a
# transfer on the simulator, the installed viewer draws its export, and the
# installed adapter answers for a card.
# Usage: deb_package_test.sh BUILD_DIR VERSION WITH_WINDOW(0|1)
set -u
build=$1 version=$2 with_window=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$scratch/out/nicolet2081_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$scratch/out")"

lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian found errors"; }
grep '^E:' "$scratch/lintian.log" && fail "lintian errors"

[ "$(dpkg-deb -f "$deb" Package)" = nicolet2081 ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
[ "$(dpkg-deb -f "$deb" Recommends)" = libgpib0 ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
dpkg-deb -f "$deb" Depends | grep -q 'libgpib' && fail "libgpib0 must not be a hard dependency"

root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x"
expected="usr/bin/nicolet2081-cli
usr/bin/nicolet2081-demo
usr/bin/nicolet2081-view
$libdir/libgpib-32.so
$libdir/nicolet2081/libgpib-32.so
usr/share/doc/nicolet2081/changelog.gz
usr/share/doc/nicolet2081/copyright
usr/share/man/man1/nicolet2081-cli.1.gz
usr/share/man/man1/nicolet2081-demo.1.gz
usr/share/man/man1/nicolet2081-view.1.gz"
if [ "$with_window" = 1 ]; then
  expected="$expected
usr/bin/nicolet2081
usr/bin/nicolet2081-view-qt
usr/share/applications/nicolet2081.desktop
usr/share/applications/nicolet2081-view.desktop
usr/share/man/man1/nicolet2081.1.gz
usr/share/man/man1/nicolet2081-view-qt.1.gz
usr/share/pixmaps/nicolet2081.xpm"
fi
expected=$(printf '%s\n' "$expected" | sort)
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "file list differs:
$(printf '%s\n' "$expected" >"$scratch/expected"; printf '%s\n' "$actual" | diff "$scratch/expected" -)"

for file in "$root"/usr/bin/nicolet2081-cli "$root"/usr/bin/nicolet2081-view "$root"/usr/bin/nicolet2081-view-qt \
            "$root"/usr/bin/nicolet2081 "$root/$libdir"/libgpib-32.so \
            "$root/$libdir"/nicolet2081/libgpib-32.so; do
  [ -e "$file" ] || continue
  sections=$(readelf -S -W "$file") || fail "$file is not ELF"
  printf '%s\n' "$sections" | grep -qE '\.(debug_info|symtab) ' && fail "$file is not stripped"
done
[ "$(readelf -d "$root/$libdir/libgpib-32.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')" = libgpib-32.so ] ||
  fail "the adapter's SONAME"
readelf --dyn-syms -W "$root/$libdir/libgpib-32.so" | grep -q ' ibdev$' || fail "the adapter does not export ibdev"
zcat "$root/usr/share/man/man1/nicolet2081-cli.1.gz" | grep -q '^\.TH NICOLET2081-CLI 1' || fail "man page"
zcat "$root/usr/share/man/man1/nicolet2081-view.1.gz" | grep -q '^\.TH NICOLET2081-VIEW 1' || fail "the viewer's man page"

# The project's licence, named as Debian names it and word for word, so that
# the package does not tell its users other terms than the source does.
copyright="$root/usr/share/doc/nicolet2081/copyright"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not give the Expat (MIT) licence"
sed -n '/^License: Expat$/,/^$/{/^License:/d;s/^ //;s/^\.$//;p}' "$copyright" >"$scratch/terms"
sed -n '/^Permission is hereby granted/,$p' "$(dirname "$0")/../../../LICENSE" | cmp -s - "$scratch/terms" ||
  fail "the copyright file's terms differ from LICENSE"
grep -E '^[EW]: .*copyright' "$scratch/lintian.log" && fail "lintian on the copyright file"

# The installed demo, from the unpacked tree and with nothing on the
# library path: the simulated instrument, through the installed program.
env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C \
  "$root/usr/bin/nicolet2081-demo" --raw "$scratch/demo.txt" 2>"$scratch/demo.err" ||
  fail "nicolet2081-demo failed: $(cat "$scratch/demo.err")"
LD_LIBRARY_PATH="$build/sim/lib" LC_ALL=C "$build/cli/nicolet2081-cli" --raw "$scratch/reference.txt" ||
  fail "the build tree's transfer failed"
cmp -s "$scratch/demo.txt" "$scratch/reference.txt" || fail "the demo's export differs from the build tree's"
[ "$(wc -l <"$scratch/demo.txt")" -eq 4103 ] || fail "the demo's export has $(wc -l <"$scratch/demo.txt") lines"

# The installed viewer draws that export without a display; with the window
# installed, it hands over to the window program beside it, which says in
# its own words that there is no display to open.
env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$root/usr/bin/nicolet2081-view" --svg "$scratch/demo.svg" "$scratch/demo.txt" ||
  fail "nicolet2081-view --svg failed on the demo's export"
head -c 5 "$scratch/demo.svg" | grep -q '^<?xml' || fail "the viewer's SVG"
grep -q '>demo.txt</text>' "$scratch/demo.svg" || fail "the viewer's SVG does not name the file"
if [ "$with_window" = 1 ]; then
  entry="$root/usr/share/applications/nicolet2081-view.desktop"
  grep -qx 'Exec=nicolet2081-view %f' "$entry" || fail "the viewer's desktop entry does not open a file"
  grep -qx 'MimeType=text/plain;text/csv;' "$entry" || fail "the viewer's desktop entry is not offered for exports"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C "$root/usr/bin/nicolet2081-view" "$scratch/demo.txt" \
    2>"$scratch/view.err"
  code=$?
  [ "$code" -eq 1 ] || fail "the viewer's window without a display: exit code $code"
  grep -q '^nicolet2081-view: no display to open the window on' "$scratch/view.err" ||
    fail "the installed viewer did not reach its window program: $(cat "$scratch/view.err")"
fi

# The installed command line with the installed adapter and no GPIB driver:
# the operator is told what to install.
env LD_LIBRARY_PATH="$root/$libdir" LC_ALL=C GPIB_ADAPTER_BACKEND= \
  "$root/usr/bin/nicolet2081-cli" --raw "$scratch/card.txt" 2>"$scratch/card.err"
code=$?
[ "$code" -eq 1 ] || fail "exit code $code without a GPIB driver"
grep -q '^libgpib-32.so: no GPIB driver can be loaded: libgpib.so.0: .*; libni4882.so: ' "$scratch/card.err" ||
  fail "no line naming the drivers and the loader's reasons: $(cat "$scratch/card.err")"
[ "$(tail -n1 "$scratch/card.err")" = "No GPIB driver is installed: install linux-gpib (libgpib.so.0) or NI-488.2 for Linux (libni4882.so), or set GPIB_PROLOGIX to the port of a Prologix-compatible adapter, then try again." ] ||
  fail "no plain-words line: $(cat "$scratch/card.err")"
echo "PASS: $(basename "$deb"), lintian clean of errors, files, stripped, demo, viewer and adapter run"
