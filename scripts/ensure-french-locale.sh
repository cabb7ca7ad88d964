#!/usr/bin/env bash
# Makes the fr_FR.UTF-8 locale available on Debian, so that the tests of the
# decimal mark can run under a locale whose mark is ',', and fr_FR.ISO-8859-1
# for the window's texts under a single-byte encoding. Quiet and quick when
# the locales are already there.
set -euo pipefail

have_french() {
  locale -a 2>/dev/null | grep -qiE '^fr_FR\.utf-?8$' && locale -a 2>/dev/null | grep -qiE '^fr_FR\.iso-?8859-?1$'
}
have_french && exit 0

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

if ! command -v localedef >/dev/null 2>&1 || [[ ! -d /usr/share/i18n/locales ]] \
  || [[ ! -f /usr/share/i18n/locales/fr_FR ]]; then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq locales >/dev/null
fi

as_root localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
as_root localedef -i fr_FR -f ISO-8859-1 fr_FR.ISO-8859-1
have_french || { echo "fr_FR.UTF-8 or fr_FR.ISO-8859-1 is still missing after localedef" >&2; exit 1; }
