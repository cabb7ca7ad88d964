#!/bin/sh
# Installs what building, running and testing the program need on Debian 12,
# and nothing when it is all there already.
set -eu

packages="cmake ninja-build g++ pkg-config
libgtest-dev libbenchmark-dev
qt6-base-dev libgl-dev qt6-translations-l10n
xvfb xauth xdotool xclip x11-utils x11-apps libx11-dev netpbm fonts-liberation fontconfig
locales clang libclang-rt-dev
lintian dpkg-dev util-linux
g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
wine wine64 wine32:i386 qemu-user-static binfmt-support nsis zip unzip
python3-pyvisa-py lxi-tools iproute2"

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "install-deps: these Debian packages are missing and I am not root (no sudo):$missing" >&2
  exit 1
fi

echo "install-deps: installing$missing" >&2
# 32-bit Wine, which runs the 32-bit Windows build, comes from the i386 archive.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $as_root dpkg --add-architecture i386
fi
$as_root apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing >/dev/null
