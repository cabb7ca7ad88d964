#!/usr/bin/env bash
# Builds the number-text fuzz target with clang's libFuzzer (plus the address
# and undefined-behaviour sanitizers), then either
#   run-fuzz.sh --replay    runs every input of the committed corpus
#                           (tests/numbers/fuzz_corpus) once, as the tests do;
#   run-fuzz.sh SECONDS     explores from that corpus for SECONDS (1 to 3600),
#                           keeping what it finds in the build folder's corpus.
# Exits non-zero when the build fails or an input crashes the rules or fails
# a check. NUMBER_FUZZ_BUILD_DIR chooses the build folder (default
# build/fuzz-number under the source tree), NUMBER_FUZZ_CXX the compiler.
# Inputs that reach new code are worth committing; the fuzzer picks them:
#   number_text_fuzz -merge=1 tests/numbers/fuzz_corpus BUILD_FOLDER/corpus
set -euo pipefail

usage() { echo "usage: $0 --replay | SECONDS   (1 to 3600)" >&2; exit 2; }
[[ $# -eq 1 ]] || usage
if [[ $1 != --replay ]]; then
  [[ $1 =~ ^[0-9]+$ ]] && (( $1 >= 1 && $1 <= 3600 )) || usage
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${NUMBER_FUZZ_BUILD_DIR:-$root/build/fuzz-number}")
cxx=${NUMBER_FUZZ_CXX:-clang++}
committed="$root/tests/numbers/fuzz_corpus"
mkdir -p "$out/corpus"

sources=(
  "$root/tests/numbers/number_text_fuzz.cpp"
  "$root/numbers/decimal_mark.cpp"
  "$root/numbers/extended_decimal.cpp"
  "$root/numbers/extended_to_double.cpp"
  "$root/numbers/number_bigint.cpp"
  "$root/numbers/number_format.cpp"
  "$root/numbers/number_text.cpp"
)
# Built again only when a source or header of the rules is newer.
fuzzer="$out/number_text_fuzz"
if [[ ! -x $fuzzer ]] || [[ -n $(find "${sources[@]}" "$root/numbers" -newer "$fuzzer" -print -quit) ]]; then
  "$cxx" -std=c++20 -O1 -g -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" "${sources[@]}" -o "$fuzzer"
fi

cd "$out"
if [[ $1 == --replay ]]; then
  exec "$fuzzer" -runs=0 -timeout=10 -rss_limit_mb=2048 "$committed"
fi
# New inputs go into the build folder's corpus; the committed one is read only.
exec "$fuzzer" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus "$committed"
