#!/bin/sh
# Makes the Windows window's icon, app/win32/nicolet2081.ico, from the
# picture the Qt window uses (app/qt/nicolet2081.xpm): 32 x 32, 16 colours,
# its transparent pixels in the icon's mask. Needs netpbm. The .ico is
# committed; run this again after changing the picture.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# xpmtoppm knows only the classic "static char" declaration.
sed 's/^static const char\* const /static char* /' app/qt/nicolet2081.xpm >"$work/icon.xpm"
xpmtoppm --alphaout="$work/mask.pgm" "$work/icon.xpm" >"$work/picture.ppm"
colours=$(ppmhist -noheader "$work/picture.ppm" | wc -l)
[ "$colours" -le 16 ] || { echo "make-windows-icon: $colours colours, at most 16 fit" >&2; exit 1; }
ppmtowinicon -andpgms -truetransparent "$work/picture.ppm" "$work/mask.pgm" >app/win32/nicolet2081.ico
echo "app/win32/nicolet2081.ico: $(wc -c <app/win32/nicolet2081.ico) bytes, $colours colours"
