#!/usr/bin/env bash
# Builds the number-text fuzz target with clang's libFuzzer (plus the address
# and undefined-behaviour sanitizers) and runs it for SECONDS (1 to 60).
# Exits non-zero when the build fails or the fuzzer finds a crash or a failed
# check. NUMBER_FUZZ_BUILD_DIR chooses the build folder (default
# build/fuzz-number under the source tree), NUMBER_FUZZ_CXX the compiler.
set -euo pipefail

usage() { echo "usage: $0 SECONDS   (1 to 60)" >&2; exit 2; }
[[ $# -eq 1 && $1 =~ ^[0-9]+$ ]] || usage
seconds=$1
(( seconds >= 1 && seconds <= 60 )) || usage

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${NUMBER_FUZZ_BUILD_DIR:-$root/build/fuzz-number}
cxx=${NUMBER_FUZZ_CXX:-clang++}
mkdir -p "$out/corpus"

sources=(
  "$root/tests/number/number_text_fuzz.cpp"
  "$root/numbers/decimal_mark.cpp"
  "$root/numbers/extended_decimal.cpp"
  "$root/numbers/extended_to_double.cpp"
  "$root/numbers/number_bigint.cpp"
  "$root/numbers/number_format.cpp"
  "$root/numbers/number_text.cpp"
)
"$cxx" -std=c++20 -O1 -g -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" "${sources[@]}" -o "$out/number_text_fuzz"

# A few texts of the instrument's kind to start from.
seed() { printf '%b' "$2" > "$out/corpus/$1"; }
seed v-norm '5.0E-03'
seed h-norm '1.0E-06'
seed comma '2,5E+00'
seed sample '+0100'
seed hex '$7fff'
seed nul '12\0\0\0'
seed big '1.18973149535723176502E4932'
seed tiny '3.6E-4951'

cd "$out"
exec ./number_text_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus
