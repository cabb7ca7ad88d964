#!/bin/sh
# Builds the 32-bit Windows programs (the card makers' GPIB-32.dll is 32-bit
# only): the window, the command line and the viewer, and packs them into
# dist/: nicolet2081-<version>-win32.zip and the installer
# nicolet2081-<version>-setup.exe (Debian's nsis).
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$(realpath -m "${WIN32_BUILD_DIR:-build-win32}")"
dist="$(realpath -m "${DIST_DIR:-dist}")"
version="$(sed -n 's/^project(nicolet2081 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
for tool in i686-w64-mingw32-g++-posix makensis zip xpmtoppm pamtowinicon; do
  command -v "$tool" >/dev/null 2>&1 || { echo "package-windows: needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_SHARED_LINKER_FLAGS=-static \
  -DBUILD_TESTING=OFF -DNICOLET_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/nicolet2081-$version"
mkdir -p "$stage" "$dist"
cp "$build/cli/nicolet2081-cli.exe" "$stage/"
window="$(find "$build" -name nicolet2081.exe -print -quit)"
has_window=0
if [ -n "$window" ]; then
  cp "$window" "$stage/"
  has_window=1
else
  echo "package-windows: no nicolet2081.exe in this build: the command line only" >&2
fi
# The viewer draws exports in its window, or into an SVG with --svg.
cp "$build/viewer/nicolet2081-view.exe" "$stage/"
# Text files with Windows line ends, so that Notepad shows them right.
sed 's/$/\r/' README.md >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
# The driver for Prologix and AR488 adapters, in a folder of its own: beside
# the program it would take the place of a card's driver. The installer
# offers it as a component.
mkdir "$stage/prologix"
cp "$build/drivers/prologix-dll/GPIB-32.dll" "$stage/prologix/"
sed 's/$/\r/' packaging/windows/prologix-readme.txt >"$stage/prologix/README.txt"
icon="$(find app -name '*.ico' -print -quit)"
if [ -n "$icon" ]; then
  cp "$icon" "$stage/nicolet2081.ico"
else
  # netpbm reads only the classic XPM declaration; "None" becomes transparent.
  sed "s/^static const char\* const \([a-z0-9_]*\)\[\]/static char* \1[]/" app/qt/nicolet2081.xpm >"$work/icon.xpm"
  xpmtoppm --alphaout="$work/alpha.pgm" "$work/icon.xpm" >"$work/icon.ppm"
  pamtowinicon -truetransparent <"$work/icon.ppm" >"$stage/nicolet2081.ico" 2>/dev/null ||
    ppmtowinicon -andpgms "$work/icon.ppm" "$work/alpha.pgm" >"$stage/nicolet2081.ico"
fi

zip_file="$dist/nicolet2081-$version-win32.zip"
rm -f "$zip_file"
(cd "$work" && zip -q -r "$zip_file" "nicolet2081-$version")

# The uninstaller deletes exactly the files installed.
(cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|') >"$stage.files.nsh"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DWINDOW="$has_window" \
  -DOUTFILE="$dist/nicolet2081-$version-setup.exe" packaging/windows-installer.nsi >/dev/null
echo "$zip_file"
echo "$dist/nicolet2081-$version-setup.exe"
