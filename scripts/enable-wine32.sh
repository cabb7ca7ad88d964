#!/bin/sh
# Makes 32-bit Wine runnable, or says why it is not. Wine's 32-bit loader is a
# 32-bit Linux program; some kernels (these virtual machines' among them) are
# built without 32-bit support and refuse it with "Exec format error". There
# qemu-user-static's i386 emulator is registered through binfmt_misc, which
# needs root. Flag F opens the emulator now, so it works in any mount space.
set -eu
loader=/usr/lib/wine/wine
[ -x "$loader" ] || { echo "enable-wine32: $loader is missing (Debian package wine32:i386)" >&2; exit 1; }
"$loader" --version >/dev/null 2>&1 && exit 0

emulator=/usr/bin/qemu-i386-static
binfmt=/proc/sys/fs/binfmt_misc
if [ "$(id -u)" -ne 0 ]; then
  echo "enable-wine32: this kernel cannot run 32-bit programs, and registering qemu's" \
    "i386 emulator for them through binfmt_misc needs root" >&2
  exit 1
fi
[ -x "$emulator" ] || { echo "enable-wine32: $emulator is missing (Debian package qemu-user-static)" >&2; exit 1; }
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" || {
  echo "enable-wine32: binfmt_misc cannot be mounted here" >&2
  exit 1
}
if [ ! -e "$binfmt/qemu-i386" ]; then
  # A 32-bit x86 ELF executable or shared object (e_type 2 or 3, e_machine 3).
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:$emulator:F" >"$binfmt/register"
fi
"$loader" --version >/dev/null 2>&1 || { echo "enable-wine32: 32-bit Wine still does not start" >&2; exit 1; }
