#!/bin/sh
# Builds the Debian package nicolet2081_<version>_<arch>.deb into the build
# folder (build/, or $BUILD_DIR) and prints its path.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh >/dev/null
build_dir="$(realpath -m "${BUILD_DIR:-build}")"
cd "$build_dir"
cpack -G DEB >cpack-deb.log 2>&1 || { cat cpack-deb.log >&2; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' CPackConfig.cmake)
ls "$build_dir"/nicolet2081_"$version"_*.deb
